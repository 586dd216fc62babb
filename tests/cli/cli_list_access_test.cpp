// SPDX-License-Identifier: MIT
// Lists are only read where they are read: one that may be read but not
// written (mode 0444) is a list like any other. An exclude list that cannot
// be opened or read stops the mailing-list build, with its reason.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "cli/cli_runner.h"
#include "support/memory_file_system.h"
#include "support/posix_calls.h"
#include "support/temp_folder.h"

namespace velnor::test {
namespace {

constexpr const char* kChosen = "a@host.org,\r\nb@host.org,\r\nc@host.org";
constexpr const char* kExclude = "B@host.org";
constexpr const char* kEarlier = "EARLIER@HOST.ORG,\r\n";

std::string OptionsFor(const std::string& folder) {
  Settings settings;
  settings.scan_folder = folder;
  settings.output_folder = folder + "/out";
  settings.mailing_list_name = "Email-Me";
  settings.separator = ',';
  settings.max_per_list = 300;
  return OptionsBytes(settings);
}

// A start folder with the lists chosen, ex and caught.txt, all nobody's.
class CliListAccessTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!BoundRunsCanStart()) GTEST_SKIP() << "nobody cannot start " << VELNOR_CLI_PATH << " where the build lies";
    MakeFolder(out());
    WriteFile(start_ / "options.dat", OptionsFor(start_.path()));
    WriteFile(out() + "/chosen", kChosen);
    WriteFile(out() + "/ex", kExclude);
    WriteFile(out() + "/caught.txt", kEarlier);
    GiveToNobody(start_.path());
  }
  std::string out() const { return start_ / "out"; }
  void Mode(const std::string& name, mode_t mode) { ASSERT_EQ(::chmod((out() + "/" + name).c_str(), mode), 0); }
  CliResult Cli(const std::vector<std::string>& args) { return RunVelnorCliBound(start_.path(), args); }

  TempFolder start_;
};

TEST_F(CliListAccessTest, AListThatMayOnlyBeReadIsReadByEveryReader) {
  Mode("chosen", 0444);
  Mode("ex", 0444);
  const struct {
    std::vector<std::string> args;
    std::string out;
  } cases[] = {
      {{"mailing", "chosen", "--exclude", "ex"},
       "1 list created: (Email-Me0.txt)\nE-mail Addresses: 2\nAddresses excluded: 1\n"},
      {{"export", "chosen"}, "a@host.org\nb@host.org\nc@host.org\n"},
      {{"merge", "--name", "M", "chosen", "ex"}, "Total E-mail addresses: 3\nMerged to new list: M\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args[0]);
    const CliResult r = Cli(c.args);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.out, c.out);
  }
  EXPECT_EQ(ReadFile(out() + "/Email-Me0.txt"), "a@host.org,\r\nc@host.org");
  EXPECT_EQ(ReadFile(out() + "/caught.txt"), std::string(kEarlier) + "B@HOST.ORG,\r\n");
  EXPECT_EQ(ReadFile(out() + "/M"), "a@host.org,\r\nb@host.org,\r\nc@host.org");
}

TEST_F(CliListAccessTest, AnExcludeListThatCannotBeOpenedStopsTheBuild) {
  VELNOR_SKIP_ON_WINDOWS("a file no one may read is made with access lists there, not modes");
  Mode("ex", 0);
  const auto before = Snapshot(out());
  const std::string told = "Unable to open " + out() + "/ex: Permission denied";

  const CliResult text = Cli({"mailing", "chosen", "--exclude", "ex"});
  EXPECT_EQ(text.status, 1);
  EXPECT_EQ(text.err, "Error: " + told + "\n");
  EXPECT_EQ(text.out, "");  // no result lines, and no "Addresses excluded: 0"
  EXPECT_EQ(Snapshot(out()), before);

  const CliResult json = Cli({"mailing", "chosen", "--exclude", "ex", "--json"});
  EXPECT_EQ(json.status, 1);
  const nlohmann::json summary = nlohmann::json::parse(json.out);
  EXPECT_EQ(summary["lists_created"], 0);
  EXPECT_EQ(summary["files_written"], nlohmann::json::array());
  EXPECT_EQ(summary["messages"], nlohmann::json::parse(R"([{"caption": "Error", "text": ")" + told + R"("}])"));
  EXPECT_EQ(Snapshot(out()), before);
}

// A read that fails in the middle of an exclude list counts the same, and
// so does one of the chosen list.
TEST(CliListReadErrorsTest, AListWhoseReadFailsPartWayStopsTheBuild) {
  for (const char* struck : {"/w/out/ex", "/w/out/chosen"}) {
    SCOPED_TRACE(struck);
    MemoryFileSystem fs;
    fs.AddFile("/w/options.dat", OptionsFor("/w"));
    fs.AddFile("/w/out/chosen", kChosen);
    fs.AddFile("/w/out/ex", std::string(kExclude) + ",\r\nx@host.org");
    fs.AddFile("/w/out/caught.txt", kEarlier);
    fs.Fail(FsOp::kReadLine, struck, 12);  // the first line gets through
    const std::vector<std::string> before = fs.Files();
    const CliResult r = RunCliOn(fs, "/w", {"mailing", "chosen", "--exclude", "ex"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "Error: Unable to read " + test::SystemPath(struck) + ": Input/output error\n");
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(fs.Files(), before);
    EXPECT_EQ(fs.FileBytes("/w/out/caught.txt"), kEarlier);
  }
}

}  // namespace
}  // namespace velnor::test
