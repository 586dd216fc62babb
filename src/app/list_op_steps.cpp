// SPDX-License-Identifier: MIT
// Merge, delete and rename the lists selected in the Lists box. Every row
// change is made in both boxes at the same index, so they keep holding the
// same names in the same order.

#include <cstring>

#include "app/main_frame.h"
#include "lists/list_file.h"
#include "settings/handoff.h"

namespace velnor {

void CMainFrame::MergeLists() {
  if (!RequireOutputFolder()) {
    RequestState(STATE_ERROR);
    return;
  }
  ChangeFolder(m_options.szOutputFolder);
  const std::vector<int> selection = m_desktop.ListSelection(ID_LISTS_BOX);
  m_bBusy = 1;
  ClearAddressTable();
  m_counts.m_nUnique = 0;
  ResetNotStored();
  for (int index : selection) {
    m_szItemText = m_desktop.ListText(ID_LISTS_BOX, index);
    const std::string path = OutputPath(m_szItemText);
    // A list that cannot be read is told of, and the others are merged.
    const ListRead read = ReadListFile(m_fs, path, m_szLine, sizeof(m_szLine), [this] { AddUnique(); });
    if (read != ListRead::kWhole) {
      m_szMessage = ListReadMessage(read, path);
      ShowMessage(m_szMessage);
    }
  }
  const int total = CountRealEntries(*m_addresses, m_counts.m_nUnique);
  m_szStatus.Set(0, "Total E-mail addresses: " + std::to_string(total));
  m_szStatus.Clear(2);

  // The step runs again while the name is awaited; the full table is told of
  // once, on the run that saves.
  if (m_handOff.answered) ReportNotStored();
  else ResetNotStored();
  SaveNewList();
  m_bBusy = 0;
}

void CMainFrame::DeleteLists() {
  if (!RequireOutputFolder()) {
    RequestState(STATE_PREPARE);
    return;
  }
  ChangeFolder(m_options.szOutputFolder);
  m_bBusy = 1;
  // Declined lists, and lists whose file stays, keep their place at the top
  // of the selection; each selected list is asked about once.
  std::size_t kept = 0;
  std::vector<int> selection = m_desktop.ListSelection(ID_LISTS_BOX);
  while (selection.size() > kept) {
    const int index = selection[kept];
    m_szItemText = m_desktop.ListText(ID_LISTS_BOX, index);
    m_szMessage = "Permanently DELETE the list \"" + m_szItemText + "\"?";
    if (ShowMessage(m_szMessage, kConfirmDeleteCaption, Icon::kQuestion, Buttons::kYesNo) == Answer::kYes) {
      const std::string path = OutputPath(m_szItemText);
      // A file that is gone already needs no deleting; one that stays keeps its rows.
      if (m_fs.DeleteFile(path) || !m_fs.Exists(path)) {
        m_desktop.ListDelete(ID_LISTS_BOX, index);
        m_desktop.ListDelete(ID_EXCLUDE_BOX, index);
      } else {
        m_szMessage = "Unable to delete " + path;
        ShowMessage(m_szMessage);
        ++kept;
      }
    } else {
      ++kept;
    }
    selection = m_desktop.ListSelection(ID_LISTS_BOX);
  }
  RequestState(STATE_PREPARE);
  m_bBusy = 0;
}

void CMainFrame::RenameList() {
  if (!m_handOff.answered) {
    if (m_desktop.ListSelection(ID_LISTS_BOX).empty()) {
      // Nothing to rename by now.
      m_bRenameShown = false;
      RequestState(STATE_READY);
      return;
    }
    if (!m_bRenameShown) {
      if (!RequireOutputFolder()) {
        RequestState(STATE_READY);
        return;
      }
      m_bRenameShown = true;
      OnRename();
    }
    if (m_handOff.answered) return;  // the next tick takes the answer
    EndHandOffWithoutName(m_bRenameShown, STATE_READY);
    return;
  }

  TakeHandOffName();
  m_bRenameShown = false;

  if (m_szListName[0] == kCancelMarker[0]) {
    RequestState(STATE_READY);
    m_bBusy = 0;
    return;
  }
  const std::vector<int> selection = m_desktop.ListSelection(ID_LISTS_BOX);
  if (selection.empty()) {
    RequestState(STATE_READY);
    m_bBusy = 0;
    return;
  }
  const int index = selection[0];
  const std::string old_name = m_desktop.ListText(ID_LISTS_BOX, index);
  const std::string new_name = m_szListName;
  const std::string old_path = OutputPath(old_name);

  // The rows change only once the file has its new name; the move never
  // replaces an existing file.
  if (!IsPlainListName(new_name) ||
      !m_fs.RenameFile(old_path, OutputPath(new_name))) {
    RequestState(STATE_READY);
    m_bBusy = 1;
    m_szMessage = "Unable to rename " + old_path;
    ShowMessage(m_szMessage);
    m_bBusy = 0;
    return;
  }
  m_desktop.ListDelete(ID_LISTS_BOX, index);
  m_desktop.ListDelete(ID_EXCLUDE_BOX, index);
  m_desktop.ListInsert(ID_LISTS_BOX, index, new_name);
  m_desktop.ListInsert(ID_EXCLUDE_BOX, index, new_name);
  m_szStatus.Set(0, "List \"" + old_name + "\" renamed to \"" + new_name + "\".");
  m_szStatus.Clear(1);
  RequestState(STATE_RENAMED);
  m_bBusy = 0;
}

}  // namespace velnor
