// Building mailing lists. Awaits the lists work; until then these steps do
// nothing.

#include "app/main_frame.h"

namespace velnor {

void CMainFrame::ExcludeAddresses() {}  // awaits the lists work
int CMainFrame::LoadExcludeLists() { return 0; }
void CMainFrame::LogCaught(const char*) {}
void CMainFrame::SplitMailingLists() {}

}  // namespace velnor
