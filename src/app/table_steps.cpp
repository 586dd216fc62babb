// SPDX-License-Identifier: MIT
// The frame's table steps, on its two tables.

#include "app/main_frame.h"
#include "lists/address_table.h"

namespace velnor {

// ---- the frame's table steps, on its two tables ----

void CMainFrame::ClearAddressTable() {
  m_addresses.Clear();
  m_counts.m_nAddressCount = 0;
}

void CMainFrame::ClearExcludeTable() {
  m_excludes.Clear();
  m_counts.m_nExcludeCount = 0;
}

bool CMainFrame::AddUnique(const char* text) {
  switch (m_addresses.AddUnique(m_counts.m_nUnique, text)) {
    case CIndexedTable::Added::kStored:
    case CIndexedTable::Added::kThere: return true;
    case CIndexedTable::Added::kTooLong: return false;
    case CIndexedTable::Added::kFull:
      // The user is told how many addresses were lost, not how often.
      if (m_notStoredTexts.Insert(text)) ++m_counts.m_nNotStored;
      return false;
  }
  return false;
}

void CMainFrame::ResetNotStored() {
  m_counts.m_nNotStored = 0;
  m_notStoredTexts.Clear();
}

void CMainFrame::ReportNotStored() {
  if (m_counts.m_nNotStored <= 0) return;
  const CNotice notice{.id = NoticeId::kTableFull, .count = m_counts.m_nNotStored};
  ResetNotStored();
  Raise(notice, {BusyRule::kHeld});
}

}  // namespace velnor
