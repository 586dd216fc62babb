// SPDX-License-Identifier: MIT
#include "app/extractor_app.h"

#include <cstring>

namespace velnor {

bool CExtractorApp::InitInstance() {
  // The title is read into a 70-byte buffer, as a string resource is.
  char title[70];
  std::strncpy(title, kTitleString, sizeof(title) - 1);
  title[sizeof(title) - 1] = 0;

  // Before anything of the start folder is touched: a second run would delete
  // the first one's hand-off files.
  if (m_runLock.Acquire(m_startFolder, /*wait=*/false) == CRunLock::Outcome::kBusy) {
    const CRenderedNotice box = RenderNotice({.id = NoticeId::kAnotherRun});
    m_desktop.MessageBox(box.text, box.caption, box.icon, box.buttons);
    return false;
  }
  m_frame = std::make_unique<CMainFrame>(m_desktop, m_fs, title, m_startFolder);
  m_pMainFrame = m_frame.get();
  if (!m_frame->View().StartedUp()) return false;
  // Only the one run of this folder works here now: what an earlier, killed
  // run left behind can go. (Only files of the disk are swept: a file system
  // in memory has none.)
  m_fs.RemoveStaleTemporaryFiles(m_frame->View().StartFolder());
  m_fs.RemoveStaleTemporaryFiles(m_frame->View().OutputFolder());
  m_desktop.ShowMainWindow();
  m_desktop.SetDialogColors(kDialogBackground, kDialogText);
  return true;
}

}  // namespace velnor
