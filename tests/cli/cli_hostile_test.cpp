// velnor-cli against careless users and a hostile environment: names that
// would lead out of the output folder or onto the program's own files, paths
// that do not fit, and two runs at once.

#include <fcntl.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include "cli/cli_runner.h"
#include "support/temp_folder.h"

namespace velnor::test {
namespace {

const std::string kSamples = std::string(VELNOR_SOURCE_DIR) + "/samples";

// The list a scan of samples/ saves, in the order of the file.
constexpr const char* kFirstOfDemo = "agent@writers.example,\r\n";
constexpr const char* kLastOfDemo = "wei.chen@research.example.edu";

std::string OptionsFor(const std::string& scan, const std::string& out) {
  Settings settings;
  settings.scan_folder = scan;
  settings.output_folder = out;
  settings.mailing_list_name = "Email-Me";
  settings.separator = ',';
  settings.max_per_list = 300;
  settings.max_length = 30;
  return OptionsBytes(settings);
}

class CliHostileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    MakeFolder(out());
    WriteFile(start_ / "options.dat", OptionsFor(kSamples, out()));
  }
  std::string out() const { return start_ / "out"; }
  TempFolder start_;
};

// Names the program keeps for itself, and names that lead elsewhere, are
// refused before any work, wherever a name is given.
TEST_F(CliHostileTest, ReservedAndHostileNamesAreRefusedBeforeWork) {
  WriteFile(out() + "/a", "one@example.com");
  WriteFile(out() + "/b", "two@example.com");
  const std::vector<std::string> names = {"rejected.txt", "too_shrt.txt", "too_long.txt", "caught.txt",
                                          "../escaped",   "sub/inner",    "bell\a",       std::string("esc\x1b[31m")};
  for (const std::string& name : names) {
    const std::vector<std::vector<std::string>> commands = {
        {"scan", "--name", name}, {"merge", "--name", name, "a", "b"}, {"rename", "a", name}};
    for (const auto& args : commands) {
      const auto before = Snapshot(start_.path());
      const CliResult r = RunVelnorCli(args);
      EXPECT_EQ(r.status, 1) << args[0] << " " << name;
      EXPECT_EQ(r.err.find('\x1b'), std::string::npos) << "raw escape on the terminal: " << r.err;
      EXPECT_EQ(r.err.find('\a'), std::string::npos) << r.err;
      EXPECT_EQ(Snapshot(start_.path()), before) << args[0] << " " << name << ": " << r.err;
    }
  }
  // The start folder's own files are lists like any other elsewhere...
  for (const char* name : {"named", "default.dat", "options.dat"})
    EXPECT_EQ(RunVelnorCli({"merge", "--name", name, "a", "b"}).status, 0) << name;
  // ...but not when the output folder is the start folder.
  WriteFile(start_ / "options.dat", OptionsFor(kSamples, start_.path()));
  WriteFile(start_ / "a", "one@example.com");
  WriteFile(start_ / "b", "two@example.com");
  for (const char* name : {"named", "default.dat"}) {
    const CliResult r = RunVelnorCli({"merge", "--name", name, "a", "b"});
    EXPECT_EQ(r.status, 1) << name;
    EXPECT_EQ(r.err, "Error: A list named \"" + std::string(name) + "\" exists already in " + start_.path() + "\n");
    EXPECT_FALSE(FileExists(start_ / name));
  }
}

TEST_F(CliHostileTest, MailingListNamesThatLeadOutOfTheFolderOrDoNotFitAreRefused) {
  const auto before = Snapshot(start_.path());
  for (const std::string& name : {std::string("../escaped"), std::string("sub/inner"), std::string(".."),
                                  std::string("tab\there"), std::string(300, 'n')}) {
    const CliResult r = RunVelnorCli({"options", "--mailing-list-name", name});
    EXPECT_EQ(r.status, 1) << name;
    EXPECT_EQ(r.err.rfind("Error: Name for Mailing Lists ", 0), 0u) << r.err;
    EXPECT_EQ(Snapshot(start_.path()), before) << name;
  }
  EXPECT_EQ(RunVelnorCli({"options", "--mailing-list-name", std::string(198, 'n')}).status, 0);
}

TEST_F(CliHostileTest, AFolderPathThatDoesNotFitIsRefusedAndNothingIsCreated) {
  const std::string longer = start_ / std::string(216 - start_.path().size() - 1, 'f');
  ASSERT_EQ(longer.size(), 216u);
  const auto before = Snapshot(start_.path());
  const CliResult r = RunVelnorCli({"options", "--output-folder", longer, "--create-folder"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "Error: Folder path is too long!\n");
  EXPECT_EQ(Snapshot(start_.path()), before);
}

TEST(CliHostileStart, ADefaultOutputFolderThatDoesNotFitIsReportedNotCreated) {
  TempFolder start;
  const std::string home = start / std::string(200, 'h');
  MakeFolder(home);
  const std::string old_home = std::getenv("HOME");
  ::setenv("HOME", home.c_str(), 1);
  const CliResult r = RunVelnorCli({"lists"});
  ::setenv("HOME", old_home.c_str(), 1);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "Error: Folder path is too long: " + home + "\n");
  EXPECT_EQ(ListFolder(start.path()), std::vector<std::string>{std::string(200, 'h')});
  EXPECT_EQ(ListFolder(home), std::vector<std::string>{});
}

// Holds the start folder as another run would.
class FolderHolder {
 public:
  explicit FolderHolder(const std::string& folder) : fd_(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {
    EXPECT_EQ(::flock(fd_, LOCK_EX | LOCK_NB), 0);
  }
  ~FolderHolder() { Release(); }
  void Release() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
  }

 private:
  int fd_;
};

TEST_F(CliHostileTest, ASecondRunInTheSameFolderIsRefusedOrWaits) {
  FolderHolder other(start_.path());
  const auto before = Snapshot(start_.path());
  const CliResult r = RunVelnorCli({"scan", "--name", "Demo"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "Error: Another Velnor E-Mail Extractor is working in this folder.\n");
  EXPECT_EQ(Snapshot(start_.path()), before);

  auto waiting = std::async(std::launch::async, [] { return RunVelnorCli({"--wait", "scan", "--name", "Demo"}); });
  EXPECT_EQ(waiting.wait_for(std::chrono::milliseconds(300)), std::future_status::timeout);
  other.Release();
  const CliResult waited = waiting.get();
  EXPECT_EQ(waited.status, 0) << waited.err;
  EXPECT_TRUE(FileExists(out() + "/Demo"));
}

// Two scans under one name at the same moment: exactly one saves it, and the
// list holds one whole run's addresses.
void ExpectOneWholeSuccess(const std::vector<std::string>& starts, const std::string& list) {
  for (int round = 0; round < 5; ++round) {
    std::remove(list.c_str());
    std::vector<std::future<CliResult>> runs;
    for (const std::string& start : starts) {
      runs.push_back(std::async(std::launch::async, [start] {
        // Each run in its own start folder, as a user would start it there.
        const std::string here = start;
        return RunVelnorCliIn(here, {"scan", "--name", "SAME"});
      }));
    }
    // A run that could not have the name may fail or save under another
    // name; only one may say it saved this one.
    int saved_same = 0;
    for (auto& run : runs) {
      const CliResult r = run.get();
      if (r.status == 0 && r.out.find("New list name: SAME\n") != std::string::npos) ++saved_same;
    }
    EXPECT_EQ(saved_same, 1) << "round " << round;
    const std::string text = ReadFile(list);
    EXPECT_EQ(text.rfind(kFirstOfDemo, 0), 0u) << text;
    EXPECT_EQ(text.size() - text.rfind(kLastOfDemo), std::string(kLastOfDemo).size()) << text;
  }
}

TEST_F(CliHostileTest, TwoRunsInOneStartFolderNeverBothSucceed) {
  ExpectOneWholeSuccess({start_.path(), start_.path()}, out() + "/SAME");
}

TEST_F(CliHostileTest, TwoRunsFromTwoStartFoldersIntoOneOutputFolderNeverBothSucceed) {
  TempFolder second;
  WriteFile(second / "options.dat", OptionsFor(kSamples, out()));
  ExpectOneWholeSuccess({start_.path(), second.path()}, out() + "/SAME");
}

TEST_F(CliHostileTest, AnErrorWritingStandardOutputFails) {
  WriteFile(out() + "/a", "one@example.com");
  const CliResult r = RunVelnorCliTo("/dev/full", {"lists"});
  EXPECT_EQ(r.status, 1) << r.err;
  EXPECT_NE(r.err.find("standard output"), std::string::npos) << r.err;
}

}  // namespace
}  // namespace velnor::test
