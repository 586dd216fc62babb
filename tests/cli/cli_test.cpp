// SPDX-License-Identifier: MIT
// velnor-cli end to end: the real binary in a fresh start folder, without a
// terminal.

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "cli/cli_runner.h"
#include "support/temp_folder.h"

namespace velnor::test {
namespace {

// Starts the real program for each case and checks its exit status, both output streams and the
// files it leaves behind. SetUp writes a settings file byte by byte that points at a scan and an
// output folder, so the program's own record code has no part in the starting state. Tests of
// commands that must change nothing take a Snapshot of the start folder before the runs and
// compare it afterwards. Status 2 stands for a malformed command line, and status 1 for a
// well-formed one that is refused.
class CliTest : public ::testing::Test {
 protected:
  void SetUp() override {
    MakeFolder(start_ / "scan");
    MakeFolder(start_ / "out");
    settings_.scan_folder = start_ / "scan";
    settings_.output_folder = start_ / "out";
    WriteFile(start_ / "options.dat", OptionsBytes(settings_));
  }
  std::string out() const { return start_ / "out"; }

  TempFolder start_;
  Settings settings_;
};

TEST_F(CliTest, HelpForTheProgramAndEachCommand) {
  const auto before = Snapshot(start_.path());
  for (const char* command : {"", "scan", "mailing", "merge", "delete", "rename", "lists", "options"}) {
    std::vector<std::string> args;
    // The empty entry asks for the program's own help, so no word is passed for it; an empty
    // argument would be a different command line.
    if (*command != 0) args.push_back(command);
    args.push_back("--help");
    const CliResult r = RunVelnorCli(args);
    SCOPED_TRACE(command);
    EXPECT_EQ(r.status, 0);
    EXPECT_NE(r.out.find(std::string("Usage: velnor-cli ") + command), std::string::npos) << r.out;
    EXPECT_EQ(r.err, "");
  }
  EXPECT_EQ(Snapshot(start_.path()), before);
}

TEST_F(CliTest, UsageErrorsExitWithTwoAndDoNothing) {
  // Each line breaks the grammar in its own way: no command, an unknown one, missing operands,
  // options that exclude each other, a merge of one list or without a name, or a value of the
  // wrong form.
  const std::vector<std::vector<std::string>> cases = {
      {},
      {"frobnicate"},
      {"mailing"},
      {"mailing", "A", "--overwrite", "--renumber"},
      {"merge", "--name", "M", "A"},
      {"merge", "A", "B"},
      {"rename", "A"},
      {"options", "--max-length", "ten"},
      {"options", "--separator", ";;"},
      {"options", "--capitals", "--no-capitals"},
  };
  const auto before = Snapshot(start_.path());
  for (const auto& args : cases) {
    const CliResult r = RunVelnorCli(args);
    SCOPED_TRACE(testing::PrintToString(args));
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err, "");
    EXPECT_EQ(r.out, "");
  }
  EXPECT_EQ(Snapshot(start_.path()), before);
}

TEST_F(CliTest, OptionsPrintsAHandWrittenSettingsFile) {
  const CliResult r = RunVelnorCli({"options"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.out, "scan-folder: " + start_ / "scan" + "\noutput-folder: " + out() +
                       "\nmailing-list-name: Promo-\nmax-per-list: 2\nseparator: \";\"\nmax-length: 40\n"
                       "capitals: no\n");
}

TEST_F(CliTest, OptionsSaveEditsTheirFieldsAndKeepsEveryOtherByte) {
  MakeFolder(start_ / "scan2");
  // An empty separator is a valid value here, and 80 is accepted as a length where 81 is refused
  // in the next test. The relative scan2 is expected in the record as an absolute path.
  const CliResult r = RunVelnorCli({"options", "--mailing-list-name", "News", "--separator", "", "--max-length",
                                    "80", "--max-per-list", "25", "--capitals", "--scan-folder", "scan2"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");

  // Starts from the original bytes and changes only what the command should change, so a lost
  // reserved byte or leftover filler shows up in the comparison.
  std::string expected = OptionsBytes(settings_);
  // The edited text fields are written whole: the text, then zeros.
  std::memset(expected.data() + 1000, 0, 200);
  std::memcpy(expected.data() + 1000, "News", 4);
  std::memset(expected.data() + 0, 0, 200);
  const std::string scan2 = start_ / "scan2";
  std::memcpy(expected.data(), scan2.data(), scan2.size());
  // Only this byte changes: the "xyz" in bytes 1201 to 1203 has to survive.
  expected[1200] = '\0';
  PutInt(expected, 1204, 25);
  PutInt(expected, 1208, 80);
  PutInt(expected, 1212, 1);
  const std::string written = ReadFile(start_ / "options.dat");
  // Fatal, as a record of another length would make the comparison by offsets meaningless.
  ASSERT_EQ(written.size(), 1216u);
  // The output folder is rewritten from the dialog's box: same text, zeros after it.
  std::memset(expected.data() + 200, 0, 200);
  std::memcpy(expected.data() + 200, out().data(), out().size());
  EXPECT_EQ(written, expected);
  EXPECT_NE(r.out.find("separator: \"\"\nmax-length: 80\ncapitals: yes\n"), std::string::npos) << r.out;
}

TEST_F(CliTest, OptionsRefusalsShowTheirMessageAndWriteNothing) {
  const std::string missing = start_ / "missing";
  // Covers values just outside their range, a number echoed as typed (090), and folders that do
  // not exist. With no terminal, the question about a new folder is answered no and an error
  // follows. The last case pairs a valid length with a bad folder: the valid half must not be
  // saved either.
  const struct {
    std::vector<std::string> args;
    std::string err;
  } cases[] = {
      {{"--max-length", "81"}, "Error: E-Mail addresses are RARELY 81 characters long!\n"},
      {{"--max-length", "090"}, "Error: E-Mail addresses are RARELY 090 characters long!\n"},
      {{"--max-per-list", "0"}, "Error: Max E-mail addresses in each Mailing List must be at least 1!\n"},
      {{"--output-folder", missing},
       "Folder '" + missing + "' doesn't exist!: Create new folder? no\nError: The folder " + missing +
           " does not exist: pass --create-folder to create it.\n"},
      {{"--scan-folder", "missing"}, "Error: Could not open folder to scan " + missing + "\n"},
      {{"--scan-folder", "missing", "--max-length", "20"}, "Error: Could not open folder to scan " + missing + "\n"},
  };
  const auto before = Snapshot(start_.path());
  for (const auto& c : cases) {
    std::vector<std::string> args = {"options"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const CliResult r = RunVelnorCli(args);
    SCOPED_TRACE(testing::PrintToString(args));
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, c.err);
    EXPECT_EQ(r.out, "");
    // Compared after every case, so that a stray write is reported under the arguments that caused
    // it.
    EXPECT_EQ(Snapshot(start_.path()), before);
  }
}

TEST_F(CliTest, OptionsCreatesAMissingOutputFolderOnlyWhenAsked) {
  const std::string folder = start_ / "new-out";
  const CliResult r = RunVelnorCli({"options", "--output-folder", folder, "--create-folder"});
  EXPECT_EQ(r.status, 0);
  // The question is still shown, with the answer the option gave.
  EXPECT_EQ(r.err, "Folder '" + folder + "' doesn't exist!: Create new folder? yes\n");
  EXPECT_TRUE(FileExists(folder));
  // One byte more than the path is read, to prove that a terminator replaced the '#' filler. The
  // zero is built by count because the literal "\0" would convert to an empty string.
  EXPECT_EQ(ReadFile(start_ / "options.dat").substr(200, folder.size() + 1), folder + std::string(1, '\0'));
}

TEST_F(CliTest, RefusedNamesAndUnknownListsStopBeforeAnyWork) {
  // Gives the name clash below a list to collide with.
  WriteFile(out() + "/taken", "a@example.com");
  const std::string o = out();
  // A folder that exists but does not fit the 200-byte field.
  const std::string deep = std::string(100, 'd') + "/" + std::string(100, 'e');
  MakeFolder(start_ / deep);
  // The 249-character name is one over the limit of 248. The merge names two unknown lists and
  // expects an error line for each, in the order given, so checking does not stop at the first.
  const struct {
    std::vector<std::string> args;
    std::string err;
  } cases[] = {
      {{"scan", "missing"}, "Error: Could not open folder to scan " + start_ / "missing" + "\n"},
      {{"scan", "options.dat"}, "Error: Could not open folder to scan " + start_ / "options.dat" + "\n"},
      {{"scan", deep}, "Error: Folder path is too long!\n"},
      {{"scan", "--name", "taken"}, "Error: A list named \"taken\" exists already in " + o + "\n"},
      {{"scan", "--name", ""}, "Error: A list name cannot be empty.\n"},
      {{"scan", "--name", "a/b"}, "Error: A list name cannot contain \"/\" or a control character, or be \".\" or \"..\": a/b\n"},
      {{"scan", "--name", ".."}, "Error: A list name cannot contain \"/\" or a control character, or be \".\" or \"..\": ..\n"},
      {{"scan", "--name", std::string(249, 'n')},
       "Error: A list name has at most 248 characters: " + std::string(249, 'n') + "\n"},
      {{"mailing", "nope"}, "Error: There is no list \"nope\" in " + o + "\n"},
      {{"rename", "nope", "other"}, "Error: There is no list \"nope\" in " + o + "\n"},
      {{"delete", "--yes", "nope"}, "Error: There is no list \"nope\" in " + o + "\n"},
      {{"merge", "--name", "m", "nope", "gone"},
       "Error: There is no list \"nope\" in " + o + "\nError: There is no list \"gone\" in " + o + "\n"},
  };
  // Taken after the extra list and folders are made, so they belong to the state that must stay
  // unchanged.
  const auto before = Snapshot(start_.path());
  for (const auto& c : cases) {
    const CliResult r = RunVelnorCli(c.args);
    SCOPED_TRACE(testing::PrintToString(c.args));
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, c.err);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(Snapshot(start_.path()), before);
  }
}

}  // namespace
}  // namespace velnor::test
