// SPDX-License-Identifier: MIT
#include "settings/rename_dialog.h"

namespace velnor {

void CRenameDlg::OnInitDialog(IDialogControls& dialog) { dialog.SetText(kNameBox, m_strPresent); }

void CRenameDlg::OnCommand(int command_id, IDialogControls& dialog) {
  if (command_id == 1) {
    if (!HandOverTypedName(m_fs, m_handOff, dialog)) return;  // refused: stays open
    CancelAction(dialog, 1);  // finds the name given and only closes
  } else if (command_id == 2) {
    CancelAction(dialog, 2);
  }
}

void CRenameDlg::CancelAction(IDialogControls& dialog, int result) {
  if (!m_handOff.answered) AnswerHandOff(m_fs, m_handOff, dialog, kCancelMarker);
  dialog.EndDialog(result);
}

}  // namespace velnor
