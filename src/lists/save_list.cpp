// Saving a new list (after a scan or a merge) and listing the lists of the
// output folder.

#include <cstring>

#include "app/main_frame.h"
#include "engine/engine.h"
#include "lists/list_file.h"
#include "settings/handoff.h"

namespace velnor {

void CMainFrame::SetStatusLine(int i, const std::string& text) {
  std::memset(m_szStatus[i], 0, kStatusLineSize);
  std::memcpy(m_szStatus[i], text.data(), std::min<std::size_t>(text.size(), kStatusLineSize - 1));
}

void CMainFrame::ClearStatusLines(int from) {
  for (int i = from; i < kStatusLines; ++i) std::memset(m_szStatus[i], 0, kStatusLineSize);
}

void CMainFrame::EndHandOffWithoutName(bool& shown_flag, int next_state) {
  shown_flag = false;
  RequestState(next_state);
  if (!m_bHandOffDialogRan) {
    // The opener could not write default.dat and showed nothing: say why.
    m_bBusy = 1;
    ShowMessage("Could not write file!");
  }
  m_bBusy = 0;
}

void CMainFrame::SaveNewList() {
  m_nAddressCount = m_nUnique;
  m_bBusy = 1;
  SortSlots(m_nAddressCount, /*ascending=*/true);

  if (!m_fs.Exists(m_szNamedPath)) {
    if (!g_bSaveAsShown) {
      g_bSaveAsShown = true;
      OnSaveAs();
    }
    if (m_fs.Exists(m_szNamedPath)) {
      m_bBusy = 0;  // the next tick takes the name
      return;
    }
    // The dialog closes only with a name, so no name means none can come:
    // end the step rather than wait busy for ever.
    EndHandOffWithoutName(g_bSaveAsShown, STATE_ERROR);
    return;
  }

  LoadOptions();
  ChangeFolder(m_szStartDir);
  if (!ReadNamedFile(m_fs, m_szNamedPath, m_szListName)) std::strcpy(m_szListName, "List No. 1");
  m_fs.DeleteFile(m_szNamedPath);

  // The name enters the list boxes only once its file is complete on disk.
  const std::string name = m_szListName;
  bool saved = false;
  if (IsPlainListName(name)) {
    const CListFormat format{m_options.chSeparator, m_options.bCapitals != 0, /*longer_than=*/7};
    saved = WriteFileAtomically(m_fs, JoinPath(m_options.szOutputFolder, name),
                                FormatListEntries(*m_addresses, 0, m_nAddressCount, format), /*text=*/true);
  }
  if (saved) AddListName(name);
  else ShowMessage("Unable to create sorted file!");
  if (saved && m_nState != STATE_MERGE && !m_deep.report.empty()) WriteReport();

  SetStatusLine(1, "Merged to new list: " + name);
  ClearStatusLines(2);
  g_bSaveAsShown = false;
  RequestState(m_nState == STATE_MERGE ? STATE_MERGED : STATE_LIST_SAVED);
  m_bBusy = 0;
}

void CMainFrame::ListExistingLists() {
  LoadOptions();
  // Without the output folder there is nothing to list; the current folder
  // would be the start folder and its files are no lists.
  if (ChangeFolder(m_options.szOutputFolder) != 0) return;
  FindEntry entry;
  auto search = m_fs.FindFirst(entry);
  if (!search) return;
  do {
    if (!entry.is_directory && IsEligibleFile(entry.name.c_str()) == 1) AddListName(entry.name);
  } while (search->Next(entry));
}

}  // namespace velnor
