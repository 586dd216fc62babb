#pragma once
// Control ids of the dialog templates that the commands type into.

#include "settings/handoff.h"  // kNameBox: the name box of Save-As and Rename

namespace velnor::cli {

constexpr int kOkButton = 1;      // the default button: Save List, Rename List, Save Changes
constexpr int kCancelButton = 2;  // Cancel and Esc

// The Options dialog; its name for mailing lists is kNameBox too.
constexpr int kOutputFolderBox = 205;
constexpr int kMaxPerListBox = 1029;
constexpr int kSeparatorBox = 1031;
constexpr int kMaxLengthBox = 1033;
constexpr int kCapitalsCheck = 1024;

}  // namespace velnor::cli
