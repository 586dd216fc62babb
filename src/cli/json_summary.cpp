// SPDX-License-Identifier: MIT
#include "cli/json_summary.h"

#include <CLI/CLI.hpp>
#include <ostream>
#include <utility>

#include "cli/cli_session.h"
#include "cli/list_names.h"
#include "cli/write_recorder.h"

namespace velnor::cli {
namespace {

using Json = CJsonReply::Json;

// Names and texts are bytes as the system has them; what is not UTF-8 is
// shown as U+FFFD rather than making the output invalid. Every character
// past ASCII is written as \uXXXX, so that U+0080-U+009F, which JSON leaves
// as they are, do not reach a terminal as controls.
std::string Dump(const Json& value) { return value.dump(-1, ' ', true, Json::error_handler_t::replace); }

// Each box as the command line told it, the reason it added included.
Json Messages(const std::vector<CToldBox>& told) {
  // Made an array from the start, since a default Json is null: a session that showed no box
  // prints [] here.
  Json messages = Json::array();
  for (const CToldBox& box : told) messages.push_back({{"caption", box.caption}, {"text", box.text}});
  return messages;
}

Json ErrorObject(const CCliError& error) {
  // The ordered Json keeps the order of insertion, so id and message lead. The other two keys are
  // absent, not empty, when the error names no file or list, so a reader has to test for them.
  Json object = {{"id", error.id}, {"message", error.message}};
  if (!error.path.empty()) object["path"] = error.path;
  if (!error.list.empty()) object["list"] = error.list;
  return object;
}

// The names of the files written directly in the output folder, sorted.
Json FilesWritten(CCliSession& session) {
  // Nothing is sorted here: the order is the one in which written() yields the paths, and the
  // promise above rests on it. A file outside the output folder, or in a folder below it, gets an
  // empty name from NameDirectlyIn and is left out.
  Json names = Json::array();
  // The command line always runs its session on a recorder.
  const auto* recorder = dynamic_cast<const CWriteRecorder*>(&session.fs());
  if (recorder == nullptr) return names;
  const std::string folder = session.OutputFolder();
  for (const std::string& path : recorder->written()) {
    if (std::string name = NameDirectlyIn(folder, path); !name.empty()) names.push_back(std::move(name));
  }
  return names;
}

void Put(CCliSession& session, Json fields) {
  // Without a reply the fields are dropped, so a summary may be put whether or not JSON was asked
  // for. A key that is already there keeps its place and takes the new value; a new one goes to
  // the end.
  if (CJsonReply* reply = session.json()) {
    for (const auto& item : fields.items()) reply->fields()[item.key()] = item.value();
  }
}

}  // namespace

void AddJsonFlag(CLI::App& command, bool& json) {
  // CLI11 keeps a reference to json and sets it while parsing, so the variable must outlive the
  // parse. The commands pass a member of their own for this.
  command.add_flag("--json", json,
                   "Print one JSON object on standard output instead of the status lines: the summary, or the "
                   "errors (docs/json.md)");
}

// Nothing is called yet: Print calls element for 0 up to count - 1, so what it captures must still
// be alive then. There is room for one array, and a second call replaces the first.
void CJsonReply::SetStreamedArray(std::string key, std::size_t count, std::function<std::string(std::size_t)> element) {
  array_key_ = std::move(key);
  array_count_ = count;
  array_element_ = std::move(element);
}

void CJsonReply::Print(std::ostream& out, const std::vector<CToldBox>* told,
                       const std::vector<CCliError>& errors) const {
  // The fields are held in two parts, because a streamed array has to be written between them:
  // head takes the schema and the summary, tail the messages and errors.
  Json head = {{"schema", kJsonSchema}};
  for (const auto& item : fields_.items()) head[item.key()] = item.value();
  Json tail = Json::object();
  if (told != nullptr) tail["messages"] = Messages(*told);
  if (!errors.empty()) {
    // The first error appears twice, alone under "error" and again at the head of "errors", so a
    // script that wants just one need not look into the array.
    tail["error"] = ErrorObject(errors.front());
    Json all = Json::array();
    for (const CCliError& error : errors) all.push_back(ErrorObject(error));
    tail["errors"] = std::move(all);
  }
  // An empty function means that no array was set; the two parts then merge into one object and
  // are written in a single dump.
  if (!array_element_) {
    for (const auto& item : tail.items()) head[item.key()] = item.value();
    out << Dump(head) << '\n';
    return;
  }
  // The head without its closing brace, the array element by element, then
  // the tail without its opening one.
  std::string text = Dump(head);
  text.pop_back();
  // The comma always has a field before it, since head holds at least the schema. Lists a and b in
  // /out, with no boxes shown, print as
  // {"schema":1,"output_folder":"/out","lists":["a","b"],"messages":[]}.
  out << text << ',' << Dump(Json(array_key_)) << ":[";
  for (std::size_t i = 0; i < array_count_; ++i) out << (i == 0 ? "" : ",") << Dump(Json(array_element_(i)));
  out << ']';
  // An empty tail would dump as {}, and the branch below would then leave a comma right before the
  // closing brace, which is not valid JSON.
  if (tail.empty()) {
    out << "}\n";
  } else {
    text = Dump(tail);
    out << ',' << text.substr(1) << '\n';
  }
}

void PutScanSummary(CCliSession& session, std::optional<std::size_t> decode_warnings,
                    const std::optional<std::string>& report, const std::optional<std::string>& files_from) {
  const CWorkView view = session.frame().View();
  const CWorkCounters& counts = view.Counters();
  // nlohmann::json makes an object of a list whose items are all two-element arrays starting with
  // a string. That lets the first item be chosen as a whole pair, so exactly one of files_from and
  // folder is present.
  Json fields = {
      files_from ? Json{"files_from", *files_from} : Json{"folder", view.Settings().szScanFolder},
      {"files_found", counts.m_nFilesFound},
      {"files_processed", counts.m_nFilesProcessed},
      {"files_unreadable", counts.m_nFilesUnreadable},
      {"unique_addresses", counts.m_nUnique},
      {"list", view.ListName()},
      {"output_folder", view.Settings().szOutputFolder},
      {"files_written", FilesWritten(session)},
      {"report", report ? Json(*report) : Json(nullptr)},
      {"jobs", counts.m_nWorkers},
  };
  // Left out when nothing was decoded, so that 0 means a decoding scan without warnings. The
  // report above is treated differently: its key stays and holds null when there is none.
  if (decode_warnings) fields["warnings"] = *decode_warnings;
  Put(session, std::move(fields));
}

void PutMailingSummary(CCliSession& session) {
  const CWorkView view = session.frame().View();
  // The excluded addresses are taken off the count: 100 addresses of which 30 are excluded give 70
  // here. The counters are read at this moment, so the split must have finished before the call.
  Put(session, {
                   {"lists_created", view.Counters().m_nListsCreated},
                   {"addresses", view.Counters().m_nAddressCount - view.Counters().m_nExcluded},
                   {"excluded", view.Counters().m_nExcluded},
                   {"output_folder", view.Settings().szOutputFolder},
                   {"files_written", FilesWritten(session)},
               });
}

void PutMergeSummary(CCliSession& session, const std::vector<std::string>& lists) {
  const CWorkView view = session.frame().View();
  Put(session, {
                   {"list", view.ListName()},
                   {"merged", lists},
                   {"addresses", view.Status().merge_total},
                   {"output_folder", view.Settings().szOutputFolder},
                   {"files_written", FilesWritten(session)},
               });
}

void PutDeleteSummary(CCliSession& session, const std::vector<std::string>& lists) {
  Json deleted = Json::array();
  Json kept = Json::array();
  for (const std::string& name : lists) {
    // The Lists box is asked now, so the deletions must have run before this call. A negative
    // index means that the name is gone from the box; a name given twice is listed twice.
    const bool stays = session.desktop().ListFindExact(ID_LISTS_BOX, name) >= 0;
    (stays ? kept : deleted).push_back(name);
  }
  Put(session, {
                   {"deleted", std::move(deleted)},
                   {"kept", std::move(kept)},
                   {"output_folder", session.frame().View().Settings().szOutputFolder},
               });
}

void PutRenameSummary(CCliSession& session, const std::string& old_name, const std::string& new_name) {
  Put(session, {
                   {"from", old_name},
                   {"to", new_name},
                   {"output_folder", session.frame().View().Settings().szOutputFolder},
               });
}

void PutOptionsSummary(CCliSession& session) {
  const COptionsRecord& o = session.frame().View().Settings();
  Put(session, {
                   {"settings_file", JoinPath(session.frame().View().StartFolder(), "options.dat")},
                   {"scan_folder", o.szScanFolder},
                   {"output_folder", o.szOutputFolder},
                   {"mailing_list_name", o.szMailingListName},
                   {"max_per_list", o.nMaxPerList},
                   {"separator", o.chSeparator == 0 ? std::string() : std::string(1, o.chSeparator)},
                   {"max_length", o.nMaxLength},
                   {"capitals", o.bCapitals != 0},
               });
}

void PutListsSummary(CCliSession& session) {
  CJsonReply* reply = session.json();
  if (reply == nullptr) return;
  reply->fields()["output_folder"] = session.frame().View().Settings().szOutputFolder;
  HeadlessDesktop& desktop = session.desktop();
  // The count is fixed here but the texts are fetched when Print runs. The lambda holds the
  // desktop by reference, so the session must outlive the printing and the box must not lose items
  // before it.
  reply->SetStreamedArray("lists", static_cast<std::size_t>(desktop.ListCount(ID_LISTS_BOX)),
                          [&desktop](std::size_t i) { return desktop.ListText(ID_LISTS_BOX, static_cast<int>(i)); });
}

}  // namespace velnor::cli
