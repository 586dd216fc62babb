// SPDX-License-Identifier: MIT
// The Windows build has no decoders: a scan that asks for them says which
// ones it lacks and writes nothing, and the plain scan of the same folder
// does not miss them.

#include <gtest/gtest.h>

#include <string>

#include "cli/cli_runner.h"
#include "support/options_support.h"
#include "support/temp_folder.h"

namespace velnor {
namespace {

TEST(WindowsDecoders, AScanThatDecodesSaysWhichDecodersThisBuildLacks) {
  test::TempFolder temp;
  test::WriteFile(temp / "options.dat", test::HomeDefaults(temp.path()));  // not the drive root's c:\Lists
  test::WriteFile(temp / "mail.txt", "ann@example.de\n");
  const test::CliResult deep = test::RunVelnorCli({"scan", ".", "--decode", "--name", "deep"});
  EXPECT_EQ(deep.status, 1) << deep.out << deep.err;
  EXPECT_NE(deep.err.find("Could not load the decoders of documents and mail: "), std::string::npos) << deep.err;
  EXPECT_NE(deep.err.find("velnor-decoders.dll: this Windows build has no decoders of archives, compressed files, "
                          "PDF, mail, office documents or UTF-16 text"),
            std::string::npos)
      << deep.err;
  EXPECT_FALSE(test::FileExists(temp / "Lists/deep"));

  // The walk of every sub-folder needs no decoder.
  const test::CliResult plain = test::RunVelnorCli({"scan", ".", "--recursive", "--name", "plain"});
  EXPECT_EQ(plain.status, 0) << plain.out << plain.err;
  EXPECT_EQ(test::ReadFile(temp / "Lists/plain"), "ann@example.de");
}

}  // namespace
}  // namespace velnor
