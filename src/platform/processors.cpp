// SPDX-License-Identifier: MIT
#include "platform/processors.h"

#include <sched.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <vector>

namespace velnor {
namespace {

// The processors of the affinity mask; 0 when it cannot be read.
int AffinityProcessors() {
  // A fixed cpu_set_t holds 1024 processors; a larger machine makes the
  // call fail with EINVAL until the set is large enough.
  for (int count = CPU_SETSIZE; count <= (1 << 20); count *= 2) {
    cpu_set_t* set = CPU_ALLOC(count);
    if (set == nullptr) return 0;
    const std::size_t size = CPU_ALLOC_SIZE(count);
    CPU_ZERO_S(size, set);
    const int result = ::sched_getaffinity(0, size, set);
    const int processors = result == 0 ? CPU_COUNT_S(size, set) : 0;
    const int error = errno;
    CPU_FREE(set);
    if (result == 0) return processors;
    if (error != EINVAL) return 0;
  }
  return 0;
}

bool ReadSmallFile(const std::string& path, std::string& text) {
  std::ifstream in(path);
  if (!in) return false;
  text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return !in.bad();
}

// A whole decimal number, surrounded by blanks at most.
bool ParseNumber(const std::string& text, long long& value) {
  const char* begin = text.c_str();
  char* end = nullptr;
  errno = 0;
  value = std::strtoll(begin, &end, 10);
  if (end == begin || errno != 0) return false;
  while (*end == ' ' || *end == '\n' || *end == '\t') ++end;
  return *end == 0;
}

// The lower of two limits, where 0 is none.
int Lower(int a, int b) {
  if (a == 0) return b;
  if (b == 0) return a;
  return std::min(a, b);
}

// cpu.max of the unified hierarchy: "QUOTA PERIOD", or "max PERIOD".
int UnifiedLimit(const std::string& folder) {
  std::string text;
  if (!ReadSmallFile(folder + "/cpu.max", text)) return 0;
  std::istringstream fields(text);
  std::string quota;
  std::string period;
  long long q = 0;
  long long p = 0;
  if (!(fields >> quota >> period) || quota == "max" || !ParseNumber(quota, q) || !ParseNumber(period, p)) return 0;
  return ProcessorsOfQuota(q, p);
}

// The cpu controller's quota (-1 for none) and period.
int ControllerLimit(const std::string& folder) {
  std::string quota;
  std::string period;
  long long q = 0;
  long long p = 0;
  if (!ReadSmallFile(folder + "/cpu.cfs_quota_us", quota) || !ReadSmallFile(folder + "/cpu.cfs_period_us", period) ||
      !ParseNumber(quota, q) || !ParseNumber(period, p))
    return 0;
  return ProcessorsOfQuota(q, p);
}

// The lowest limit of the group at mount + path and of every group above
// it up to the mount.
int LimitAlong(const std::string& mount, std::string path, int (*limit_of)(const std::string&)) {
  int lowest = 0;
  for (;;) {
    while (!path.empty() && path.back() == '/') path.pop_back();
    lowest = Lower(lowest, limit_of(mount + path));
    if (path.empty()) return lowest;
    path.erase(path.rfind('/') == std::string::npos ? 0 : path.rfind('/'));
  }
}

}  // namespace

int ProcessorsOfQuota(long long quota, long long period) {
  if (quota <= 0 || period <= 0) return 0;
  const long long processors = quota / period + (quota % period != 0 ? 1 : 0);
  return static_cast<int>(std::min<long long>(processors, INT_MAX));
}

int CgroupProcessors(const std::string& root, const std::string& self_cgroup) {
  int lowest = 0;
  std::istringstream lines(self_cgroup);
  std::string line;
  while (std::getline(lines, line)) {
    // "ID:CONTROLLERS:PATH"; the unified hierarchy has ID 0 and no controllers.
    const std::size_t first = line.find(':');
    const std::size_t second = first == std::string::npos ? first : line.find(':', first + 1);
    if (second == std::string::npos) continue;
    const std::string controllers = line.substr(first + 1, second - first - 1);
    const std::string path = line.substr(second + 1);
    if (path.empty() || path[0] != '/') continue;
    if (controllers.empty()) {
      // Mounted at the root alone, or beside the older hierarchies.
      for (const char* mount : {"", "/unified"})
        lowest = Lower(lowest, LimitAlong(root + mount, path, UnifiedLimit));
      continue;
    }
    std::istringstream names(controllers);
    std::string name;
    bool cpu = false;
    while (std::getline(names, name, ',')) cpu = cpu || name == "cpu";
    if (!cpu) continue;
    // Mounted under the joint name ("cpu,cpuacct"), often linked as "cpu".
    lowest = Lower(lowest, LimitAlong(root + "/" + controllers, path, ControllerLimit));
    if (controllers != "cpu") lowest = Lower(lowest, LimitAlong(root + "/cpu", path, ControllerLimit));
  }
  return lowest;
}

int UsableProcessors() {
  int processors = AffinityProcessors();
  if (processors == 0) {
    const long online = ::sysconf(_SC_NPROCESSORS_ONLN);
    processors = online < 1 ? 1 : static_cast<int>(std::min<long>(online, INT_MAX));
  }
  std::string self_cgroup;
  if (ReadSmallFile("/proc/self/cgroup", self_cgroup))
    processors = Lower(processors, CgroupProcessors("/sys/fs/cgroup", self_cgroup));
  return std::max(processors, 1);
}

}  // namespace velnor
