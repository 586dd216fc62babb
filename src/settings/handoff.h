#pragma once
// The list-name hand-off files of the start folder. `named` is a 250-byte
// record holding a list name or the cancel marker "^"; `default.dat` carries
// the opener's data into a dialog: the 4-byte counter of Save-As or the
// 120-byte present name of Rename.

#include <cstdint>
#include <string>

#include "platform/desktop.h"
#include "platform/file_system.h"
#include "settings/options_record.h"

namespace velnor {

constexpr int kNamedSize = 250;
constexpr int kMaxListName = 248;
constexpr int kRenameDefaultSize = 120;
constexpr int kNameBox = 1023;
constexpr const char* kNamedFile = "named";
constexpr const char* kDefaultFile = "default.dat";
constexpr const char* kCancelMarker = "^";

// Reads the first 250 bytes of path into field, zero-terminated inside it;
// false when the file cannot be opened (field is then cleared).
bool ReadNamedFile(IFileSystem& fs, const std::string& path, char (&field)[kNamedSize]);

// Writes text as the 250-byte name field of `named`.
bool WriteNamedFile(IFileSystem& fs, const std::string& path, const std::string& text);

// The settings a dialog tests names against, read from options.dat in the
// current folder; the defaults when it cannot be read, as LoadOptions does.
COptionsRecord ReadDialogOptions(IFileSystem& fs);

// The "Save List" / "Rename List" check and hand-off: takes the text of the
// name box (cut to 248 characters), refuses a name that is not a plain file
// name or that exists in the output folder (false: the dialog stays open),
// otherwise writes it to `named` in the current folder, telling the user when
// that fails (true: the dialog goes on to close).
bool HandOverTypedName(IFileSystem& fs, IDialogControls& dialog);

}  // namespace velnor
