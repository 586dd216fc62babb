// SPDX-License-Identifier: MIT
// A list's details: its make-up by domain, worked out by the list component
// and shown by the desktop, and the chart of it saved where the user says.
// Neither is a step of the work cycle: they read a list and write a picture
// beside whatever work is going on, and change nothing of it.

#include "app/main_frame.h"
#include "deep/report_path.h"
#include "lists/list_stats.h"

namespace velnor {

void CMainFrame::OnListDetails(int list_box, int index) {
  if ((list_box != ID_LISTS_BOX && list_box != ID_EXCLUDE_BOX) || index < 0 ||
      index >= m_desktop.ListCount(list_box))
    return;
  if (!RequireOutputFolder()) return;
  const std::string name = m_desktop.ListText(list_box, index);
  const std::string path = OutputPath(name);
  CListDetails details;
  const ListRead how = ReadListDetails(m_fs, path, name, kTopDomains, details);
  // The numbers of a part of the list would pass for the whole.
  if (how != ListRead::kWhole) {
    Raise(ListReadNotice(how, path), {BusyRule::kHeld});
    return;
  }
  m_desktop.ShowListDetails(details);
}

void CMainFrame::OnSaveListChart(const std::string& path, const std::string& png) {
  // A chart goes where the program keeps nothing of its own, and replaces
  // only an earlier picture.
  const std::string reason = OwnFilePathRefusalReason(m_fs, m_szStartDir, SettingsFolder(m_options.szOutputFolder),
                                                      path, StartsAsPng, "a PNG picture");
  if (!reason.empty()) {
    Raise({.id = NoticeId::kChartRefused, .path = path, .reason = reason}, {BusyRule::kHeld});
    return;
  }
  if (!WriteReportFile(m_fs, path, png)) Raise(WithNotedFailureOfPath({.id = NoticeId::kChartUnwritten, .path = path}), {BusyRule::kHeld});
}

}  // namespace velnor
