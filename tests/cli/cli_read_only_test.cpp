// SPDX-License-Identifier: MIT
// Commands that only read leave the folders as they found them: no
// options.dat, no output folder, no start folder, the hand-off files and the
// leftovers of another run where they were. Commands that work start as the
// desktop does. VELNOR_START_FOLDER names the start folder when no option
// does.

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "cli/cli_runner.h"
#include "support/temp_folder.h"

namespace velnor::test {
namespace {

// Every command that only reads, also those that end in a usage error.
const std::vector<std::vector<std::string>> kReadOnly = {
    {"lists"},
    {"lists", "--json"},
    {"export", "nope"},
    {"export", "nope", "--format", "json"},
    {"stats", "nope"},
    {"stats", "nope", "--json"},
    {"options"},
    {"options", "--json"},
    {"options", "--create-folder"},  // nothing to change, nothing to create
    {"--help"},
    {"help", "scan"},
    {"scan", "--help"},
    {"--version"},
    {"scna"},
    {"lists", "extra"},
    {"scan", "--jobs", "0"},
    {"options", "--max-per-list", "many", "--json"},
    {"--start-folder", "not/yet", "lists"},
    {"--start-folder", "not/yet", "options", "--json"},
};

std::string Words(const std::vector<std::string>& args) {
  std::string words;
  for (const std::string& word : args) words += (words.empty() ? "" : " ") + word;
  return words;
}

TEST(CliReadOnly, EachReadOnlyCommandLeavesAnEmptyFolderEmpty) {
  for (const std::vector<std::string>& args : kReadOnly) {
    SCOPED_TRACE(Words(args));
    TempFolder start;  // the current and the home folder
    const CliResult r = RunVelnorCli(args);
    EXPECT_GE(r.status, 0);
    EXPECT_LE(r.status, 2);
    EXPECT_EQ(Snapshot(start.path()), (std::map<std::string, std::string>{}));
  }
}

// Stale hand-off files, an old temporary of a killed save and settings that
// name a missing output folder: a read-only run touches none of them; a run
// that works deletes the hand-off files and makes the folder.
TEST(CliReadOnly, ReadOnlyCommandsLeaveTheStartFolderAsItIs) {
  TempFolder start;
  Settings settings;
  settings.scan_folder = start.path();
  settings.output_folder = start / "missing";
  WriteFile(start / "options.dat", OptionsBytes(settings));
  WriteFile(start / "named", std::string("old") + std::string(247, '\0'));
  WriteFile(start / "default.dat", std::string("old") + std::string(247, '\0'));
  const std::map<std::string, std::string> before = Snapshot(start.path());
  for (const std::vector<std::string>& args : kReadOnly) {
    SCOPED_TRACE(Words(args));
    RunVelnorCli(args);
    EXPECT_EQ(Snapshot(start.path()), before);
  }

  const CliResult works = RunVelnorCli({"options", "--max-per-list", "2"});
  EXPECT_EQ(works.status, 0) << works.err;
  const std::map<std::string, std::string> after = Snapshot(start.path());
  EXPECT_EQ(after.count("named"), 0U);
  EXPECT_EQ(after.count("default.dat"), 0U);
  EXPECT_EQ(after.count("missing"), 1U);
}

// Settings that exist are read as ever: the lists of their output folder.
TEST(CliReadOnly, ReadOnlyCommandsReadTheSettingsThatExist) {
  TempFolder start;
  Settings settings;
  settings.scan_folder = start.path();
  settings.output_folder = start / "out";
  WriteFile(start / "options.dat", OptionsBytes(settings));
  MakeFolder(start / "out");
  WriteFile(start / "out/Friends", "ann@example.de");
  EXPECT_EQ(RunVelnorCli({"lists"}).out, "Friends\n");
  EXPECT_EQ(RunVelnorCli({"export", "Friends"}).out, "ann@example.de\n");
}

TEST(CliReadOnly, CommandsThatWorkStillMakeTheDefaultSettings) {
  const std::vector<std::vector<std::string>> working = {
      {"options", "--max-per-list", "300"},
      {"scan", "--name", "L"},
      // Failing after start-up still started as the desktop does.
      {"delete", "--yes", "nope"},
  };
  for (const std::vector<std::string>& args : working) {
    SCOPED_TRACE(Words(args));
    TempFolder start;
    RunVelnorCli(args);
    EXPECT_TRUE(FileExists(start / "options.dat"));
    EXPECT_TRUE(FileExists(start / "Lists"));
  }
}

TEST(CliReadOnly, TheEnvironmentNamesTheStartFolderWhenNoOptionDoes) {
  TempFolder start;
  MakeFolder(start / "scan");
  const std::string env = "VELNOR_START_FOLDER=data/velnor";

  // A command that only reads makes no start folder.
  CliResult r = RunVelnorCliWith(start.path(), {env}, {"lists"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_FALSE(FileExists(start / "data"));

  // Relative to the folder typed in; so are the paths typed.
  r = RunVelnorCliWith(start.path(), {env}, {"options", "--scan-folder", "scan", "--json"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(FileExists(start / "data/velnor/options.dat"));
  EXPECT_FALSE(FileExists(start / "options.dat"));
  EXPECT_NE(r.out.find("\"settings_file\":\"" + start / "data/velnor/options.dat" + "\""), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("\"scan_folder\":\"" + start / "scan" + "\""), std::string::npos) << r.out;

  // The option comes first.
  r = RunVelnorCliWith(start.path(), {env}, {"--start-folder", "other", "options", "--max-per-list", "9"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(FileExists(start / "other/options.dat"));

  // Set but empty: the current folder.
  r = RunVelnorCliWith(start.path(), {"VELNOR_START_FOLDER="}, {"options", "--max-per-list", "9"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(FileExists(start / "options.dat"));

  // A path that cannot be a folder is refused as the option's is.
  WriteFile(start / "a-file", "");
  r = RunVelnorCliWith(start.path(), {"VELNOR_START_FOLDER=a-file/x"}, {"lists"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "Error: The start folder " + start / "a-file/x" + " cannot be made: " + start / "a-file" +
                       " is not a folder\n");
}

}  // namespace
}  // namespace velnor::test
