// SPDX-License-Identifier: MIT
// The command line on Windows names its folders and files as Windows writes
// them, with "\", whichever separator the user typed them with.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "cli/cli_runner.h"
#include "support/options_support.h"
#include "support/temp_folder.h"

namespace velnor {
namespace {

using test::CliResult;
using test::RunVelnorCli;

TEST(WindowsJoins, FoldersTypedWithSlashesAreNamedWithBackslashes) {
  test::TempFolder start;
  test::WriteFile(start / "options.dat", test::HomeDefaults(start.path()));  // not the drive root's c:\Lists
  test::MakeFolder(start / "out");
  test::MakeFolder(start / "scan");
  std::string typed = start / "out";
  std::replace(typed.begin(), typed.end(), '\\', '/');
  ASSERT_NE(typed, start / "out");
  const std::string scan_typed = typed.substr(0, typed.size() - 3) + "scan";
  ASSERT_EQ(RunVelnorCli({"options", "--output-folder", typed, "--scan-folder", scan_typed}).status, 0);

  // Both stored as full paths in the system's form.
  const CliResult shown = RunVelnorCli({"options"});
  EXPECT_EQ(shown.out.rfind("scan-folder: " + start / "scan" + "\noutput-folder: " + start / "out" + "\n", 0), 0u)
      << shown.out;
  // The folder in the messages, and its files where it is.
  EXPECT_EQ(RunVelnorCli({"mailing", "nope"}).err, "Error: There is no list \"nope\" in " + start / "out" + "\n");
  test::WriteFile(start / "out/Taken", "ann@example.de");
  ASSERT_EQ(RunVelnorCli({"mailing", "Taken"}).status, 0);
  EXPECT_TRUE(test::FileExists(start / "out/Email-Me0.txt"));
}

}  // namespace
}  // namespace velnor
