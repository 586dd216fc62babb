// SPDX-License-Identifier: MIT
// The processors a process may keep busy: its affinity mask, and the CPU
// quota of its control groups read from a hierarchy laid out in a temp
// folder as the kernel mounts it.

#include "platform/processors.h"

#include <gtest/gtest.h>
#include <sched.h>

#include <filesystem>
#include <string>
#include <thread>

#include "support/temp_folder.h"

namespace velnor::test {
namespace {

TEST(Processors, QuotaIsRoundedUpAndNoneIsNoLimit) {
  const struct {
    long long quota;
    long long period;
    int processors;
  } cases[] = {
      {100000, 100000, 1}, {150000, 100000, 2}, {50000, 100000, 1}, {400000, 100000, 4},
      {1, 1000000, 1},     {-1, 100000, 0},     {0, 100000, 0},     {100000, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.quota) + "/" + std::to_string(c.period));
    EXPECT_EQ(ProcessorsOfQuota(c.quota, c.period), c.processors);
  }
}

// Writes text into root/relative, making its folders.
void Put(const TempFolder& root, const std::string& relative, const std::string& text) {
  const std::filesystem::path path = root.path() + "/" + relative;
  std::filesystem::create_directories(path.parent_path());
  WriteFile(path.string(), text);
}

TEST(Processors, TheLowestQuotaOfTheGroupAndItsParentsCounts) {
  const struct {
    const char* name;
    std::vector<std::pair<std::string, std::string>> files;
    std::string self_cgroup;
    int processors;
  } cases[] = {
      {"unified, no limit", {{"cpu.max", "max 100000\n"}, {"app/cpu.max", "max 100000\n"}}, "0::/app\n", 0},
      {"unified, the group's own", {{"app/cpu.max", "250000 100000\n"}}, "0::/app\n", 3},
      {"unified, a parent's is lower", {{"a/cpu.max", "100000 100000\n"}, {"a/b/cpu.max", "800000 100000\n"}},
       "0::/a/b\n", 1},
      // Inside a container the process's group is its root: the path it is
      // told of does not exist there.
      {"unified, the group not there", {{"cpu.max", "200000 100000\n"}}, "0::/docker/1234\n", 2},
      {"unified beside the older hierarchies", {{"unified/app/cpu.max", "300000 100000\n"}}, "0::/app\n", 3},
      {"cpu controller, joint name",
       {{"cpu,cpuacct/job/cpu.cfs_quota_us", "200000\n"}, {"cpu,cpuacct/job/cpu.cfs_period_us", "100000\n"}},
       "4:memory:/job\n3:cpu,cpuacct:/job\n0::/\n", 2},
      {"cpu controller, no quota",
       {{"cpu/cpu.cfs_quota_us", "-1\n"}, {"cpu/cpu.cfs_period_us", "100000\n"}}, "1:cpu:/\n", 0},
      {"cpuset alone is no quota", {{"cpuset/cpu.cfs_quota_us", "100000\n"}, {"cpuset/cpu.cfs_period_us", "100000\n"}},
       "2:cpuset:/\n", 0},
      {"unreadable text", {{"cpu.max", "lots 100000\n"}}, "0::/\n", 0},
      {"both hierarchies, the lower wins",
       {{"cpu.max", "600000 100000\n"}, {"cpu/cpu.cfs_quota_us", "150000\n"}, {"cpu/cpu.cfs_period_us", "100000\n"}},
       "1:cpu:/\n0::/\n", 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempFolder root;
    for (const auto& [relative, text] : c.files) Put(root, relative, text);
    EXPECT_EQ(CgroupProcessors(root.path(), c.self_cgroup), c.processors);
  }
}

TEST(Processors, FollowTheAffinityMask) {
  // The mask is the calling thread's: a thread of its own is narrowed to
  // one processor, and then so is what it may use.
  cpu_set_t all;
  ASSERT_EQ(::sched_getaffinity(0, sizeof(all), &all), 0);
  int first = 0;
  while (!CPU_ISSET(first, &all)) ++first;
  int narrowed = 0;
  std::thread([&] {
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(first, &one);
    if (::sched_setaffinity(0, sizeof(one), &one) == 0) narrowed = UsableProcessors();
  }).join();
  EXPECT_EQ(narrowed, 1);
  const int usable = UsableProcessors();
  EXPECT_GE(usable, 1);
  EXPECT_LE(usable, CPU_COUNT(&all));
}

}  // namespace
}  // namespace velnor::test
