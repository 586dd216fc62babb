#pragma once
// What the scanner carries from one chunk of a file to the next, so that an
// address is never cut by a chunk border.

namespace velnor {

struct CScanState {
  int reserved = 0;  // filled by the engine
};

}  // namespace velnor
