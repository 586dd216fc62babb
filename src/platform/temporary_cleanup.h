// SPDX-License-Identifier: MIT
#pragma once
// The names atomic saves give their temporary files while they work, kept
// where a signal handler can reach them: a run ended by SIGINT, SIGTERM or
// SIGHUP removes them on its way out instead of leaving them to the next
// day's sweep. (A run killed outright, by SIGKILL or a crash, still leaves
// them to that sweep.)

#include <signal.h>

namespace velnor {

// Installs the handler of SIGINT, SIGTERM and SIGHUP: it removes every
// recorded temporary file, then ends the process by the same signal with its
// default action, so that the exit status still says what ended it. A signal
// whose action is not the default is left as it is: one ignored (as under
// nohup) stays ignored, and a handler installed by someone else stays. Each
// program calls this early in main, before its first save.
void InstallTemporaryCleanupOnSignals();

// The record of one temporary file's name, one slot of a fixed table that the
// handler reads without allocating or locking. Every step that makes the name,
// moves it or removes it runs between BeginStep and EndStep: the three signals
// are held off in this thread meanwhile, and a handler running on another
// thread waits for the step to end, so it never finds a name half made, nor
// removes one the step has already given to a file of someone else's.
class CTemporaryName {
 public:
  CTemporaryName() = default;
  ~CTemporaryName() { Forget(); }
  CTemporaryName(CTemporaryName&& other) noexcept : slot_(other.slot_) { other.slot_ = -1; }
  CTemporaryName& operator=(CTemporaryName&& other) noexcept {
    if (this != &other) {
      Forget();
      slot_ = other.slot_;
      other.slot_ = -1;
    }
    return *this;
  }
  CTemporaryName(const CTemporaryName&) = delete;
  CTemporaryName& operator=(const CTemporaryName&) = delete;

  // Begins a step. False when the process is being ended by a signal: the
  // handler then owns the name, and the step must not be taken. When the
  // table is full the steps go ahead unrecorded (the sweep remains).
  bool BeginStep();
  // Ends the step: path names the file the step leaves on disk (the handler
  // removes it if the run is ended before the next step); nullptr when the
  // step left no temporary name.
  void EndStep(const char* path);

 private:
  void Forget();

  int slot_ = -1;
  bool stepping_ = false;
#ifndef _WIN32
  sigset_t held_{};  // the signal mask before the step
#endif
};

}  // namespace velnor
