// SPDX-License-Identifier: MIT
// The frame's table steps, on its two tables.

#include <cstring>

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

void CMainFrame::ClearSlot(int i) { m_addresses.ClearSlot(i); }

bool CMainFrame::IsInAddressTable(const char* text) { return m_addresses.Contains(m_counts.m_nUnique, text); }

bool CMainFrame::IsInExcludeTable(const char* text) { return m_excludes.Contains(m_counts.m_nExcludeCount, text); }

bool CMainFrame::AddUnique() {
  if (IsInAddressTable(m_szLine)) return true;
  // A slot holds 79 characters and the table 100,000 texts: nothing is cut
  // and nothing is written past the last slot.
  if (std::strlen(m_szLine) > kMaxSlotText) return false;
  if (m_counts.m_nUnique < 0 || m_counts.m_nUnique >= kTableSlots) {
    // The user is told how many addresses were lost, not how often.
    if (m_notStoredTexts.Insert(m_szLine)) ++m_counts.m_nNotStored;
    return false;
  }
  m_addresses.Append(m_counts.m_nUnique, m_szLine);
  ++m_counts.m_nUnique;
  return true;
}

void CMainFrame::SwapSlots(int a, int b) { m_addresses.Swap(a, b); }

void CMainFrame::SortSlots(int n, bool ascending) { m_addresses.Sort(n, ascending); }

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
