// SPDX-License-Identifier: MIT
#include <CLI/CLI.hpp>
#include <nlohmann/json.hpp>
#include <ostream>

#include "app/notices.h"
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

bool CExportCommand::NextEntry(CListReader& reader, std::string& entry) {
  // The program's own reading rule, the letters as the file has them.
  while (const char* line = reader.Next()) {
    entry = line;
    // A line of one character keeps its line end through the trim.
    if (!entry.empty() && entry.back() == '\n') entry.pop_back();
    if (!entry.empty()) return true;
  }
  return false;
}

int CExportCommand::Execute(CCliSession& session) {
  if (!session.Construct()) return kExitError;
  if (session.FindList(ID_LISTS_BOX, list_) < 0) return kExitError;
  const std::string path = JoinPath(session.OutputFolder(), list_);
  // Only a regular file is opened: a FIFO or a device would never end.
  CListReader reader(session.fs(), path, CListReader::Letters::kAsWritten);
  if (!reader.opened()) {
    session.Fail(NoticeId::kListUnopened, "Could not open list " + path, {.path = path, .list = list_});
    return kExitError;
  }
  // Each entry goes out as it is read, so a list of any size takes the
  // memory of one line; what a full disk or a closed pipe refuses ends the
  // reading, and the program's end tells of it.
  std::ostream& out = session.out();
  const bool json = format_ == "json";
  const bool csv = format_ == "csv";
  // The reading rule keeps an entry's first byte whatever it is, a control
  // character too. A program or a file is given the entries as the list
  // holds them; a person at a terminal sees such a byte escaped.
  const bool shown = !json && session.terminal().out_is_terminal();
  if (json) out << '[';
  if (csv) out << "address\n";
  bool first = true;
  std::string entry;
  while (out && NextEntry(reader, entry)) {
    if (json) {
      // Each string as the array's own dump writes it: compact, past ASCII
      // as \uXXXX, with invalid UTF-8 replaced.
      if (!first) out << ',';
      out << nlohmann::json(entry).dump(-1, ' ', true, nlohmann::json::error_handler_t::replace);
    } else {
      const std::string text = csv ? CsvField(entry) : entry;
      out << (shown ? EscapeControls(text) : text) << '\n';
    }
    first = false;
  }
  if (json) out << "]\n";
  // A read that failed part way leaves what went out a first part of the
  // list, which must not pass for all of it.
  if (reader.End() == ListRead::kReadFailed) {
    session.Fail(NoticeId::kListUnread,
                 RenderNotice({.id = NoticeId::kListUnread, .path = path}).text + ": " + LastFileFailure().Reason(),
                 {.path = path, .list = list_});
    return kExitError;
  }
  if (!out) return kExitError;
  return session.ExitStatus();
}

}  // namespace velnor::cli
