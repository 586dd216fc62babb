// Saving a new list and listing the lists of the output folder.
// Awaits the lists work; until then these steps do nothing.

#include "app/main_frame.h"

namespace velnor {

void CMainFrame::SaveNewList() {}        // awaits the lists work
void CMainFrame::ListExistingLists() {}  // awaits the lists work

}  // namespace velnor
