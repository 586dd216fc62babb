// SPDX-License-Identifier: MIT
#pragma once
// One run of the program per start folder. Two runs in one folder share
// options.dat and the hand-off files named and default.dat: the second would
// delete the first one's answers at start-up and take them for its own. A run
// therefore holds an exclusive lock on its start folder for its whole life;
// the lock needs no file of its own and goes with the process, however it
// ends.

#include <string>

namespace velnor {

// What a second run in the same folder is told.
constexpr const char* kAnotherRunMessage = "Another Velnor E-Mail Extractor is working in this folder.";

class CRunLock {
 public:
  enum class Outcome {
    kHeld,        // this run holds the folder
    kBusy,        // another run holds it (only without wait)
    kUnlockable,  // the folder cannot be opened to be locked: the run goes on without
  };
  CRunLock() = default;
  ~CRunLock();
  CRunLock(const CRunLock&) = delete;
  CRunLock& operator=(const CRunLock&) = delete;

  // Takes the lock of folder; with wait, blocks until the other run ends.
  Outcome Acquire(const std::string& folder, bool wait);
  void Release();

 private:
#ifdef _WIN32
  void* mutex_ = nullptr;  // a named mutex's handle
  std::wstring name_;      // and its name
#else
  int fd_ = -1;
#endif
};

}  // namespace velnor
