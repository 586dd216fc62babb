// SPDX-License-Identifier: MIT
#include "settings/save_as_dialog.h"

#include <string>

namespace velnor {

std::string FirstFreeListName(IFileSystem& fs, const std::string& folder, std::int32_t n) {
  std::string proposal;
  do {
    proposal = "List No. " + std::to_string(n);
    n = static_cast<std::int32_t>(static_cast<std::uint32_t>(n) + 1u);
  } while (fs.Exists(JoinPath(folder, proposal)));
  return proposal;
}

void CSaveAsDlg::OnInitDialog(IDialogControls& dialog) {
  // Without an output folder no name can be tested; the box stays empty.
  if (m_handOff.output_folder.empty()) return;
  dialog.SetText(kNameBox, FirstFreeListName(m_fs, m_handOff.output_folder, m_nFirst));
}

void CSaveAsDlg::OnCommand(int command_id, IDialogControls& dialog) {
  // Esc and the close box (2) do nothing: the waiting save step needs a name.
  if (command_id != 1) return;
  if (HandOverTypedName(m_fs, m_handOff, dialog)) dialog.EndDialog(1);
}

}  // namespace velnor
