// SPDX-License-Identifier: MIT
#pragma once
// The version the window title shows, which --version prints after the
// program's name. The package's own version (0.8.0) is set by the build.

namespace velnor {

constexpr const char* kVersionText = "v0.8b";

}  // namespace velnor
