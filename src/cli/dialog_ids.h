#pragma once
// Control ids of the dialog templates that the commands type into.

namespace velnor::cli {

constexpr int kOkButton = 1;      // the default button: Save List, Rename List, Save Changes
constexpr int kCancelButton = 2;  // Cancel and Esc
constexpr int kNameBox = 1023;    // Save-As, Rename: the name; Options: name for mailing lists

// The Options dialog.
constexpr int kOutputFolderBox = 205;
constexpr int kMaxPerListBox = 1029;
constexpr int kSeparatorBox = 1031;
constexpr int kMaxLengthBox = 1033;
constexpr int kCapitalsCheck = 1024;

}  // namespace velnor::cli
