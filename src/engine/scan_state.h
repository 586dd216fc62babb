// SPDX-License-Identifier: MIT
#pragma once
// What a scan keeps between its steps: the walk of the folder, the scanner
// with its carry from one chunk of a file to the next, and the reject lines
// of one step, written out together when the step ends.

#include <array>
#include <string>

#include "engine/folder_walk.h"
#include "engine/scanner.h"

namespace velnor {

enum : int { kRejectedFile = 0, kTooShortFile = 1, kTooLongFile = 2, kRejectFileCount = 3 };

// The reject files, in the order of kRejectedFile, kTooShortFile,
// kTooLongFile.
inline constexpr const char* kRejectFileNames[kRejectFileCount] = {"rejected.txt", "too_shrt.txt", "too_long.txt"};

struct CScanState {
  CFolderWalk walk;
  CScanner scanner;

  // While set, reject lines gather in `rejects` and FlushRejects writes each
  // file once; otherwise every line is appended at once.
  bool batching = false;
  std::string rejects[kRejectFileCount];
  // A reject file that could not be written was told of in this scan.
  std::array<bool, kRejectFileCount> reject_write_reported{};

  // Forgets the carry (a new file, or a scan begun afresh).
  void ResetCarry() { scanner.Reset(); }
};

}  // namespace velnor
