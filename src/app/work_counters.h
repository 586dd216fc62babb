// SPDX-License-Identifier: MIT
#pragma once
// The counters of the work context: what the status area shows and what the
// list steps count. Signed 32-bit, as the status lines print them.

#include <cstdint>

namespace velnor {

struct CWorkCounters {
  std::int32_t m_nFilesFound = 0;      // eligible files counted in the scan folder
  std::int32_t m_nFilesProcessed = 0;  // eligible files taken so far by the walk
  std::int32_t m_nFileCounter = 0;     // running count while counting and walking
  std::int32_t m_nUnique = 0;          // slots filled in the address table
  std::int32_t m_nAddressCount = 0;    // slots that sort, save and split work on
  std::int32_t m_nExcludeCount = 0;    // filled slots of the exclude table
  std::int32_t m_nExcluded = 0;        // addresses removed by the last exclusion
  std::int32_t m_nListsCreated = 0;    // mailing-list files of the last build
  std::int32_t m_nSaveAsCount = 0;     // the counter handed to the Save-As dialog
  std::int32_t m_nNotStored = 0;       // addresses a full table refused in this operation
  std::int64_t m_nBytesRead = 0;       // bytes read by the current scan (progress only)
  std::int32_t m_nWorkers = 1;         // threads that read the files of the last scan
  std::int32_t m_nFilesUnreadable = 0; // files of the last scan not opened, read or decoded whole

  // Files Found, Processed and Unique Addresses back to 0: what Create New
  // List outside the ready state, Cancel and Set Options do before the scan
  // folder is counted again.
  void ZeroScanFigures() {
    m_nFilesFound = 0;
    m_nFilesProcessed = 0;
    m_nUnique = 0;
  }
};

}  // namespace velnor
