// SPDX-License-Identifier: MIT
// The frame's side of the list-name hand-off: the two openers OnSaveAs and
// OnRename and the name they hand back.

#include <algorithm>
#include <cstring>

#include "app/main_frame.h"
#include "settings/handoff.h"
#include "settings/rename_dialog.h"
#include "settings/save_as_dialog.h"

namespace velnor {

CHandOff CMainFrame::NewHandOff() const {
  CHandOff hand_off;
  hand_off.start_folder = m_szStartDir;
  hand_off.output_folder = SettingsFolder(m_options.szOutputFolder);
  hand_off.write_files = m_bHandOffFilesTrusted;
  return hand_off;
}

void CMainFrame::OnSaveAs() {
  m_handOff = NewHandOff();
  const std::int32_t first = m_counts.m_nSaveAsCount;
  // default.dat is the record of what the dialog was given; the dialog itself
  // gets the number from here, so a failed write costs nothing.
  if (m_handOff.write_files) WriteFileAtomically(m_fs, m_handOff.DefaultPath(), &first, sizeof(first), false);
  m_counts.m_nSaveAsCount = static_cast<std::int32_t>(static_cast<std::uint32_t>(m_counts.m_nSaveAsCount) + 1u);
  m_bBusy = 1;
  CSaveAsDlg dialog(m_fs, m_handOff, first);
  RunStepDialog(dialog);
  m_bBusy = 0;
}

void CMainFrame::OnRename() {
  m_handOff = NewHandOff();
  const std::vector<int> selection = m_desktop.ListSelection(ID_LISTS_BOX);
  const std::string present = selection.empty() ? std::string() : m_desktop.ListText(ID_LISTS_BOX, selection[0]);
  if (m_handOff.write_files) {
    // The record holds what fits; the dialog is given the whole name.
    char record[kRenameDefaultSize]{};
    std::memcpy(record, present.data(), std::min<std::size_t>(present.size(), kRenameDefaultSize - 1));
    WriteFileAtomically(m_fs, m_handOff.DefaultPath(), record, sizeof(record), false);
  }
  m_bBusy = 1;
  CRenameDlg dialog(m_fs, m_handOff, present);
  RunStepDialog(dialog);
  m_bBusy = 0;
}

bool CMainFrame::TakeHandOffName() {
  if (!m_handOff.answered) return false;
  std::memset(m_szListName, 0, sizeof(m_szListName));
  std::memcpy(m_szListName, m_handOff.name.data(), std::min(m_handOff.name.size(), sizeof(m_szListName) - 1));
  // The record of the answer goes; one that was never ours stays untouched.
  if (m_handOff.write_files) m_fs.DeleteFile(m_handOff.NamedPath());
  m_handOff = CHandOff{};
  return true;
}

}  // namespace velnor
