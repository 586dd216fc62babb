// The list-name hand-off: OnSaveAs and OnRename open their dialogs.
// Awaits the lists work; until then no dialog is opened.

#include "app/main_frame.h"

namespace velnor {

void CMainFrame::OnSaveAs() {}  // awaits the lists work
void CMainFrame::OnRename() {}  // awaits the lists work

}  // namespace velnor
