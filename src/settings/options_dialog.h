// SPDX-License-Identifier: MIT
#pragma once
// The "Mailing List Options" dialog: edits six fields of the settings. It
// shows the record its caller holds in memory, and a save writes the whole
// record to options.dat in the start folder and, once that succeeded, into
// the caller's record: memory and file change together.

#include <cstdint>
#include <string>

#include "platform/desktop.h"
#include "platform/file_system.h"
#include "settings/options_record.h"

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
  // start_folder: where options.dat is and what a relative folder typed in
  // the box is taken from. settings: the record in memory, shown and updated.
  COptionsDlg(IFileSystem& fs, std::string start_folder, COptionsRecord& settings)
      : m_fs(fs), m_startFolder(std::move(start_folder)), m_settings(settings) {}
  const char* TemplateName() const override { return "OPTIONS_DIALOG"; }
  void OnInitDialog(IDialogControls& dialog) override;
  void OnCommand(int command_id, IDialogControls& dialog) override;

 private:
  void SaveChanges(IDialogControls& dialog);

  IFileSystem& m_fs;
  std::string m_startFolder;
  COptionsRecord& m_settings;
};

}  // namespace velnor
