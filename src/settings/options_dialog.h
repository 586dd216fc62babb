#pragma once
// The "Mailing List Options" dialog: edits six fields of options.dat. It
// keeps nothing of its own: it reads the file when it opens and again when
// the user saves, and writes the whole record back.

#include <cstdint>
#include <string>

#include "platform/desktop.h"
#include "platform/file_system.h"

namespace velnor {

// Control ids of the template OPTIONS_DIALOG.
enum : int {
  IDC_OPTIONS_FOLDER = 205,
  IDC_OPTIONS_LIST_NAME = 1023,
  IDC_OPTIONS_CAPITALS = 1024,
  IDC_OPTIONS_MAX_PER_LIST = 1029,
  IDC_OPTIONS_SEPARATOR = 1031,
  IDC_OPTIONS_MAX_LENGTH = 1033,
};

constexpr const char* kFolderPathTooLong = "Folder path is too long!";
constexpr const char* kMailingListNameTooLong = "Name for Mailing Lists is too long!";
constexpr const char* kMailingListNameNotPlain =
    "Name for Mailing Lists cannot contain \"/\" or a control character, or be \".\" or \"..\"!";

// Why the Options dialog refuses a name for mailing lists (a message), or
// nullptr when it takes it: longer than its field holds, or not a plain part
// of a file name in the output folder. An empty name is taken.
const char* RefusalOfMailingListName(const std::string& name);

// The decimal value of text as the dialog reads a number: leading white
// space, an optional sign, digits up to the first non-digit (none gives 0).
// Only the first 48 characters are looked at; the value is clamped to the
// 32-bit range.
std::int32_t ParseDialogNumber(const std::string& text);

class COptionsDlg final : public IDialogLogic {
 public:
  // Opens "options.dat" by its bare name: the caller makes the start folder
  // current first.
  explicit COptionsDlg(IFileSystem& fs) : m_fs(fs) {}
  const char* TemplateName() const override { return "OPTIONS_DIALOG"; }
  void OnInitDialog(IDialogControls& dialog) override;
  void OnCommand(int command_id, IDialogControls& dialog) override;

 private:
  void SaveChanges(IDialogControls& dialog);

  IFileSystem& m_fs;
};

}  // namespace velnor
