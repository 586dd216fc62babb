// SPDX-License-Identifier: MIT
#include "settings/options_dialog.h"

#include <cctype>
#include <cstdio>
#include <limits>

#include "settings/deep_settings.h"
#include "settings/options_io.h"
#include "settings/options_record.h"

namespace velnor {
namespace {

constexpr std::size_t kMaxTextField = 198;  // what a box gives a 200-byte field
constexpr std::size_t kMaxNumberText = 48;

void PutBoxText(char (&field)[200], const std::string& text) {
  SetField(field, text.substr(0, kMaxTextField).c_str());
}

// What the box holds up to a NUL, as the field would take it.
bool BoxTextTooLong(const std::string& text) { return text.substr(0, text.find('\0')).size() > kMaxTextField; }


}  // namespace

const char* RefusalOfMailingListName(const std::string& full_name) {
  const std::string name = full_name.substr(0, full_name.find('\0'));
  if (BoxTextTooLong(name)) return kMailingListNameTooLong;
  // The files are the name, a number and ".txt" in the output folder: the
  // name must not lead out of it, nor print raw to a terminal.
  if (name == "." || name == "..") return kMailingListNameNotPlain;
  for (const char c : name)
    if (c == '/' || static_cast<unsigned char>(c) < 32 || c == 127) return kMailingListNameNotPlain;
  return nullptr;
}

std::int32_t ParseDialogNumber(const std::string& full_text) {
  const std::string text = full_text.substr(0, kMaxNumberText);
  std::size_t i = 0;
  while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  // Accumulate as a negative number, which reaches INT32_MIN without overflow,
  // and stop growing once the value is beyond the range.
  constexpr std::int64_t kLimit = std::int64_t{std::numeric_limits<std::int32_t>::max()} + 1;
  std::int64_t value = 0;
  for (; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); ++i) {
    value = value * 10 + (text[i] - '0');
    if (value > kLimit) value = kLimit;
  }
  if (negative) return static_cast<std::int32_t>(-value);
  return static_cast<std::int32_t>(value >= kLimit ? kLimit - 1 : value);
}

void COptionsDlg::OnInitDialog(IDialogControls& dialog) {
  const COptionsRecord& rec = m_settings;
  dialog.SetText(IDC_OPTIONS_FOLDER, rec.szOutputFolder);
  dialog.SetText(IDC_OPTIONS_LIST_NAME, rec.szMailingListName);
  dialog.SetText(IDC_OPTIONS_MAX_PER_LIST, std::to_string(rec.nMaxPerList));
  // "%c" of the NUL separator is an empty text.
  dialog.SetText(IDC_OPTIONS_SEPARATOR, rec.chSeparator == 0 ? std::string() : std::string(1, rec.chSeparator));
  dialog.SetText(IDC_OPTIONS_MAX_LENGTH, std::to_string(rec.nMaxLength));
  dialog.SetChecked(IDC_OPTIONS_CAPITALS, rec.bCapitals == 1);
  const CDeepSettings deep = LoadDeepSettings(m_fs, JoinPath(m_startFolder, kDeepSettingsName));
  dialog.SetChecked(IDC_DEEP_SUBFOLDERS, deep.subfolders);
  dialog.SetChecked(IDC_DEEP_DOCUMENTS, deep.documents);
  dialog.SetChecked(IDC_DEEP_MAIL, deep.mail);
  dialog.SetText(IDC_DEEP_REPORT, deep.report);
  dialog.SetFocus(IDC_OPTIONS_LIST_NAME);
}

void COptionsDlg::OnCommand(int command_id, IDialogControls& dialog) {
  if (command_id == 1) SaveChanges(dialog);
  else if (command_id == 2) dialog.EndDialog(2);  // Cancel writes nothing
}

void COptionsDlg::SaveChanges(IDialogControls& dialog) {
  // Fields the dialog does not edit are the ones in memory.
  COptionsRecord rec = m_settings;

  // A path or name that does not fit its field is refused, never cut: a cut
  // path names another folder, which would be created and stored.
  const std::string folder_text = dialog.GetText(IDC_OPTIONS_FOLDER);
  if (BoxTextTooLong(folder_text)) {
    dialog.MessageBox(kFolderPathTooLong, "Error", Icon::kWarning, Buttons::kOk);
    return;
  }
  const std::string list_name = dialog.GetText(IDC_OPTIONS_LIST_NAME);
  if (const char* refusal = RefusalOfMailingListName(list_name)) {
    dialog.MessageBox(refusal, "Error", Icon::kWarning, Buttons::kOk);
    return;
  }

  // The folder's letters are kept as typed: this file system tells upper and
  // lower case apart, so capitals would name another folder. It is stored as
  // a full path, so that every step finds the same folder whatever it is
  // doing; a path that does not fit the field is refused, never cut.
  const std::string typed = folder_text.substr(0, kMaxTextField);
  const std::string folder = AbsolutePath(m_startFolder, typed);
  if (folder.empty()) {
    dialog.MessageBox(kNoOutputFolderTyped, "Error", Icon::kWarning, Buttons::kOk);
    return;
  }
  if (folder.size() >= sizeof(rec.szOutputFolder)) {
    dialog.MessageBox(kFolderPathTooLong, "Error", Icon::kWarning, Buttons::kOk);
    return;
  }
  SetField(rec.szOutputFolder, folder.c_str());

  bool folder_ok = m_fs.IsFolder(folder);
  if (!folder_ok) {
    const std::string caption = "Folder '" + typed + "' doesn't exist!";
    if (dialog.MessageBox("Create new folder?", caption, Icon::kWarning, Buttons::kYesNo) == Answer::kYes) {
      m_fs.CreateFolder(folder);
      // A folder that could not be made would leave every step without one.
      folder_ok = m_fs.IsFolder(folder);
      if (!folder_ok)
        dialog.MessageBox("Unable to create folder " + folder, "Error", Icon::kWarning, Buttons::kOk);
    }
  }

  PutBoxText(rec.szMailingListName, list_name);
  rec.nMaxPerList = ParseDialogNumber(dialog.GetText(IDC_OPTIONS_MAX_PER_LIST));
  const std::string separator = dialog.GetText(IDC_OPTIONS_SEPARATOR);
  rec.chSeparator = separator.empty() ? 0 : separator[0];
  const std::string max_length_text = dialog.GetText(IDC_OPTIONS_MAX_LENGTH).substr(0, kMaxNumberText);
  rec.nMaxLength = ParseDialogNumber(max_length_text);
  rec.bCapitals = dialog.IsChecked(IDC_OPTIONS_CAPITALS) ? 1 : 0;

  if (rec.nMaxLength > 80) {
    // The text as typed, not the number: a typed 090 is quoted as 090.
    dialog.MessageBox("E-Mail addresses are RARELY " + max_length_text + " characters long!", "Error",
                      Icon::kWarning, Buttons::kOk);
    return;
  }
  if (!folder_ok) return;  // asked already; the question comes again next time
  if (rec.nMaxPerList < 1) {
    // A mailing list of no addresses cannot be built; refuse it here.
    dialog.MessageBox(kMaxPerListTooSmall, "Error", Icon::kWarning,
                      Buttons::kOk);
    return;
  }
  // The deep-scan group lives in its own file, written only when it
  // changed, so that options.dat and the folder stay as they were otherwise.
  const CDeepSettings deep_before = LoadDeepSettings(m_fs, JoinPath(m_startFolder, kDeepSettingsName));
  const CDeepSettings deep{dialog.IsChecked(IDC_DEEP_SUBFOLDERS), dialog.IsChecked(IDC_DEEP_DOCUMENTS),
                           dialog.IsChecked(IDC_DEEP_MAIL), dialog.GetText(IDC_DEEP_REPORT)};
  if (!(ParseDeepSettings(FormatDeepSettings(deep)) == deep)) {
    dialog.MessageBox("The report file name cannot be stored: " + deep.report, "Error", Icon::kWarning, Buttons::kOk);
    return;
  }
  bool written = WriteOptionsFile(m_fs, JoinPath(m_startFolder, kOptionsFileName), rec);
  if (written) m_settings = rec;
  if (written && !(deep == deep_before)) written = SaveDeepSettings(m_fs, JoinPath(m_startFolder, kDeepSettingsName), deep);
  if (!written) dialog.MessageBox("Could not write file!", "Error", Icon::kWarning, Buttons::kOk);
  dialog.EndDialog(1);
}

}  // namespace velnor
