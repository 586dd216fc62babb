// Set Options, Set Folder to Scan, About and Help. Awaits the desktop work;
// until then these commands do nothing.

#include "app/main_frame.h"

namespace velnor {

void CMainFrame::OnSetOptions() {}  // awaits the desktop work
void CMainFrame::OnSetFolder() {}   // awaits the desktop work
void CMainFrame::OnAbout() {}       // awaits the desktop work
void CMainFrame::OnHelp() {}        // awaits the desktop work

}  // namespace velnor
