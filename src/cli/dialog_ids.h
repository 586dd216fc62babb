// SPDX-License-Identifier: MIT
#pragma once
// The buttons of the dialogs that the commands press; the boxes are the
// dialogs' own (kNameBox, IDC_OPTIONS_*).

#include "settings/handoff.h"  // kNameBox: the name box of Save-As and Rename

namespace velnor::cli {

constexpr int kOkButton = 1;      // the default button: Save List, Rename List, Save Changes
constexpr int kCancelButton = 2;  // Cancel and Esc

}  // namespace velnor::cli
