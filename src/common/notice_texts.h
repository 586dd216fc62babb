// SPDX-License-Identifier: MIT
#pragma once
// The texts of the notices that tell a user why something did not happen:
// the refused names of Save List As and Rename List, the refused quit, and
// a desktop opener that failed. Kept together so that every front end shows
// the same words.

namespace velnor {

// Why a name typed into Save List As or Rename List was refused.
constexpr const char* kNameRefusedEmpty = "Please type a name";
constexpr const char* kNameRefusedListExists = "A list of that name exists";
constexpr const char* kNameRefusedFolderExists = "A folder of that name exists";
constexpr const char* kNameRefusedSlash = "A name may not contain /";
constexpr const char* kNameRefusedControl = "A name may not contain control characters";
constexpr const char* kNameRefusedReserved = "That name is reserved";
constexpr const char* kNameRefusedNoFolder = "The output folder is not known";

// A quit or the Options dialog asked for while a scan runs, which goes on.
constexpr const char* kCancelScanFirst = "Cancel the scan first";

// The desktop's opener failed on a folder or an address (%s).
constexpr const char* kCouldNotOpenFormat = "Could not open %s";

}  // namespace velnor
