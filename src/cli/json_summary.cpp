// SPDX-License-Identifier: MIT
#include "cli/json_summary.h"

#include <nlohmann/json.hpp>
#include <ostream>
#include <string>

#include "cli/cli_session.h"
#include "cli/write_recorder.h"

namespace velnor::cli {
namespace {

using json = nlohmann::ordered_json;

json Messages(CCliSession& session) {
  json messages = json::array();
  for (const MessageRecord& record : session.desktop().messages)
    messages.push_back({{"caption", record.caption}, {"text", record.text}});
  return messages;
}

// The names of the files written directly in the output folder, sorted.
json FilesWritten(CCliSession& session) {
  json names = json::array();
  // The command line always runs its session on a recorder.
  const auto* recorder = dynamic_cast<const CWriteRecorder*>(&session.fs());
  if (recorder == nullptr) return names;
  const std::string prefix = JoinPath(session.OutputFolder(), "");
  for (const std::string& path : recorder->written()) {
    if (path.size() > prefix.size() && path.compare(0, prefix.size(), prefix) == 0 &&
        path.find('/', prefix.size()) == std::string::npos)
      names.push_back(path.substr(prefix.size()));
  }
  return names;
}

void Print(CCliSession& session, const json& summary) {
  // Names and texts are bytes as the system has them; what is not UTF-8 is
  // shown as U+FFFD rather than making the output invalid.
  session.out() << summary.dump(-1, ' ', false, json::error_handler_t::replace) << '\n';
}

}  // namespace

void PrintScanSummary(CCliSession& session) {
  const CMainFrame& frame = session.frame();
  Print(session, {
                     {"folder", frame.m_options.szScanFolder},
                     {"files_found", frame.m_counts.m_nFilesFound},
                     {"files_processed", frame.m_counts.m_nFilesProcessed},
                     {"unique_addresses", frame.m_counts.m_nUnique},
                     {"list", frame.m_szListName},
                     {"output_folder", frame.m_options.szOutputFolder},
                     {"files_written", FilesWritten(session)},
                     {"messages", Messages(session)},
                 });
}

void PrintMailingSummary(CCliSession& session) {
  const CMainFrame& frame = session.frame();
  Print(session, {
                     {"lists_created", frame.m_counts.m_nListsCreated},
                     {"addresses", frame.m_counts.m_nAddressCount - frame.m_counts.m_nExcluded},
                     {"excluded", frame.m_counts.m_nExcluded},
                     {"output_folder", frame.m_options.szOutputFolder},
                     {"files_written", FilesWritten(session)},
                     {"messages", Messages(session)},
                 });
}

}  // namespace velnor::cli
