// Merge, delete and rename. Awaits the lists work; until then these steps do
// nothing.

#include "app/main_frame.h"

namespace velnor {

void CMainFrame::MergeLists() {}   // awaits the lists work
void CMainFrame::DeleteLists() {}  // awaits the lists work
void CMainFrame::RenameList() {}   // awaits the lists work

}  // namespace velnor
