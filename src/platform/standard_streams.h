// SPDX-License-Identifier: MIT
#pragma once
// Standard input, output and error as the programs use them: bytes as they
// are (Windows would turn each LF into CR LF, and a list exported to a file
// must be byte for byte the same on both systems), and UTF-8 on a console.
// Each program calls this first in main, before any output.

namespace velnor {

#ifdef _WIN32
void PrepareStandardStreams();
#else
// POSIX streams carry bytes as they are already.
inline void PrepareStandardStreams() {}
#endif

}  // namespace velnor
