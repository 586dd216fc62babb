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

// Each box as the command line told it, the reason it added included.
json Messages(CCliSession& session) {
  json messages = json::array();
  const std::vector<MessageRecord>& shown = session.desktop().messages;
  const std::vector<std::string>& told = session.told();
  for (std::size_t i = 0; i < shown.size(); ++i)
    messages.push_back({{"caption", shown[i].caption}, {"text", i < told.size() ? told[i] : shown[i].text}});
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
  // shown as U+FFFD rather than making the output invalid. Every character
  // past ASCII is written as \uXXXX, so that U+0080-U+009F, which JSON
  // leaves as they are, do not reach a terminal as controls.
  session.out() << summary.dump(-1, ' ', true, json::error_handler_t::replace) << '\n';
}

}  // namespace

void PrintScanSummary(CCliSession& session, std::optional<std::size_t> warnings,
                      const std::optional<std::string>& files_from) {
  const CWorkView view = session.frame().View();
  json summary = {
      files_from ? json{"files_from", *files_from} : json{"folder", view.Settings().szScanFolder},
      {"files_found", view.Counters().m_nFilesFound},
      {"files_processed", view.Counters().m_nFilesProcessed},
      {"unique_addresses", view.Counters().m_nUnique},
      {"list", view.ListName()},
      {"output_folder", view.Settings().szOutputFolder},
      {"files_written", FilesWritten(session)},
      {"messages", Messages(session)},
  };
  if (warnings) summary["warnings"] = *warnings;
  Print(session, summary);
}

void PrintMailingSummary(CCliSession& session) {
  const CWorkView view = session.frame().View();
  Print(session, {
                     {"lists_created", view.Counters().m_nListsCreated},
                     {"addresses", view.Counters().m_nAddressCount - view.Counters().m_nExcluded},
                     {"excluded", view.Counters().m_nExcluded},
                     {"output_folder", view.Settings().szOutputFolder},
                     {"files_written", FilesWritten(session)},
                     {"messages", Messages(session)},
                 });
}

}  // namespace velnor::cli
