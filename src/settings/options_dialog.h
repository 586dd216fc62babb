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
  // The "Deep scan" group, kept in deep.ini beside options.dat.
  IDC_DEEP_SUBFOLDERS = 1040,
  IDC_DEEP_DOCUMENTS = 1041,
  IDC_DEEP_MAIL = 1042,
  IDC_DEEP_REPORT = 1043,
};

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
