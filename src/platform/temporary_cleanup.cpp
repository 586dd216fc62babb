// SPDX-License-Identifier: MIT
#include "platform/temporary_cleanup.h"

#include <limits.h>
#include <pthread.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>

namespace velnor {
namespace {

// More saves than this at once never happen; one beyond it goes unrecorded.
constexpr int kSlots = 64;
// What the handler waits, at most, for steps under way on other threads:
// each is one call of the file system.
constexpr int kMostWaits = 2000;
constexpr long kWaitNanoseconds = 1000 * 1000;

enum SlotState : int {
  kFree = 0,
  kBusy,   // a step is under way on the owner's thread
  kNamed,  // a file is at the slot's path
  kTaken,  // the handler owns it: the process is ending
};

static_assert(std::atomic<int>::is_always_lock_free && std::atomic<bool>::is_always_lock_free &&
                  std::atomic<pid_t>::is_always_lock_free,
              "the signal handler reads the table without locks");

std::atomic<int> g_states[kSlots];
char g_paths[kSlots][PATH_MAX];
// The process that made each name: a child forked with a copy of the table
// (a worker process) must not remove its parent's files when it is ended.
std::atomic<pid_t> g_makers[kSlots];
// Set by the first handler to run: no new name is recorded after it.
std::atomic<bool> g_ending{false};
// Set when that handler has removed every name.
std::atomic<bool> g_removed{false};

sigset_t EndingSignals() {
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGINT);
  sigaddset(&set, SIGTERM);
  sigaddset(&set, SIGHUP);
  return set;
}

void WaitBriefly() {
  const timespec pause{0, kWaitNanoseconds};
  ::nanosleep(&pause, nullptr);
}

// Only calls that are safe in a signal handler from here on.
void RemoveRecordedNames() {
  const pid_t self = ::getpid();
  int waits = kMostWaits;
  for (int i = 0; i < kSlots; ++i) {
    if (g_makers[i].load() != self) continue;
    while (g_states[i].load() == kBusy && waits > 0) {
      WaitBriefly();
      --waits;
    }
    int named = kNamed;
    if (g_states[i].compare_exchange_strong(named, kTaken)) ::unlink(g_paths[i]);
  }
}

extern "C" void OnEndingSignal(int signal_number) {
  const int saved_errno = errno;
  if (!g_ending.exchange(true)) {
    RemoveRecordedNames();
    g_removed.store(true);
  } else {
    // Another thread's handler is removing them: the process must not end
    // under its hands.
    for (int waits = kMostWaits; !g_removed.load() && waits > 0; --waits) WaitBriefly();
  }
  struct sigaction default_action {};
  default_action.sa_handler = SIG_DFL;
  sigemptyset(&default_action.sa_mask);
  ::sigaction(signal_number, &default_action, nullptr);
  // Held until the handler returns, when the default action ends the process.
  ::raise(signal_number);
  errno = saved_errno;
}

}  // namespace

void InstallTemporaryCleanupOnSignals() {
  for (const int signal_number : {SIGINT, SIGTERM, SIGHUP}) {
    struct sigaction current {};
    if (::sigaction(signal_number, nullptr, &current) != 0) continue;
    if ((current.sa_flags & SA_SIGINFO) != 0 || current.sa_handler != SIG_DFL) continue;
    struct sigaction action {};
    action.sa_handler = OnEndingSignal;
    action.sa_mask = EndingSignals();
    action.sa_flags = SA_RESTART;
    ::sigaction(signal_number, &action, nullptr);
  }
}

void CTemporaryName::Forget() {
  if (slot_ < 0) return;
  int named = kNamed;
  g_states[slot_].compare_exchange_strong(named, kFree);  // a taken one stays the handler's
  slot_ = -1;
}

bool CTemporaryName::BeginStep() {
  const sigset_t ending = EndingSignals();
  ::pthread_sigmask(SIG_BLOCK, &ending, &held_);
  bool go_on = true;
  if (slot_ >= 0) {
    // A name of ours: the handler may have taken it already.
    int named = kNamed;
    go_on = g_states[slot_].compare_exchange_strong(named, kBusy);
    if (!go_on) slot_ = -1;
  } else {
    for (int i = 0; i < kSlots && slot_ < 0; ++i) {
      int free = kFree;
      if (g_states[i].compare_exchange_strong(free, kBusy)) slot_ = i;
    }
    if (slot_ >= 0) g_makers[slot_].store(::getpid());
    // Looked at after the slot is claimed: either the handler finds it busy
    // and waits, or the step sees that the run is ending.
    if (g_ending.load()) {
      if (slot_ >= 0) g_states[slot_].store(kFree);
      slot_ = -1;
      go_on = false;
    }
  }
  if (!go_on) {
    ::pthread_sigmask(SIG_SETMASK, &held_, nullptr);
    return false;
  }
  stepping_ = true;
  return true;
}

void CTemporaryName::EndStep(const char* path) {
  if (!stepping_) return;
  stepping_ = false;
  const int saved_errno = errno;
  if (slot_ >= 0) {
    if (path != nullptr && std::strlen(path) < PATH_MAX) {
      std::strcpy(g_paths[slot_], path);
      g_states[slot_].store(kNamed);
    } else {
      g_states[slot_].store(kFree);
      slot_ = -1;
    }
  }
  ::pthread_sigmask(SIG_SETMASK, &held_, nullptr);
  errno = saved_errno;
}

}  // namespace velnor
