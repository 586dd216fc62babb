// SPDX-License-Identifier: MIT
#pragma once
// What the command line and tests may see of the work context, read-only:
// where the work is, the figures the status area shows, the settings in
// memory and the plan of a mailing-list build. They change it only through
// commands and ticks.

#include <cstdint>
#include <string>
#include <vector>

#include "app/status_area.h"
#include "app/work_counters.h"
#include "settings/options_record.h"

namespace velnor {

class CMainFrame;
struct CMailingListFile;  // lists/list_file.h

class CWorkView {
 public:
  explicit CWorkView(const CMainFrame& frame) : m_frame(frame) {}

  // Start-up got everything it needs (the three large buffers).
  bool StartedUp() const;
  int State() const;
  // No step runs at the next tick by itself (CMainFrame::AtRest).
  bool AtRest() const;
  // 1 while a dialog, a confirmation or a long list operation runs.
  std::int32_t Busy() const;
  bool ButtonEnabled(int index) const;

  const COptionsRecord& Settings() const;
  const std::string& StartFolder() const;
  // The output folder of the settings as a full path; empty when none is set.
  std::string OutputFolder() const;

  int FilesFound() const;
  int FilesProcessed() const;
  int Unique() const;
  std::int64_t BytesRead() const;
  // Every figure of the work, as the status area and the summaries use them.
  const CWorkCounters& Counters() const;
  // The six status lines as the last step or paint composed them.
  CStatusLines StatusLines() const;
  // What the status area shows now, as painting would compose it.
  CStatusArea Status() const;
  // The file being scanned as the status area names it ("--" before a scan).
  const char* CurrentFile() const;
  // The name of the list last saved, merged or renamed to.
  const char* ListName() const;

  // The files the mailing-list split would write now, from what the
  // exclusion left in the table; empty when the settings allow no split.
  std::vector<CMailingListFile> MailingPlan() const;
  // The names of the files the last mailing-list split wrote, in order.
  const std::vector<std::string>& MailingListsWritten() const;
  // What could not be read inside the files of the last scan, one line each
  // ("file!member: text"), in walk order.
  const std::vector<std::string>& DecodeProblems() const;

 private:
  const CMainFrame& m_frame;
};

}  // namespace velnor
