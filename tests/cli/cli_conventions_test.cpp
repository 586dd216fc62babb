// SPDX-License-Identifier: MIT
// The command line's conventions: misuse named with its exit status, -V,
// --start-folder, the progress line on a dumb terminal, export in its three
// formats, the --json summaries, and output that cannot be written.

#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <nlohmann/json.hpp>
#include <sstream>
#include <streambuf>
#include <string>
#include <vector>

#include "app/main_frame.h"
#include "app/version.h"
#include "cli/cli_app.h"
#include "cli/cli_runner.h"
#include "cli/progress.h"
#include "cli/terminal.h"
#include "cli/usage.h"
#include "platform/processors.h"
#include "platform/terminal.h"
#include "support/options_support.h"
#include "support/posix_calls.h"
#include "support/temp_folder.h"

namespace velnor::test {
namespace {

const std::string kSamples = test::SystemPath(std::string(VELNOR_SOURCE_DIR) + "/samples");

class CliConventionsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    MakeFolder(out());
    MakeFolder(start_ / "scan");
    settings_.scan_folder = start_ / "scan";
    settings_.output_folder = out();
    WriteFile(start_ / "options.dat", OptionsBytes(settings_));
  }
  std::string out() const { return start_ / "out"; }

  TempFolder start_;
  Settings settings_;
};

TEST_F(CliConventionsTest, MisuseNamesItselfAndExitsWithTwo) {
  const std::string more = "Run 'velnor-cli --help' for more information.\n";
  const struct {
    std::vector<std::string> args;
    std::string err;
  } cases[] = {
      {{"scna"}, "velnor-cli: unknown command 'scna'; did you mean 'scan'?\n" + more},
      {{"exprot", "A"}, "velnor-cli: unknown command 'exprot'; did you mean 'export'?\n" + more},
      {{"frobnicate"}, "velnor-cli: unknown command 'frobnicate'\n" + more},
      {{"help", "nosuch"}, "velnor-cli: unknown command 'nosuch'\n" + more},
      {{"-q", "lits"}, "velnor-cli: unknown command 'lits'; did you mean 'lists'?\n" + more},
      {{"--bogus"}, "velnor-cli: unknown option '--bogus'\n" + more},
      {{"--quite", "lists"}, "velnor-cli: unknown option '--quite'; did you mean '--quiet'?\n" + more},
      {{}, "velnor-cli: a command is required\n" + more},
      {{"-q"}, "velnor-cli: a command is required\n" + more},
      {{"scan", "--bogus"},
       "velnor-cli: unknown option '--bogus' for 'scan'\nRun 'velnor-cli scan --help' for more information.\n"},
      {{"scan", "--nmae", "x"},
       "velnor-cli: unknown option '--nmae' for 'scan'; did you mean '--name'?\n"
       "Run 'velnor-cli scan --help' for more information.\n"},
      {{"export", "A", "--formt=csv"},
       "velnor-cli: unknown option '--formt' for 'export'; did you mean '--format'?\n"
       "Run 'velnor-cli export --help' for more information.\n"},
      {{"lists", "extra"},
       "velnor-cli: unexpected argument 'extra' for 'lists'\nRun 'velnor-cli lists --help' for more information.\n"},
      // Past "--" an option's name is an argument like any other word.
      {{"scan", "--", "-weird", "--name", "D1"},
       "velnor-cli: unexpected argument '--name' for 'scan'\nRun 'velnor-cli scan --help' for more information.\n"},
      {{"export", "--", "-a", "-b"},
       "velnor-cli: unexpected argument '-b' for 'export'\nRun 'velnor-cli export --help' for more information.\n"},
  };
  const auto before = Snapshot(start_.path());
  for (const auto& c : cases) {
    const CliResult r = RunVelnorCli(c.args);
    SCOPED_TRACE(testing::PrintToString(c.args));
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err, c.err);
    EXPECT_EQ(r.out, "");
  }
  // CLI11's own checks still run, with its words.
  const CliResult bad_format = RunVelnorCli({"export", "A", "--format", "xml"});
  EXPECT_EQ(bad_format.status, 2);
  EXPECT_NE(bad_format.err.find("xml"), std::string::npos) << bad_format.err;
  EXPECT_EQ(Snapshot(start_.path()), before);
}

TEST_F(CliConventionsTest, VersionAndHelpWords) {
  const struct {
    std::vector<std::string> args;
    std::string out_begins;
  } cases[] = {
      {{"-V"}, "velnor-cli 0.8.0 (v0.8b)\n"},
      {{"--version"}, "velnor-cli 0.8.0 (v0.8b)\n"},
      {{"-qV"}, "velnor-cli 0.8.0 (v0.8b)\n"},
      {{"help"}, "Velnor E-Mail Extractor v0.8b, command line."},
      {{"help", "export"}, "Write the addresses of LIST to standard output"},
      {{"export", "--help"}, "Write the addresses of LIST to standard output"},
  };
  // The version printed is the one the window title shows.
  EXPECT_TRUE(std::string(kTitleString).ends_with(std::string(" ") + kVersionText));
  const auto before = Snapshot(start_.path());
  for (const auto& c : cases) {
    const CliResult r = RunVelnorCli(c.args);
    SCOPED_TRACE(testing::PrintToString(c.args));
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out.substr(0, c.out_begins.size()), c.out_begins);
    EXPECT_EQ(r.err, "");
  }
  EXPECT_EQ(Snapshot(start_.path()), before);
}

TEST(ClosestName, OnlyNearNamesAreSuggested) {
  const std::vector<std::string> commands = {"scan", "mailing", "merge", "delete", "rename", "lists", "export"};
  EXPECT_EQ(cli::ClosestName("scna", commands), "scan");
  EXPECT_EQ(cli::ClosestName("mailng", commands), "mailing");
  EXPECT_EQ(cli::ClosestName("list", commands), "lists");
  EXPECT_EQ(cli::ClosestName("x", commands), "");
  EXPECT_EQ(cli::ClosestName("frobnicate", commands), "");
  EXPECT_EQ(cli::ClosestName("scan", {}), "");
  // A known name unknown where it stands is never offered as its own fix.
  EXPECT_EQ(cli::ClosestName("--name", {"--nam", "--name", "--json"}), "");
}

// Without escape sequences the line is redrawn with a carriage return and
// blanks over what a longer line left, and removed the same way.
TEST(Progress, ADumbTerminalGetsNoEscapeSequences) {
  EXPECT_FALSE(TerminalTakesEscapes(nullptr));
  EXPECT_FALSE(TerminalTakesEscapes(""));
  EXPECT_FALSE(TerminalTakesEscapes("dumb"));
  EXPECT_TRUE(TerminalTakesEscapes("xterm-256color"));
  EXPECT_TRUE(TerminalTakesEscapes("linux"));

  const cli::ProgressFigures longer{12, 40, 35'200'000, 1804, 2.0};
  const cli::ProgressFigures shorter{1, 2, 0, 3, 1.0};
  const std::string a = cli::FormatProgress(longer);
  const std::string b = cli::FormatProgress(shorter);
  ASSERT_GT(a.size(), b.size());

  std::ostringstream dumb;
  cli::CProgress plain(dumb, /*enabled=*/true, /*escapes=*/false);
  plain.Draw(longer);
  plain.Draw(shorter);
  plain.Finish();
  EXPECT_EQ(dumb.str(), "\r" + a + "\r" + b + std::string(a.size() - b.size(), ' ') + "\r" +
                            std::string(a.size(), ' ') + "\r");

  std::ostringstream ansi;
  cli::CProgress escaped(ansi, /*enabled=*/true, /*escapes=*/true);
  escaped.Draw(shorter);
  escaped.Finish();
  EXPECT_EQ(ansi.str(), "\r" + b + "\033[K\r\033[K");

  std::ostringstream off;
  cli::CProgress none(off, /*enabled=*/false);
  none.Draw(longer);
  none.Finish();
  EXPECT_EQ(off.str(), "");
}

// A list written with other separators and capitals on comes out with its
// addresses as the file has them, separators and line ends gone.
TEST_F(CliConventionsTest, ExportInItsThreeFormats) {
  WriteFile(out() + "/semi", "ANNA@EXAMPLE.COM;\r\nBOB.O@SUB.EXAMPLE.ORG;\r\nA,B@X.ORG;\r\nCARA@Y.NET");
  WriteFile(out() + "/blank", "dora@example.com \r\neve@example.net");
  WriteFile(out() + "/empty", "");
  WriteFile(out() + "/high", "\xe9t@x.org");
  WriteFile(out() + "/formulas", "=a@x.org;\r\n+b@x.org;\r\n-c@x.org;\r\n@d@x.org;\r\n\te@x.org;\r\n\rf@x.org;\r\ng=h@x.org");
  const struct {
    std::string list;
    std::string format;
    std::string out;
  } cases[] = {
      {"semi", "", "ANNA@EXAMPLE.COM\nBOB.O@SUB.EXAMPLE.ORG\nA,B@X.ORG\nCARA@Y.NET\n"},
      {"semi", "lines", "ANNA@EXAMPLE.COM\nBOB.O@SUB.EXAMPLE.ORG\nA,B@X.ORG\nCARA@Y.NET\n"},
      {"semi", "csv", "address\nANNA@EXAMPLE.COM\nBOB.O@SUB.EXAMPLE.ORG\n\"A,B@X.ORG\"\nCARA@Y.NET\n"},
      {"semi", "json", "[\"ANNA@EXAMPLE.COM\",\"BOB.O@SUB.EXAMPLE.ORG\",\"A,B@X.ORG\",\"CARA@Y.NET\"]\n"},
      {"blank", "lines", "dora@example.com\neve@example.net\n"},
      {"blank", "csv", "address\ndora@example.com\neve@example.net\n"},
      {"empty", "lines", ""},
      {"empty", "csv", "address\n"},
      {"empty", "json", "[]\n"},
      // A byte that is no UTF-8 is kept as it is, and replaced in JSON
      // (past ASCII, JSON writes \uXXXX).
      {"high", "lines", "\xe9t@x.org\n"},
      {"high", "json", "[\"\\ufffdt@x.org\"]\n"},
      // A spreadsheet would run these as formulas: in CSV alone they get a
      // leading "'".
      {"formulas", "csv", "address\n'=a@x.org\n'+b@x.org\n'-c@x.org\n'@d@x.org\n'\te@x.org\n\"'\rf@x.org\"\ng=h@x.org\n"},
      {"formulas", "lines", "=a@x.org\n+b@x.org\n-c@x.org\n@d@x.org\n\te@x.org\n\rf@x.org\ng=h@x.org\n"},
      {"formulas", "json", "[\"=a@x.org\",\"+b@x.org\",\"-c@x.org\",\"@d@x.org\",\"\\te@x.org\",\"\\rf@x.org\",\"g=h@x.org\"]\n"},
  };
  const auto before = Snapshot(out());
  for (const auto& c : cases) {
    std::vector<std::string> args = {"export", c.list};
    if (!c.format.empty()) args.insert(args.end(), {"--format", c.format});
    const CliResult r = RunVelnorCli(args);
    SCOPED_TRACE(testing::PrintToString(args));
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, c.out);
    EXPECT_EQ(r.err, "");
  }
  EXPECT_EQ(Snapshot(out()), before);

  const CliResult missing = RunVelnorCli({"export", "nope"});
  EXPECT_EQ(missing.status, 1);
  EXPECT_EQ(missing.out, "");
  EXPECT_EQ(missing.err, "Error: There is no list \"nope\" in " + out() + "\n");

#ifndef _WIN32  // no FIFOs there
  // A FIFO in the output folder is refused, not read forever.
  ASSERT_EQ(::mkfifo((out() + "/fifo").c_str(), 0600), 0);
  const CliResult fifo = RunVelnorCli({"export", "fifo"});
  EXPECT_EQ(fifo.status, 1);
  EXPECT_EQ(fifo.out, "");
  EXPECT_NE(fifo.err.find("fifo"), std::string::npos) << fifo.err;
#endif
}

// A stream that takes nothing, as standard output on a full disk.
class CFullBuffer final : public std::streambuf {
 protected:
  int_type overflow(int_type) override { return traits_type::eof(); }
  std::streamsize xsputn(const char*, std::streamsize) override { return 0; }
};

TEST_F(CliConventionsTest, OutputThatCannotBeWrittenExitsWithOne) {
  WriteFile(out() + "/a", "anna@example.com");
  for (std::vector<const char*> argv : {std::vector<const char*>{"velnor-cli", "export", "a"},
                                        {"velnor-cli", "lists"}, {"velnor-cli", "--version"},
                                        {"velnor-cli", "--help"}}) {
    SCOPED_TRACE(argv[1]);
    CFullBuffer full;
    std::ostream out(&full);
    std::ostringstream err;
    std::istringstream in;
    cli::CTerminal terminal(in, err, /*interactive=*/false, /*progress=*/false);
    EXPECT_EQ(cli::RunCli(static_cast<int>(argv.size()), argv.data(), out, err, terminal), 1);
    EXPECT_NE(err.str().find("Error: Unable to write standard output"), std::string::npos) << err.str();
  }
}

// Standard output on a disk that is full: a node made as the system's full
// device is, which takes no byte. An export of any size and format stops
// with the reason.
TEST_F(CliConventionsTest, AnExportToAFullDiskSaysWhyAndExitsWithOne) {
  std::string big;
  for (int i = 0; i < 20000; ++i) big += "person" + std::to_string(i) + "@example.org,\r\n";
  WriteFile(out() + "/big", big + "last@example.org");
  WriteFile(out() + "/small", "anna@example.com");
  const std::string full = start_ / "full";
  const int fd = ::mknod(full.c_str(), S_IFCHR | 0666, makedev(1, 7)) == 0 ? ::open(full.c_str(), O_WRONLY) : -1;
  if (fd < 0) GTEST_SKIP() << "no full device can be made and opened here";
  ::close(fd);
  for (const char* list : {"big", "small"}) {
    for (const char* format : {"lines", "csv", "json"}) {
      SCOPED_TRACE(std::string(list) + " " + format);
      const CliResult r = RunVelnorCliTo(full, {"export", list, "--format", format});
      EXPECT_EQ(r.status, 1);
      EXPECT_EQ(r.err, "Error: Unable to write standard output: No space left on device\n");
    }
  }
}

TEST_F(CliConventionsTest, JsonSummariesInPlaceOfTheStatusLines) {
  settings_.max_length = 30;
  WriteFile(start_ / "options.dat", OptionsBytes(settings_));
  const CliResult scan = RunVelnorCli({"scan", kSamples, "--name", "Demo", "--json"});
  ASSERT_EQ(scan.status, 0) << scan.err;
  EXPECT_EQ(scan.err, "");
  ASSERT_EQ(scan.out.back(), '\n');
  EXPECT_EQ(scan.out.find('\n'), scan.out.size() - 1) << "one line";
  const nlohmann::json summary = nlohmann::json::parse(scan.out);
  // One worker per file at most, and no more than the processors allow.
  EXPECT_EQ(summary, nlohmann::json({{"schema", 1},
                                     {"folder", kSamples},
                                     {"files_found", 6},
                                     {"files_processed", 6},
                                     {"files_unreadable", 0},
                                     {"unique_addresses", 24},
                                     {"list", "Demo"},
                                     {"output_folder", out()},
                                     {"files_written", {"Demo", "rejected.txt", "too_long.txt"}},
                                     {"report", nullptr},
                                     {"jobs", std::min(UsableProcessors(), 6)},
                                     {"messages", nlohmann::json::array()}}));

  // caught.txt is written when an exclude list takes something away.
  WriteFile(out() + "/ex", "kim.lee@example.com,\r\nnobody@example.com");
  const CliResult mailing = RunVelnorCli({"mailing", "Demo", "--exclude", "ex", "--json"});
  ASSERT_EQ(mailing.status, 0) << mailing.err;
  EXPECT_EQ(nlohmann::json::parse(mailing.out),
            nlohmann::json({{"schema", 1},
                            {"lists_created", 12},
                            {"addresses", 23},
                            {"excluded", 1},
                            {"output_folder", out()},
                            {"files_written", {"Promo-0.txt", "Promo-1.txt", "Promo-10.txt", "Promo-11.txt",
                                               "Promo-2.txt", "Promo-3.txt", "Promo-4.txt", "Promo-5.txt",
                                               "Promo-6.txt", "Promo-7.txt", "Promo-8.txt", "Promo-9.txt",
                                               "caught.txt"}},
                            {"messages", nlohmann::json::array()}}));
}

// The start folder is made when missing and holds the settings; paths typed
// on the line stay relative to where they were typed.
TEST_F(CliConventionsTest, StartFolderElsewhere) {
  const auto before = Snapshot(start_.path());
  if (kDefaultsNameTheDrive) {
    // Fresh settings there would make the drive root's c:\Lists: the start
    // folder is found with the settings a home folder gives, ~/Lists too.
    MakeFolder(start_ / "data/velnor");
    WriteFile(start_ / "data/velnor/options.dat", HomeDefaults(start_.path()));
  }
  const CliResult r = RunVelnorCli({"--start-folder", "data/velnor", "options", "--scan-folder", "scan",
                                    "--output-folder", "out"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");
  EXPECT_NE(r.out.find("scan-folder: " + start_ / "scan" + "\noutput-folder: " + out() + "\n"), std::string::npos)
      << r.out;
  EXPECT_TRUE(FileExists(start_ / "data/velnor/options.dat"));
  auto after = Snapshot(start_.path());
  // Start-up with fresh settings makes their output folder, ~/Lists.
  after.erase("Lists");
  after.erase("data");
  after.erase("data/velnor");
  after.erase("data/velnor/options.dat");
  EXPECT_EQ(after, before) << "nothing else is written";

  const CliResult lists = RunVelnorCli({"lists", "--start-folder=" + start_ / "data/velnor"});
  EXPECT_EQ(lists.status, 0) << lists.err;

  WriteFile(start_ / "a-file", "");
  const CliResult refused = RunVelnorCli({"--start-folder", "a-file/x", "lists"});
  EXPECT_EQ(refused.status, 1);
  EXPECT_EQ(refused.err, "Error: The start folder " + start_ / "a-file/x" + " cannot be made: " + start_ / "a-file" +
                             " is not a folder\n");
}

}  // namespace
}  // namespace velnor::test
