// The folder walk: preparing a scan, one directory entry per tick, and
// opening each eligible file for the chunk reader.

#include <cstring>

#include "app/main_frame.h"
#include "engine/engine.h"

namespace velnor {

void CMainFrame::PrepareScan() {
  // Lines gathered outside a step still belong to the folder they were
  // routed under.
  FlushRejects();
  m_nFileCounter = 0;
  m_nBytesRead = 0;
  ResetNotStored();
  const bool entered = ChangeFolder(m_options.szScanFolder) == 0;

  // Whatever an earlier scan left open goes: its walk, and the input file of
  // a scan cancelled in the middle of a file.
  m_hFind.reset();
  if (m_pInputFile) m_pInputFile->Close();
  m_pInputFile.reset();
  m_bFileOpen = 0;
  m_scan.ResetCarry();

  // A folder that cannot be entered is never stood in for by the one that
  // happens to be current.
  bool listed = false;
  if (entered) {
    FindEntry entry;
    if (auto search = m_fs.FindFirst(m_szCurrentDir, entry)) {
      listed = true;
      do {
        if (!entry.is_directory && IsEligibleFile(entry.name.c_str()) == 1) ++m_nFileCounter;
      } while (search->Next(entry));
    }
  }

  ClearExcludeTable();
  ClearAddressTable();
  m_nUnique = 0;
  m_nFilesFound = m_nFileCounter;
  RequestState(STATE_READY);
  m_nFilesProcessed = 0;
  m_nFileCounter = 0;
  m_bWalkDone = 0;
  InvalidateStatus();

  if (listed) m_hFind = m_fs.FindFirst(m_szCurrentDir, m_findData);
  if (!m_hFind) {
    // A walk that yields nothing: the first step of it ends it.
    m_findData = FindEntry{};
    m_bWalkDone = 1;
    m_szMessage = std::string("Could not open folder to scan ") + m_options.szScanFolder;
    m_bBusy = 1;
    ShowMessage(m_szMessage);
    m_bBusy = 0;
  }
}

void CMainFrame::NextFile() {
  if (m_bWalkDone == 1) {
    ReportNotStored();
    RequestState(STATE_SAVE_LIST);
    return;
  }
  if (!m_findData.is_directory && IsEligibleFile(m_findData.name.c_str()) == 1) {
    // Entry names are at most 255 bytes here, well inside the 350.
    std::memset(m_szCurrentFile, 0, sizeof(m_szCurrentFile));
    m_findData.name.copy(m_szCurrentFile, sizeof(m_szCurrentFile) - 1);
    RequestState(STATE_OPEN_FILE);
    ++m_nFileCounter;
    m_nFilesProcessed = m_nFileCounter;
    InvalidateStatus();
  }
  // The walk stays one entry ahead of the file being scanned.
  if (!m_hFind || !m_hFind->Next(m_findData)) {
    m_bWalkDone = 1;
    m_hFind.reset();
  }
}

void CMainFrame::OpenInputFile() {
  m_pInputFile = m_fs.Open(Resolve(m_szCurrentFile), OpenMode::kReadBinary);
  if (m_pInputFile) {
    m_bFileOpen = 1;
    m_scan.ResetCarry();
    RequestState(STATE_READ_CHUNK);
    return;
  }
  m_szMessage = std::string("Could not open input file ") + m_szCurrentFile;
  m_bBusy = 1;
  ShowMessage(m_szMessage);
  m_bBusy = 0;
  // One unreadable file does not end the scan: the walk goes on.
  RequestState(STATE_NEXT_FILE);
}

}  // namespace velnor
