// SPDX-License-Identifier: MIT
#include "app/extractor_app.h"

#include <cstring>

namespace velnor {

bool CExtractorApp::InitInstance() {
  // The title is read into a 70-byte buffer, as a string resource is.
  char title[70];
  std::strncpy(title, kTitleString, sizeof(title) - 1);
  title[sizeof(title) - 1] = 0;

  m_frame = std::make_unique<CMainFrame>(m_desktop, m_fs, title, m_startFolder);
  m_pMainFrame = m_frame.get();
  if (!m_frame->View().StartedUp()) return false;
  m_desktop.ShowMainWindow();
  m_desktop.SetDialogColors(kDialogBackground, kDialogText);
  return true;
}

}  // namespace velnor
