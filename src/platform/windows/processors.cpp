// SPDX-License-Identifier: MIT
#include "platform/processors.h"

#include <windows.h>

#include <algorithm>
#include <bit>
#include <climits>

namespace velnor {

int UsableProcessors() {
  // The affinity mask (start /affinity, a job's limit) of the processor
  // group the process runs in; all active ones when it cannot be read.
  DWORD_PTR process_mask = 0;
  DWORD_PTR system_mask = 0;
  int processors = 0;
  if (::GetProcessAffinityMask(::GetCurrentProcess(), &process_mask, &system_mask))
    processors = std::popcount(static_cast<unsigned long long>(process_mask));
  if (processors == 0) {
    const DWORD active = ::GetActiveProcessorCount(ALL_PROCESSOR_GROUPS);
    processors = static_cast<int>(std::min<DWORD>(active, INT_MAX));
  }
  // A job object's CPU rate cap, in hundredths of a percent of the machine.
  JOBOBJECT_CPU_RATE_CONTROL_INFORMATION rate{};
  if (::QueryInformationJobObject(nullptr, JobObjectCpuRateControlInformation, &rate, sizeof(rate), nullptr) &&
      (rate.ControlFlags & JOB_OBJECT_CPU_RATE_CONTROL_ENABLE) != 0 &&
      (rate.ControlFlags & JOB_OBJECT_CPU_RATE_CONTROL_HARD_CAP) != 0 && rate.CpuRate > 0) {
    const long long all = ::GetActiveProcessorCount(ALL_PROCESSOR_GROUPS);
    const int capped = ProcessorsOfQuota(static_cast<long long>(rate.CpuRate) * all, 10000);
    if (capped > 0) processors = std::min(processors, capped);
  }
  return std::max(processors, 1);
}

// The same rounding as the control groups' quotas.
int ProcessorsOfQuota(long long quota, long long period) {
  if (quota <= 0 || period <= 0) return 0;
  const long long processors = quota / period + (quota % period != 0 ? 1 : 0);
  return static_cast<int>(std::min<long long>(processors, INT_MAX));
}

// Windows has no control groups.
int CgroupProcessors(const std::string& root, const std::string& self_cgroup) {
  static_cast<void>(root);
  static_cast<void>(self_cgroup);
  return 0;
}

}  // namespace velnor
