// Folder walk, chunk reader and candidate scanner, cleaning and routing.
// Awaits the extraction engine; until then the scan steps do nothing.

#include "app/main_frame.h"

namespace velnor {

void CMainFrame::PrepareScan() {}  // awaits the engine: count, clear, open the walk
void CMainFrame::NextFile() {}     // awaits the engine: one directory entry per tick
void CMainFrame::OpenInputFile() {}
void CMainFrame::ReadChunk() {}
void CMainFrame::ScanChunk() {}
int CMainFrame::ExtendBackward(int p) { return p; }
int CMainFrame::CopyCandidate(int s) { return s; }
void CMainFrame::ClearLine() {}
void CMainFrame::CleanCandidate() {}

}  // namespace velnor
