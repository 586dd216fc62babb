// SPDX-License-Identifier: MIT
// Names with control characters in them, from archive members to list
// files, as velnor-cli shows them: escaped on stderr and in the status
// lines, JSON escaped as JSON, an export byte for byte unless a person is
// looking at it.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "cli/cli_app.h"
#include "cli/cli_runner.h"
#include "cli/terminal.h"
#include "platform/file_system.h"
#include "support/posix_calls.h"
#include "support/temp_folder.h"

namespace velnor::test {
namespace {

// The bytes of text a terminal would act on, other than the line feeds
// between lines, as "0x1b 0x07"; empty when there are none. (The texts of
// these tests hold no UTF-8 with a byte from 0x80 to 0x9F in it.)
std::string RawControls(const std::string& text) {
  std::string found;
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if ((byte < 0x20 && byte != '\n') || byte == 0x7F || (byte >= 0x80 && byte <= 0x9F)) {
      char hex[8];
      std::snprintf(hex, sizeof(hex), "0x%02x ", byte);
      found += hex;
    }
  }
  return found;
}

std::vector<std::string> SortedLines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  std::sort(lines.begin(), lines.end());
  return lines;
}

// Retitles the terminal, clears it, returns to the line's start and forges
// an error line below.
const std::string kHostile = "\x1b]0;owned\x07\x1b[2J\rgone\nError: forged";
const std::string kHostileShown = "\\x1b]0;owned\\x07\\x1b[2J\\x0dgone\\x0aError: forged";

class CliTerminalTextTest : public ::testing::Test {
 protected:
  void SetUp() override {
    MakeFolder(start_ / "scan");
    MakeFolder(out());
    settings_.scan_folder = start_ / "scan";
    settings_.output_folder = out();
    settings_.max_length = 40;
    WriteFile(start_ / "options.dat", OptionsBytes(settings_));
  }
  std::string out() const { return start_ / "out"; }

  // velnor-cli in this process, its stdout a terminal or not.
  CliResult RunShown(std::vector<const char*> args, bool out_is_terminal, const std::string& answers = {}) {
    args.insert(args.begin(), "velnor-cli");
    std::istringstream in(answers);
    std::ostringstream out;
    std::ostringstream err;
    cli::CTerminal terminal(in, err, /*interactive=*/!answers.empty(), /*progress=*/false, /*escapes=*/true,
                            out_is_terminal);
    CliResult run;
    run.status = cli::RunCli(static_cast<int>(args.size()), args.data(), out, err, terminal, RealFileSystem(),
                             start_.path());
    run.out = out.str();
    run.err = err.str();
    return run;
  }

  TempFolder start_;
  Settings settings_;
};

// The warning of the deep scan names the member as the archive has it.
TEST_F(CliTerminalTextTest, DeepScanWarningShowsAHostileMemberNameEscaped) {
  VELNOR_SKIP_ON_WINDOWS("that build has no decoder of zip archives");
  // A member marked encrypted, which the scan reports and goes past, beside
  // one it reads. The name travels as hex, clear of the shell.
  std::string hex;
  for (const char c : kHostile + ".txt") {
    char two[3];
    std::snprintf(two, sizeof(two), "%02x", static_cast<unsigned char>(c));
    hex += two;
  }
  const std::string zip = start_ / "made.zip";
  const std::string command =
      "python3 -c \"import io, sys, zipfile\nbuffer = io.BytesIO()\n"
      "with zipfile.ZipFile(buffer, 'w', zipfile.ZIP_STORED) as z:\n"
      " z.writestr(bytes.fromhex(sys.argv[1]).decode('ascii'), b'x' * 64)\n"
      " z.writestr('open.txt', b'open.user@example.com\\n')\n"
      "data = bytearray(buffer.getvalue())\ndata[6] |= 1\ndata[data.find(b'PK\\x01\\x02') + 8] |= 1\n"
      "open(sys.argv[2], 'wb').write(data)\" " + hex + " " + zip;
  ASSERT_EQ(std::system(command.c_str()), 0);
  std::filesystem::rename(zip, start_ / "scan/\x1b[2Jold.zip");

  const CliResult r = RunVelnorCli({"scan", "--decode", "--name", "deep"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "Warning: \\x1b[2Jold.zip!" + kHostileShown + ".txt: encrypted, not read\n");
  EXPECT_EQ(RawControls(r.err), "");
  // The status lines name the file processed.
  EXPECT_NE(r.out.find("\\x1b[2Jold.zip"), std::string::npos) << r.out;
  EXPECT_EQ(RawControls(r.out), "");
  EXPECT_EQ(ReadFile(out() + "/deep"), "open.user@example.com");
}

TEST_F(CliTerminalTextTest, ListNamesShowControlCharactersEscaped) {
  VELNOR_SKIP_ON_WINDOWS("names with control characters cannot be made there");
  const struct {
    std::string file;
    std::string shown;
  } names[] = {
      {"a\x1b]0;t\x07", "a\\x1b]0;t\\x07"},
      {"b\nError: forged", "b\\x0aError: forged"},
      {"tab\there", "tab\\x09here"},
      {"\x7f" "del", "\\x7f" "del"},
      {"\xc2\x9b" "csi", "\\x9b" "csi"},  // U+009B
      {"\x9b" "lone", "\\x9b" "lone"},    // not UTF-8
      {"caf\xc3\xa9", "caf\xc3\xa9"},
      {"\xe2\x82\xac" "5", "\xe2\x82\xac" "5"},
      {"latin\xe9", "latin\xe9"},
      {"back\\slash", "back\\slash"},
  };
  std::vector<std::string> expected;
  for (const auto& name : names) {
    WriteFile(out() + "/" + name.file, "anna@example.com");
    expected.push_back(name.shown);
  }
  std::sort(expected.begin(), expected.end());
  const CliResult r = RunVelnorCli({"lists"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(SortedLines(r.out), expected);
}

// Wherever a name comes back in a message, a question or a status line.
TEST_F(CliTerminalTextTest, MessagesQuestionsAndStatusLinesShowNamesEscaped) {
  VELNOR_SKIP_ON_WINDOWS("names with control characters cannot be made there");
  const std::string list = "a\x1b]0;t\x07";
  WriteFile(out() + "/" + list, "anna@example.com");
  WriteFile(out() + "/" + kHostile, "bob@example.com");
  const struct {
    std::vector<std::string> args;
    int status;
    std::string out;  // compared unless the command succeeds and none is given
    std::string err;
  } cases[] = {
      {{"mailing", "no\x1b[2Jsuch"}, 1, "", "Error: There is no list \"no\\x1b[2Jsuch\" in " + out() + "\n"},
      {{"rename", list, "new\rname"},
       1,
       "",
       "Error: A list name cannot contain \"/\" or a control character, or be \".\" or \"..\": new\\x0dname\n"},
      // Usage errors quote the words typed, in our words and in CLI11's.
      {{"lists", "\x1b[2J"},
       2,
       "",
       "velnor-cli: unexpected argument '\\x1b[2J' for 'lists'\nRun 'velnor-cli lists --help' for more "
       "information.\n"},
      {{"scan", "--jobs", "\x1b[2J"},
       2,
       "",
       "--jobs: Value \\x1b[2J not in range 1 to 1024\nRun with --help for more information.\n"},
      {{"rename", kHostile, "plain"}, 0, "List \"" + kHostileShown + "\" renamed to \"plain\".\n", ""},
      // The question and the answer given for the user.
      {{"delete", "--yes", list},
       0,
       "",
       "Please Confirm Delete!: Permanently DELETE the list \"a\\x1b]0;t\\x07\"? yes\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.args));
    const CliResult r = RunVelnorCli(c.args);
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(r.err, c.err);
    if (c.status != 0 || !c.out.empty()) {
      EXPECT_EQ(r.out, c.out);
    }
    EXPECT_EQ(RawControls(r.out), "");
  }

  // Asked at the terminal, the question shows the name escaped too.
  WriteFile(out() + "/" + list, "anna@example.com");
  const CliResult asked = RunShown({"delete", list.c_str()}, /*out_is_terminal=*/true, "n\n");
  EXPECT_EQ(asked.status, 0);
  EXPECT_EQ(asked.err, "Please Confirm Delete!: Permanently DELETE the list \"a\\x1b]0;t\\x07\"? [y/N] ");
}

// JSON has its own escapes: control characters as \u00XX, every character
// past ASCII as \uXXXX, bytes that are not UTF-8 as U+FFFD; the summary is
// printable ASCII whatever the names hold, and never fails to be written.
TEST_F(CliTerminalTextTest, JsonSummaryEscapesNamesTheJsonWay) {
  VELNOR_SKIP_ON_WINDOWS("names with control characters cannot be made there");
  const std::string folder = start_ / "scan\x1b[2J\xff\xc2\x9b\xc3\xa9";
  MakeFolder(folder);
  WriteFile(folder + "/a.txt", "anna.berg@example.com\n");
  const CliResult r = RunVelnorCli({"scan", folder, "--name", "found", "--json"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");
  for (const char c : r.out) EXPECT_TRUE((c >= 0x20 && c < 0x7F) || c == '\n') << static_cast<int>(c);
  EXPECT_NE(r.out.find("\"folder\":\"" + start_ / "scan\\u001b[2J\\ufffd\\u009b\\u00e9\""), std::string::npos)
      << r.out;
  EXPECT_EQ(nlohmann::json::parse(r.out).at("unique_addresses"), 1);

  // The settings shown in lines: the controls escaped, the other bytes as
  // they are.
  const CliResult options = RunVelnorCli({"options"});
  ASSERT_EQ(options.status, 0) << options.err;
  EXPECT_NE(options.out.find("scan-folder: " + start_ / "scan\\x1b[2J\xff\\x9b\xc3\xa9\n"), std::string::npos)
      << options.out;
}

// The reading rule keeps an entry's first byte whatever it is: such an entry
// is exported as the list has it to a program or a file, and escaped for a
// person at a terminal.
TEST_F(CliTerminalTextTest, ExportEscapesOnlyForATerminal) {
  WriteFile(out() + "/odd", "\x1b[2Janna@example.com,\r\nbob@example.com");
  const struct {
    const char* format;
    bool out_is_terminal;
    std::string out;
  } cases[] = {
      {"lines", false, "\x1b[2Janna@example.com\nbob@example.com\n"},
      {"lines", true, "\\x1b[2Janna@example.com\nbob@example.com\n"},
      {"csv", false, "address\n\x1b[2Janna@example.com\nbob@example.com\n"},
      {"csv", true, "address\n\\x1b[2Janna@example.com\nbob@example.com\n"},
      {"json", false, "[\"\\u001b[2Janna@example.com\",\"bob@example.com\"]\n"},
      {"json", true, "[\"\\u001b[2Janna@example.com\",\"bob@example.com\"]\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.format) + (c.out_is_terminal ? " on a terminal" : " to a pipe"));
    const CliResult r = RunShown({"export", "odd", "--format", c.format}, c.out_is_terminal);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, c.out);
  }
}

}  // namespace
}  // namespace velnor::test
