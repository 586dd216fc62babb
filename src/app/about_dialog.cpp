// SPDX-License-Identifier: MIT
#include "app/about_dialog.h"

#include <string>

namespace velnor {

void CAboutDlg::OnCommand(int command_id, IDialogControls& dialog) {
  switch (command_id) {
    case 1:
    case 2: dialog.EndDialog(command_id); break;  // OK, and Esc as a dialog's default
    // The box stays open after a link; a page that cannot be opened is not
    // reported.
    case IDC_ABOUT_WEBSITE: m_desktop.OpenAddress(std::string(kMakerServer) + "/download.html"); break;
    case IDC_ABOUT_FORUM: m_desktop.OpenAddress(std::string(kMakerServer) + "/help/"); break;
    default: break;
  }
}

}  // namespace velnor
