#pragma once
// What the scanner carries from one chunk of a file to the next, so that an
// address is never cut by a chunk border, and the reject lines of one step,
// written out together when the step ends.

#include <string>

#include "engine/clean_memo.h"

namespace velnor {

enum : int { kRejectedFile = 0, kTooShortFile = 1, kTooLongFile = 2, kRejectFileCount = 3 };

struct CScanState {
  // The run of address characters that ended the data scanned so far (its
  // last 98 at most): an at sign early in the next chunk reaches back into it.
  char tail[98]{};
  int tail_length = 0;

  // A candidate whose copy the chunk's end interrupted; it goes on with the
  // next chunk's first byte, or is finished as it is at the end of the file.
  char partial[100]{};
  int partial_length = 0;
  bool partial_open = false;
  bool partial_seen_at = false;

  // While set, reject lines gather in `rejects` and FlushRejects writes each
  // file once; otherwise every line is appended at once.
  bool batching = false;
  std::string rejects[kRejectFileCount];

  // What cleaning made of the candidates seen lately, for their repeats.
  CCleanMemo memo;

  // Forgets the carry (a new file, or a scan begun afresh).
  void ResetCarry() {
    tail_length = 0;
    partial_length = 0;
    partial_open = false;
    partial_seen_at = false;
  }
};

}  // namespace velnor
