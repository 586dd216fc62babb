// SPDX-License-Identifier: MIT
// The status area: six lines composed from the work state and the counters,
// and the two list-box labels; and what the window says of the deep scan.

#include <cstring>

#include "app/main_frame.h"
#include "common/text.h"

namespace velnor {
namespace {

constexpr Color kLabelColor{230, 230, 230};
constexpr Color kStatusColor{30, 250, 0};
constexpr Color kHintColor{230, 170, 0};
constexpr int kLineY[kStatusLines] = {5, 30, 55, 80, 115, 140};

bool KeepsItsLines(int state) {
  return state == STATE_MERGE || state == STATE_MERGED || state == STATE_RENAME || state == STATE_RENAMED;
}

}  // namespace

CStatusArea CMainFrame::ComposedStatus() const {
  if (KeepsItsLines(m_nState)) return m_status;
  CStatusArea status;
  // The folder is shown in capitals from a copy: painting never changes the
  // settings.
  char folder[sizeof(m_options.szScanFolder)];
  std::memcpy(folder, m_options.szScanFolder, sizeof(folder));
  folder[sizeof(folder) - 1] = 0;
  ToUpperInPlace(folder);
  status.folder = folder;
  status.files_found = m_counts.m_nFilesFound;
  status.files_processed = m_counts.m_nFilesProcessed;

  const int s = m_nState;
  if (s == STATE_READY) {
    status.shown = {StatusLine::kFolder, StatusLine::kFiles, StatusLine::kEmpty,
                    StatusLine::kEmpty, StatusLine::kBeginHint, StatusLine::kClickHint};
  } else if (s >= 1 && s <= 9) {
    status.shown = {StatusLine::kFolder, StatusLine::kFiles, StatusLine::kProcessing,
                    StatusLine::kUnique, StatusLine::kEmpty, StatusLine::kEmpty};
    status.current_file = m_szCurrentFile;
    status.unique = m_counts.m_nUnique;
    if (s == STATE_LIST_SAVED) {
      status.Show(4, StatusLine::kNewListName);
      status.list_name = m_szListName;
    }
    if (m_bScanFiles) {
      status.Show(0, StatusLine::kFilesFrom);
      status.files_from = m_scanFiles.source;
    }
  } else if (s == STATE_LISTS_CREATED) {
    status.shown = {StatusLine::kListsCreated, StatusLine::kAddresses, StatusLine::kExcluded,
                    StatusLine::kEmpty, StatusLine::kEmpty, StatusLine::kEmpty};
    status.mailing_list_name = m_options.szMailingListName;
    status.lists_created = m_counts.m_nListsCreated;
    status.addresses = m_counts.m_nAddressCount - m_counts.m_nExcluded;
    status.excluded = m_counts.m_nExcluded;
  }
  return status;
}

DeepScanSign CMainFrame::DeepSign() const {
  // During a scan m_deep holds the switches it was prepared with; at rest,
  // those the next scan takes (every preparation reads them afresh).
  return {.subfolders = m_deep.subfolders, .documents = m_deep.documents, .mail = m_deep.mail,
          .report = m_szReportWritten};
}

void CMainFrame::PaintStatus(IDrawingSurface& surface) {
  if (m_bFirstPaint) {
    surface.DrawRectangle(Rect{0, 0, kWindowWidth, kWindowHeight}, m_brBackground);
    m_bFirstPaint = false;
  }
  m_status = ComposedStatus();

  surface.SetTransparentText();
  surface.SetTextColor(kLabelColor);
  surface.DrawText(70, 175, "Source List", 11);
  surface.DrawText(265, 175, "Exclude Lists", 13);
  for (int i = 0; i < kStatusLines; ++i) {
    if (i == 0) surface.SetTextColor(kStatusColor);
    if (i == 4) surface.SetTextColor(kHintColor);
    const std::string line = m_status.Line(i);
    if (!line.empty()) surface.DrawText(20, kLineY[i], line.c_str(), static_cast<int>(line.size()));
  }
}

}  // namespace velnor
