// SPDX-License-Identifier: MIT
#pragma once
// How many processors this process may keep busy: those its CPU affinity
// lets it run on (taskset, a container's cpuset), fewer when its control
// group grants less CPU time than that (a container's CPU quota). More
// threads than this only wait for each other and cost their memory.

#include <string>

namespace velnor {

// At least 1.
int UsableProcessors();

// The parts, apart for tests.

// Processors a quota of `quota` microseconds every `period` grants, rounded
// up; 0 when it grants no limit (a quota or period of 0 or less).
int ProcessorsOfQuota(long long quota, long long period);

// The processors the control groups of this process grant: `self_cgroup` is
// the text of /proc/self/cgroup, `root` the folder the hierarchies are
// mounted in (/sys/fs/cgroup). The unified hierarchy's cpu.max and the cpu
// controller's cfs quota of the process's group and of every group above it
// count, the lowest wins; a group whose folder is not there (a container
// sees its own group as the root) is passed by. 0 when none sets a limit.
int CgroupProcessors(const std::string& root, const std::string& self_cgroup);

}  // namespace velnor
