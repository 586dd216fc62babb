// SPDX-License-Identifier: MIT
// Saving a new list (after a scan or a merge) and listing the lists of the
// output folder.

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "app/main_frame.h"
#include "engine/engine.h"
#include "lists/list_file.h"
#include "settings/handoff.h"

namespace velnor {
namespace {

char AsciiUpper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

// The order of the lists in the boxes after the output folder was listed.
bool ListOrderLess(const std::string& a, const std::string& b) {
  const auto upper_less = [](char x, char y) {
    return static_cast<unsigned char>(AsciiUpper(x)) < static_cast<unsigned char>(AsciiUpper(y));
  };
  if (std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), upper_less)) return true;
  if (std::lexicographical_compare(b.begin(), b.end(), a.begin(), a.end(), upper_less)) return false;
  const auto byte_less = [](char x, char y) { return static_cast<unsigned char>(x) < static_cast<unsigned char>(y); };
  return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), byte_less);
}

}  // namespace

void CMainFrame::EndHandOffWithoutName(bool& shown_flag, int next_state) {
  shown_flag = false;
  RequestState(next_state);
  m_bBusy = 0;
}

void CMainFrame::SaveNewList() {
  m_counts.m_nAddressCount = m_counts.m_nUnique;
  m_bBusy = 1;
  m_addresses.Sort(m_counts.m_nAddressCount, /*ascending=*/true);

  if (!m_handOff.answered) {
    if (!m_bSaveAsShown) {
      m_bSaveAsShown = true;
      OnSaveAs();
    }
    if (m_handOff.answered) {
      m_bBusy = 0;  // the next tick takes the name
      return;
    }
    // The dialog closes only with a name, so no name means none can come:
    // end the step rather than wait busy for ever.
    EndHandOffWithoutName(m_bSaveAsShown, STATE_ERROR);
    return;
  }
  TakeHandOffName();

  // The name enters the list boxes only once its file is complete on disk.
  // A new list never replaces a file: one that took the name since the
  // dialog checked it stays, and the name is asked for again.
  const std::string name = m_szListName;
  NewFileResult saved = NewFileResult::kFailed;
  if (IsPlainListName(name) && RequireOutputFolder()) {
    const CListFormat format{m_options.chSeparator, m_options.bCapitals != 0, /*longer_than=*/7};
    saved = WriteNewFileAtomically(m_fs, OutputPath(name),
                                   FormatListEntries(*m_addresses, 0, m_counts.m_nAddressCount, format), /*text=*/true);
  }
  if (saved == NewFileResult::kExists) {
    m_bSaveAsShown = false;
    Raise({.id = NoticeId::kListNameTaken, .path = SettingsFolder(m_options.szOutputFolder), .name = name},
          {BusyRule::kHeldThenFree});
    return;  // the next tick opens the dialog again
  }
  if (saved == NewFileResult::kWritten) AddListName(name);
  else Raise(WithNotedFailure({.id = NoticeId::kListUnsaved}));
  if (saved == NewFileResult::kWritten && m_nState != STATE_MERGE && !m_deep.report.empty()) WriteReport();

  m_status.Show(1, StatusLine::kMergedTo);
  m_status.list_name = name;
  m_status.Clear(2);
  m_bSaveAsShown = false;
  RequestState(m_nState == STATE_MERGE ? STATE_MERGED : STATE_LIST_SAVED);
  m_bBusy = 0;
}

void CMainFrame::ListExistingLists() {
  // Without the output folder there is nothing to list; no other folder's
  // files are lists.
  const std::string folder = SettingsFolder(m_options.szOutputFolder);
  if (folder.empty() || !m_fs.IsFolder(folder)) return;
  FindEntry entry;
  auto search = m_fs.FindFirst(folder, entry);
  if (!search) return;
  std::vector<std::string> names;
  do {
    if (!entry.is_directory && IsEligibleFile(entry.name.c_str()) == 1) names.push_back(entry.name);
  } while (search->Next(entry));
  // In one fixed order, not the file system's: by the bytes after ASCII
  // upper-casing, then by the bytes themselves, so that the order is total
  // and the same at every start.
  std::sort(names.begin(), names.end(), ListOrderLess);
  for (const std::string& name : names) AddListName(name);
}

void CMainFrame::RefillListBoxes() {
  for (int box : {ID_LISTS_BOX, ID_EXCLUDE_BOX})
    for (int i = m_desktop.ListCount(box) - 1; i >= 0; --i) m_desktop.ListDelete(box, i);
  ListExistingLists();
}

}  // namespace velnor
