// SPDX-License-Identifier: MIT
#include <CLI/CLI.hpp>
#include <cstring>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <ostream>

#include "cli/cli_session.h"
#include "cli/commands.h"
#include "common/text.h"
#include "deep/address_report.h"
#include "lists/address_table.h"
#include "lists/list_file.h"
#include "platform/file_system.h"

namespace velnor::cli {

const char* CExportCommand::Description() const {
  return "Write the addresses of LIST to standard output, one per line, as CSV or as JSON";
}

void CExportCommand::AddOptions(CLI::App& command) {
  command.add_option("LIST", list_, "The list to export (Lists box)")->required();
  command.add_option("--format", format_, "lines (one address a line), csv (header \"address\") or json (an array)")
      ->check(CLI::IsMember({"lines", "csv", "json"}));
}

std::vector<std::string> CExportCommand::ReadEntries(CCliSession& session, const std::string& path, bool& ok) {
  std::vector<std::string> entries;
  // Only a regular file is a list: a FIFO or a device would never end.
  std::error_code ec;
  ok = std::filesystem::is_regular_file(path, ec);
  if (!ok) return entries;
  std::unique_ptr<IFile> file = OpenListFile(session.fs(), path);
  ok = file != nullptr;
  if (!ok) return entries;
  // The program's own reading rule: a line of at most 79 characters, the
  // separator after the entry dropped. The letters stay as the file has them.
  char line[kSlotSize + 1];
  for (;;) {
    std::memset(line, 0, sizeof(line));
    if (!file->ReadLine(line, kMaxSlotText)) break;
    TrimListLine(line);
    std::string entry(line);
    // A line of one character keeps its line end through the trim.
    if (!entry.empty() && entry.back() == '\n') entry.pop_back();
    if (!entry.empty()) entries.push_back(std::move(entry));
  }
  file->Close();
  return entries;
}

int CExportCommand::Execute(CCliSession& session) {
  if (!session.Construct()) return kExitError;
  if (session.FindList(ID_LISTS_BOX, list_) < 0) return kExitError;
  const std::string path = JoinPath(session.OutputFolder(), list_);
  bool ok = false;
  const std::vector<std::string> entries = ReadEntries(session, path, ok);
  if (!ok) {
    session.Fail("Could not open list " + path);
    return kExitError;
  }
  std::ostream& out = session.out();
  if (format_ == "json") {
    out << nlohmann::json(entries).dump(-1, ' ', true, nlohmann::json::error_handler_t::replace) << '\n';
  } else {
    // The reading rule keeps an entry's first byte whatever it is, a control
    // character too. A program or a file is given the entries as the list
    // holds them; a person at a terminal sees such a byte escaped.
    const bool shown = session.terminal().out_is_terminal();
    if (format_ == "csv") out << "address\n";
    for (const std::string& entry : entries) {
      const std::string text = format_ == "csv" ? CsvField(entry) : entry;
      out << (shown ? EscapeControls(text) : text) << '\n';
    }
  }
  return session.ExitStatus();
}

}  // namespace velnor::cli
