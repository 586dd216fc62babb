/*
 * Fills the Options dialog from the options file and, on OK, checks the fields and writes them
 * back. No record is kept between the two steps: each reads the file afresh, and what the user
 * typed lives only in the dialog's controls. A refused save returns without ending the dialog, so
 * the values can be corrected and OK pressed again. Callers can tell a refusal by the dialog still
 * being open.
 */
#include "cli/options_stand_in.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <string>

#include "cli/dialog_ids.h"
#include "settings/options_io.h"

namespace velnor::cli {
namespace {

// A file that cannot be read gives the fallback defaults, so callers get a filled record either
// way and are not told which.
COptionsRecord ReadOrFallback(IFileSystem& fs, const std::string& path) {
  COptionsRecord rec{};
  if (!ReadOptionsFile(fs, path, rec)) ApplyDefaults(rec, DefaultsKind::kDialogFallback);
  return rec;
}

// Leading blanks, a sign, digits up to the first other character; no digits
// give 0; beyond the 32-bit range the value is clamped.
std::int32_t DecimalValue(const std::string& text) {
  // Only the first 48 characters count, leading blanks included. "12abc" gives 12, and
  // "3000000000" is clamped to 2147483647.
  const std::string head = text.substr(0, 48);
  const long long value = std::strtoll(head.c_str(), nullptr, 10);
  return static_cast<std::int32_t>(std::clamp<long long>(value, INT_MIN, INT_MAX));
}

// Cutting at 198 characters leaves room for the terminating zero in the 200-byte field. Longer
// text is shortened without a message.
void PutText(char (&field)[200], const std::string& text) { SetField(field, text.substr(0, 198).c_str()); }

}  // namespace

void COptionsStandIn::OnInitDialog(IDialogControls& dialog) {
  const COptionsRecord rec = ReadOrFallback(fs_, path_);
  dialog.SetText(kOutputFolderBox, rec.szOutputFolder);
  dialog.SetText(kNameBox, rec.szMailingListName);
  dialog.SetText(kMaxPerListBox, std::to_string(rec.nMaxPerList));
  dialog.SetText(kSeparatorBox, rec.chSeparator == 0 ? std::string() : std::string(1, rec.chSeparator));
  dialog.SetText(kMaxLengthBox, std::to_string(rec.nMaxLength));
  dialog.SetChecked(kCapitalsCheck, rec.bCapitals == 1);
  dialog.SetFocus(kNameBox);
}

void COptionsStandIn::OnCommand(int command_id, IDialogControls& dialog) {
  if (command_id == kOkButton) SaveChanges(dialog);
  if (command_id == kCancelButton) dialog.EndDialog(kCancelButton);
}

// Starts from the stored record so that fields the dialog does not show, such as the scan folder,
// survive the save.
void COptionsStandIn::SaveChanges(IDialogControls& dialog) {
  COptionsRecord rec = ReadOrFallback(fs_, path_);
  PutText(rec.szOutputFolder, dialog.GetText(kOutputFolderBox));

  // Whether the folder exists is tested by entering it, which moves the current folder. It must be
  // set back afterwards, or later relative paths would start from the wrong place.
  const std::string here = fs_.CurrentFolder();
  bool folder_ok = fs_.ChangeFolder(rec.szOutputFolder);
  if (!folder_ok) {
    const std::string caption = std::string("Folder '") + rec.szOutputFolder + "' doesn't exist!";
    if (dialog.MessageBox("Create new folder?", caption, Icon::kWarning, Buttons::kYesNo) == Answer::kYes) {
      fs_.CreateFolder(rec.szOutputFolder);
      folder_ok = true;
    }
  }
  fs_.ChangeFolder(here);

  PutText(rec.szMailingListName, dialog.GetText(kNameBox));
  rec.nMaxPerList = DecimalValue(dialog.GetText(kMaxPerListBox));
  const std::string separator = dialog.GetText(kSeparatorBox);
  rec.chSeparator = separator.empty() ? '\0' : separator[0];
  const std::string max_length = dialog.GetText(kMaxLengthBox);
  rec.nMaxLength = DecimalValue(max_length);
  rec.bCapitals = dialog.IsChecked(kCapitalsCheck) ? 1 : 0;

  // 80 passes; 81 shows the message and leaves the dialog open with nothing written. The folder
  // question has been asked by then, so a folder created there remains even though the save is
  // refused.
  if (rec.nMaxLength > 80) {
    dialog.MessageBox("E-Mail addresses are RARELY " + max_length + " characters long!", "Error", Icon::kWarning,
                      Buttons::kOk);
    return;
  }
  if (!folder_ok) return;
  if (!WriteOptionsFile(fs_, path_, rec))
    dialog.MessageBox("Could not write file!", "Error", Icon::kWarning, Buttons::kOk);
  dialog.EndDialog(kOkButton);
}

}  // namespace velnor::cli
