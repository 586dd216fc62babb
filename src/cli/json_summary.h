// SPDX-License-Identifier: MIT
#pragma once
// What a command run with --json prints on stdout: one JSON object, always,
// whether the command succeeded or not. It opens with "schema" (the version
// of the field lists in docs/json.md), holds the command's summary (its
// counts and the files it wrote, in place of the status lines), the messages
// shown on the way, and, when the command failed, "error" (the first) and
// "errors" (all of them, in order).

#include <cstddef>
#include <functional>
#include <iosfwd>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "cli/error_ids.h"

namespace CLI {
class App;
}

namespace velnor::cli {

class CCliSession;
struct CToldBox;

// The version of the fields: raised only when a field changes its meaning or
// goes; a field added leaves it as it is.
constexpr int kJsonSchema = 1;

class CJsonReply {
 public:
  using Json = nlohmann::ordered_json;

  // The command's summary fields, in the order they are printed.
  Json& fields() { return fields_; }
  // An array field printed after the others, each element a string made as
  // it is written: a folder of a million lists needs no copy of them all.
  void SetStreamedArray(std::string key, std::size_t count, std::function<std::string(std::size_t)> element);

  // Writes the object: schema, the fields, the messages (when a session ran;
  // nullptr otherwise), then the errors, if any.
  void Print(std::ostream& out, const std::vector<CToldBox>* told, const std::vector<CCliError>& errors) const;

 private:
  Json fields_ = Json::object();
  std::string array_key_;
  std::size_t array_count_ = 0;
  std::function<std::string(std::size_t)> array_element_;
};

// Declares --json on a command.
void AddJsonFlag(CLI::App& command, bool& json);

// The summaries, each put into the session's reply.
// decode_warnings: how many warnings a scan that decoded gave (what it found
// but could not read wholly); a scan that did not decode has no such count.
// report: the report's full path; none without --report.
// files_from: how a scan of named files names their list; it stands in the
// folder's place, since no folder was scanned.
void PutScanSummary(CCliSession& session, std::optional<std::size_t> decode_warnings,
                    const std::optional<std::string>& report,
                    const std::optional<std::string>& files_from = std::nullopt);
void PutMailingSummary(CCliSession& session);
void PutMergeSummary(CCliSession& session, const std::vector<std::string>& lists);
// lists: the lists asked to be deleted; those still in the Lists box were kept.
void PutDeleteSummary(CCliSession& session, const std::vector<std::string>& lists);
void PutRenameSummary(CCliSession& session, const std::string& old_name, const std::string& new_name);
void PutOptionsSummary(CCliSession& session);
void PutListsSummary(CCliSession& session);

}  // namespace velnor::cli
