#include "settings/rename_dialog.h"

#include "settings/handoff.h"

namespace velnor {

void CRenameDlg::OnInitDialog(IDialogControls& dialog) {
  auto present_file = m_fs.Open(kDefaultFile, OpenMode::kReadBinary);
  if (!present_file) return;  // no present name: the box stays empty
  char present[kRenameDefaultSize]{};
  present_file->Read(present, sizeof(present));
  present_file->Close();
  present[kRenameDefaultSize - 1] = 0;

  char field[kNamedSize];
  if (m_fs.Exists(kNamedFile) && ReadNamedFile(m_fs, kNamedFile, field)) dialog.SetText(kNameBox, field);
  else dialog.SetText(kNameBox, present);
}

void CRenameDlg::OnCommand(int command_id, IDialogControls& dialog) {
  if (command_id == 1) {
    if (!HandOverTypedName(m_fs, dialog)) return;  // refused: stays open
    CancelAction(dialog, 1);  // finds the name in place and only closes
  } else if (command_id == 2) {
    CancelAction(dialog, 2);
  }
}

void CRenameDlg::CancelAction(IDialogControls& dialog, int result) {
  if (!m_fs.Exists(kNamedFile) && !WriteNamedFile(m_fs, kNamedFile, kCancelMarker))
    dialog.MessageBox("Could not write file!", "Error", Icon::kWarning, Buttons::kOk);
  dialog.EndDialog(result);
}

}  // namespace velnor
