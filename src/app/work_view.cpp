// SPDX-License-Identifier: MIT
#include "app/work_view.h"

#include "app/main_frame.h"
#include "lists/list_file.h"

namespace velnor {

// Answers questions about the work by reading the frame through a const reference, so the frame
// must outlive the view. Some answers refer straight to the frame's own fields and follow its
// later changes, while others are values copied or composed at the call.
bool CWorkView::StartedUp() const { return !m_frame.m_bInitFailed; }
int CWorkView::State() const { return m_frame.m_nState; }
bool CWorkView::AtRest() const { return m_frame.AtRest(); }
std::int32_t CWorkView::Busy() const { return m_frame.m_bBusy; }
// The index reaches the array unchecked, so the caller must keep it in range.
bool CWorkView::ButtonEnabled(int index) const { return m_frame.m_nButtonState[index] == BUTTON_ENABLED; }
const COptionsRecord& CWorkView::Settings() const { return m_frame.m_options; }
const std::string& CWorkView::StartFolder() const { return m_frame.m_szStartDir; }
std::string CWorkView::OutputFolder() const { return m_frame.SettingsFolder(m_frame.m_options.szOutputFolder); }
int CWorkView::FilesFound() const { return m_frame.m_counts.m_nFilesFound; }
int CWorkView::FilesProcessed() const { return m_frame.m_counts.m_nFilesProcessed; }
int CWorkView::Unique() const { return m_frame.m_counts.m_nUnique; }
std::int64_t CWorkView::BytesRead() const { return m_frame.m_counts.m_nBytesRead; }
const CWorkCounters& CWorkView::Counters() const { return m_frame.m_counts; }
// Renders the stored m_status as it stands, whereas Status() has the frame compose the area first,
// so the two can differ.
CStatusLines CWorkView::StatusLines() const { return m_frame.m_status.Lines(); }

CStatusArea CWorkView::Status() const { return m_frame.ComposedStatus(); }
const char* CWorkView::CurrentFile() const { return m_frame.m_szCurrentFile; }
const char* CWorkView::ListName() const { return m_frame.m_szListName; }
std::vector<CMailingListFile> CWorkView::MailingPlan() const { return m_frame.MailingPlan(); }
// This refers to the frame's own list: copy it to keep the names past a later change.
const std::vector<std::string>& CWorkView::MailingListsWritten() const { return m_frame.m_mailingListsWritten; }
const std::vector<std::string>& CWorkView::DecodeProblems() const { return m_frame.m_decodeProblems; }

}  // namespace velnor
