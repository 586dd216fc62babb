// SPDX-License-Identifier: MIT
#pragma once
// The version the window title shows, which --version prints after the
// program's name and the upstream version (0.8.0), which the build sets as
// VELNOR_UPSTREAM_VERSION for the programs' entry points.

namespace velnor {

constexpr const char* kVersionText = "v0.8b";

}  // namespace velnor
