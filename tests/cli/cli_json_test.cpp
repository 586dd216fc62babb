// SPDX-License-Identifier: MIT
// The --json contract: every command that takes --json prints exactly one
// object on stdout, opening with "schema": 1, with the fields docs/json.md
// lists; a failure or a usage error is an object too, with "error" (the
// first) and "errors" (all), while stderr keeps its lines and the exit status
// stays what it is without --json.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "cli/cli_runner.h"
#include "support/memory_file_system.h"
#include "support/posix_calls.h"
#include "support/temp_folder.h"

namespace velnor::test {
namespace {

using Json = nlohmann::ordered_json;
using Keys = std::vector<std::string>;

const Keys kScanKeys = {"schema",      "folder",        "files_found",   "files_processed", "files_unreadable",
                        "unique_addresses", "list",     "output_folder", "files_written",   "report",
                        "jobs",        "messages"};

std::string Words(const std::vector<std::string>& args) {
  std::string words;
  for (const std::string& word : args) words += (words.empty() ? "" : " ") + word;
  return words;
}

Keys KeysOf(const Json& object) {
  Keys keys;
  for (const auto& item : object.items()) keys.push_back(item.key());
  return keys;
}

// stdout as one object on one line; a test failure and null otherwise.
Json OneObject(const CliResult& r) {
  if (r.out.empty() || r.out.back() != '\n' || r.out.find('\n') != r.out.size() - 1) {
    ADD_FAILURE() << "not one line: " << r.out;
    return nullptr;
  }
  Json object = Json::parse(r.out, nullptr, /*allow_exceptions=*/false);
  if (!object.is_object()) ADD_FAILURE() << "not an object: " << r.out;
  return object;
}

class CliJsonTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Called again by a table: each row starts on the same folders.
    for (const std::string& name : ListFolder(start_.path())) std::filesystem::remove_all(start_ / name);
    MakeFolder(start_ / "scan");
    MakeFolder(out());
    WriteFile(start_ / "scan/a.txt", "write to ann.lee@example.de or bob.ray@example.org");
    WriteFile(out() + "/one", "ann.lee@example.de");
    WriteFile(out() + "/two", "cid.day@example.net");
    Settings settings;
    settings.scan_folder = start_ / "scan";
    settings.output_folder = out();
    WriteFile(start_ / "options.dat", OptionsBytes(settings));
  }
  std::string out() const { return start_ / "out"; }

  TempFolder start_;
};

// Each command's summary: its documented keys in their order, and no error.
TEST_F(CliJsonTest, EachSummaryHasItsDocumentedKeys) {
  Keys decoding = kScanKeys;
  decoding.insert(decoding.end() - 1, "warnings");
  const struct {
    std::vector<std::string> args;
    Keys keys;
  } cases[] = {
      {{"scan", "--name", "S", "--json"}, kScanKeys},
      {{"scan", "--name", "S", "--decode", "--report", "r.csv", "--json"}, decoding},
      {{"mailing", "one", "--json"},
       {"schema", "lists_created", "addresses", "excluded", "output_folder", "files_written", "messages"}},
      {{"merge", "--name", "M", "one", "two", "--json"},
       {"schema", "list", "merged", "addresses", "output_folder", "files_written", "messages"}},
      {{"delete", "--yes", "two", "--json"}, {"schema", "deleted", "kept", "output_folder", "messages"}},
      {{"rename", "one", "uno", "--json"}, {"schema", "from", "to", "output_folder", "messages"}},
      {{"options", "--json"},
       {"schema", "settings_file", "scan_folder", "output_folder", "mailing_list_name", "max_per_list", "separator",
        "max_length", "capitals", "messages"}},
      {{"options", "--max-per-list", "5", "--json"},
       {"schema", "settings_file", "scan_folder", "output_folder", "mailing_list_name", "max_per_list", "separator",
        "max_length", "capitals", "messages"}},
      {{"lists", "--json"}, {"schema", "output_folder", "lists", "messages"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(Words(c.args));
    SetUp();
    const CliResult r = RunVelnorCli(c.args);
    EXPECT_EQ(r.status, 0) << r.err;
    const Json object = OneObject(r);
    EXPECT_EQ(KeysOf(object), c.keys);
    EXPECT_EQ(object.value("schema", 0), 1);
  }
}

// The summaries of the commands that had none, whole.
TEST_F(CliJsonTest, TheListCommandsSayWhatTheyDid) {
  const Json no_messages = Json::array();
  EXPECT_EQ(OneObject(RunVelnorCli({"lists", "--json"})),
            Json({{"schema", 1}, {"output_folder", out()}, {"lists", {"one", "two"}}, {"messages", no_messages}}));
  EXPECT_EQ(OneObject(RunVelnorCli({"merge", "--name", "M", "one", "two", "--json"})),
            Json({{"schema", 1},
                  {"list", "M"},
                  {"merged", {"one", "two"}},
                  {"addresses", 2},
                  {"output_folder", out()},
                  {"files_written", {"M"}},
                  {"messages", no_messages}}));
  EXPECT_EQ(OneObject(RunVelnorCli({"rename", "M", "Both", "--json"})),
            Json({{"schema", 1}, {"from", "M"}, {"to", "Both"}, {"output_folder", out()}, {"messages", no_messages}}));
  const Json deleted = OneObject(RunVelnorCli({"delete", "--yes", "two", "Both", "--json"}));
  EXPECT_EQ(deleted.at("deleted"), Json({"two", "Both"}));
  EXPECT_EQ(deleted.at("kept"), Json::array());
  EXPECT_EQ(deleted.at("messages").size(), 2U) << "the two confirmations";
  EXPECT_EQ(OneObject(RunVelnorCli({"options", "--separator", "", "--capitals", "--json"})),
            Json({{"schema", 1},
                  {"settings_file", start_ / "options.dat"},
                  {"scan_folder", start_ / "scan"},
                  {"output_folder", out()},
                  {"mailing_list_name", "Promo-"},
                  {"max_per_list", 2},
                  {"separator", ""},
                  {"max_length", 40},
                  {"capitals", true},
                  {"messages", no_messages}}));
}

// Failures and usage errors, each one object with its error; stderr says
// the same as without --json.
TEST_F(CliJsonTest, EachErrorIsOneObjectWithItsId) {
  const auto arrange = [this] {
    SetUp();
    WriteFile(start_ / "a-file", "");
    WriteFile(out() + "/Promo-0.txt", "");
  };
  const struct {
    std::vector<std::string> args;
    int status;
    std::string id;
    std::string path;  // expected "path"; empty: none
    std::string list;  // expected "list"; empty: none
    std::size_t errors = 1;
  } cases[] = {
      // usage errors
      {{"scna", "--json"}, 2, "unknown-command", "", ""},
      {{"--bogus", "lists", "--json"}, 2, "unknown-option", "", ""},
      {{"export", "one", "--json"}, 2, "unknown-option", "", ""},
      {{"lists", "extra", "--json"}, 2, "unexpected-argument", "", ""},
      {{"merge", "--name", "M", "one", "--json"}, 2, "missing-argument", "", ""},
      {{"options", "--max-per-list", "x", "--json"}, 2, "invalid-value", "", ""},
      {{"scan", "--jobs", "0", "--json"}, 2, "invalid-value", "", ""},
      {{"mailing", "one", "--overwrite", "--renumber", "--json"}, 2, "conflicting-options", "", ""},
      // refused before any work
      {{"scan", "nowhere", "--json"}, 1, "scan-folder-unopened", start_ / "nowhere", ""},
      {{"scan", "--name", "one", "--json"}, 1, "list-name-refused", "", "one"},
      {{"scan", "--report", "", "--json"}, 1, "report-name-missing", "", ""},
      {{"scan", "--report", "a-file", "--json"}, 1, "report-refused", start_ / "a-file", ""},
      {{"merge", "--name", "M", "one", "one", "--json"}, 1, "too-few-lists", "", ""},
      {{"merge", "--name", "M", "nope", "gone", "--json"}, 1, "no-such-list", out(), "nope", 2},
      {{"delete", "two", "--json"}, 1, "confirmation-needed", "", ""},
      {{"rename", "nope", "x", "--json"}, 1, "no-such-list", out(), "nope"},
      {{"rename", "one", "two", "--json"}, 1, "list-name-refused", "", "two"},
      {{"mailing", "one", "--json"}, 1, "mailing-list-exists", JoinPath(out(), "Promo-0.txt"), ""},
      {{"options", "--output-folder", "missing", "--json"}, 1, "output-folder-missing", start_ / "missing", ""},
      {{"--start-folder", "a-file/x", "options", "--max-per-list", "3", "--json"},
       1,
       "start-folder-unmade",
       start_ / "a-file/x",
       ""},
      // told by the program's own boxes
      {{"options", "--max-length", "200", "--json"}, 1, "options-dialog-error", "", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(Words(c.args));
    arrange();
    const CliResult r = RunVelnorCli(c.args);
    EXPECT_EQ(r.status, c.status);
    const Json object = OneObject(r);
    if (!object.is_object()) continue;
    EXPECT_EQ(object.value("schema", 0), 1);
    ASSERT_TRUE(object.contains("error")) << r.out;
    ASSERT_TRUE(object.contains("errors")) << r.out;
    const Json& error = object["error"];
    EXPECT_EQ(error.value("id", ""), c.id);
    EXPECT_EQ(error.value("path", ""), c.path);
    EXPECT_EQ(error.value("list", ""), c.list);
    EXPECT_EQ(object["errors"].size(), c.errors);
    EXPECT_EQ(object["errors"][0], error);
    // stderr keeps its line, which holds the same message.
    const std::string message = error.value("message", "");
    EXPECT_FALSE(message.empty());
    EXPECT_NE(r.err.find(message), std::string::npos) << r.err;
    // Without --json: the same status, the same lines, nothing on stdout.
    std::vector<std::string> plain;
    for (const std::string& word : c.args)
      if (word != "--json") plain.push_back(word);
    if (c.id == "unknown-option" && c.args[0] == "export") continue;  // it was --json that was unknown
    arrange();
    const CliResult without = RunVelnorCli(plain);
    EXPECT_EQ(without.status, c.status);
    EXPECT_EQ(without.err, r.err);
    if (c.status == 1) {
      EXPECT_EQ(without.out, "");
    }
  }
}

// Several errors, in the order told; the first is "error".
TEST_F(CliJsonTest, SeveralErrorsAreListedInOrder) {
  const Json object = OneObject(RunVelnorCli({"mailing", "one", "--exclude", "nope", "--exclude", "gone", "--json"}));
  ASSERT_TRUE(object.contains("errors")) << object;
  const auto missing = [this](const char* list) {
    return Json({{"id", "no-such-list"},
                 {"message", "There is no list \"" + std::string(list) + "\" in " + out()},
                 {"path", out()},
                 {"list", list}});
  };
  EXPECT_EQ(object["errors"], Json({missing("nope"), missing("gone")}));
  EXPECT_EQ(object["error"], object["errors"][0]);
}

// A scan that goes on past a file it cannot open gives its summary, the
// file counted, and the notice's error.
TEST_F(CliJsonTest, AScanThatGoesOnGivesItsSummaryAndItsErrors) {
  VELNOR_SKIP_ON_WINDOWS("a FIFO is a POSIX file");
  for (const char* jobs : {"1", "4"}) {
    SCOPED_TRACE(std::string("--jobs ") + jobs);
    SetUp();
    ASSERT_EQ(::mkfifo((start_ / "scan/pipe.txt").c_str(), 0644), 0);
    WriteFile(start_ / "scan/b.txt", "cid.day@example.net");
    const CliResult r = RunVelnorCli({"scan", "--name", std::string("S") + jobs, "--jobs", jobs, "--json"});
    EXPECT_EQ(r.status, 1);
    const Json object = OneObject(r);
    Keys keys = kScanKeys;
    keys.insert(keys.end(), {"error", "errors"});
    EXPECT_EQ(KeysOf(object), keys);
    EXPECT_EQ(object.value("files_found", 0), 3);
    EXPECT_EQ(object.value("files_unreadable", 0), 1);
    EXPECT_EQ(object.value("unique_addresses", 0), 3);
    EXPECT_EQ(object["error"], Json({{"id", "input-unopened"}, {"message", "Could not open input file pipe.txt"}}));
    EXPECT_EQ(r.err, "Error: Could not open input file pipe.txt\n");
  }
}

// Damaged files a decoding scan passes by count among the unreadable ones,
// on the steps and on threads alike; the scan still succeeds.
TEST_F(CliJsonTest, ADecodingScanCountsTheFilesItCouldNotDecode) {
  for (const char* jobs : {"1", "4"}) {
    SCOPED_TRACE(std::string("--jobs ") + jobs);
    SetUp();
    WriteFile(start_ / "scan/b.gz", std::string("\x1f\x8b\x08\x00not gzip at all", 19));
    WriteFile(start_ / "scan/c.zip", "PK\x03\x04" "broken");
    const CliResult r = RunVelnorCli({"scan", "--name", "S", "--decode", "--jobs", jobs, "--json"});
    EXPECT_EQ(r.status, 0) << r.err;
    const Json object = OneObject(r);
    EXPECT_EQ(object.value("files_found", 0), 3);
    EXPECT_EQ(object.value("files_unreadable", 0), 2);
    EXPECT_EQ(object.value("warnings", 0), 2);
    EXPECT_FALSE(object.contains("error"));
  }
}

// The program's error boxes as errors: a list that cannot be opened is told
// on each run of the merge step, with its file and its name.
TEST(CliJsonNotices, ANoticeErrorNamesItsFileAndList) {
  MemoryFileSystem fs;
  fs.AddFolder("/w");
  fs.AddFolder("/w/Lists");
  Settings settings;
  settings.scan_folder = "/w";
  settings.output_folder = "/w/Lists";
  fs.AddFile("/w/options.dat", OptionsBytes(settings));
  fs.AddFile("/w/Lists/one", "ann@example.de");
  fs.AddFile("/w/Lists/two", "cid@example.net");
  fs.Fail(FsOp::kOpen, "/w/Lists/two");
  const CliResult r = RunCliOn(fs, "/w", {"merge", "--name", "M", "one", "two", "--json"});
  EXPECT_EQ(r.status, 1);
  const std::string two = test::SystemPath("/w/Lists/two");
  const Json error = {{"id", "list-unopened"},
                      {"message", "Unable to open " + two + ": Input/output error"},
                      {"path", two},
                      {"list", "two"}};
  const Json object = OneObject(r);
  EXPECT_EQ(object.value("list", ""), "M") << "the merge saved what it could read";
  EXPECT_EQ(object["error"], error);
  EXPECT_EQ(object["errors"], Json({error, error}));
}

TEST_F(CliJsonTest, ASingleJobScanSaysSo) {
  const Json object = OneObject(RunVelnorCli({"scan", "--name", "S", "--jobs", "1", "--report", "r.csv", "--json"}));
  EXPECT_EQ(object.value("jobs", 0), 1);
  EXPECT_EQ(object.value("report", ""), start_ / "r.csv");
}

}  // namespace
}  // namespace velnor::test
