#include "cli/json_summary.h"

#include <filesystem>
#include <nlohmann/json.hpp>
#include <ostream>
#include <vector>

#include "cli/cli_session.h"

namespace velnor::cli {
namespace {

using json = nlohmann::ordered_json;

json Messages(CCliSession& session) {
  json messages = json::array();
  for (const MessageRecord& record : session.desktop().messages)
    messages.push_back({{"caption", record.caption}, {"text", record.text}});
  return messages;
}

void Print(CCliSession& session, const json& summary) {
  // Names and texts are bytes as the system has them; what is not UTF-8 is
  // shown as U+FFFD rather than making the output invalid.
  session.out() << summary.dump(-1, ' ', false, json::error_handler_t::replace) << '\n';
}

}  // namespace

COutputFolderWatch::COutputFolderWatch(std::string folder) : folder_(std::move(folder)), before_(Read(folder_)) {}

std::map<std::string, COutputFolderWatch::Stamp> COutputFolderWatch::Read(const std::string& folder) {
  std::map<std::string, Stamp> stamps;
  std::error_code ec;
  for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    std::error_code entry_ec;
    if (!it->is_regular_file(entry_ec)) continue;
    const auto size = it->file_size(entry_ec);
    const auto time = it->last_write_time(entry_ec);
    if (entry_ec) continue;
    stamps[it->path().filename().string()] =
        Stamp{size, std::chrono::duration_cast<std::chrono::nanoseconds>(time.time_since_epoch()).count()};
  }
  return stamps;
}

std::vector<std::string> COutputFolderWatch::Written() const {
  std::vector<std::string> written;
  for (const auto& [name, stamp] : Read(folder_)) {
    const auto old = before_.find(name);
    if (old == before_.end() || old->second != stamp) written.push_back(name);
  }
  return written;
}

void PrintScanSummary(CCliSession& session, const COutputFolderWatch& watch) {
  const CMainFrame& frame = session.frame();
  json summary = {
      {"folder", frame.m_options.szScanFolder},
      {"files_found", frame.m_nFilesFound},
      {"files_processed", frame.m_nFilesProcessed},
      {"unique_addresses", frame.m_nUnique},
      {"list", frame.m_szListName},
      {"output_folder", frame.m_options.szOutputFolder},
      {"files_written", watch.Written()},
      {"messages", Messages(session)},
  };
  Print(session, summary);
}

void PrintMailingSummary(CCliSession& session, const COutputFolderWatch& watch) {
  const CMainFrame& frame = session.frame();
  json summary = {
      {"lists_created", frame.m_nListsCreated},
      {"addresses", frame.m_nAddressCount - frame.m_nExcluded},
      {"excluded", frame.m_nExcluded},
      {"output_folder", frame.m_options.szOutputFolder},
      {"files_written", watch.Written()},
      {"messages", Messages(session)},
  };
  Print(session, summary);
}

}  // namespace velnor::cli
