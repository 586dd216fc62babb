// SPDX-License-Identifier: MIT
// velnor-cli against careless users and a hostile environment: names that
// would lead out of the output folder or onto the program's own files, paths
// that do not fit, and two runs at once.

#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <cstdio>
#include <future>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "cli/cli_app.h"
#include "cli/cli_runner.h"
#include "cli/terminal.h"
#include "support/faulty_file_system.h"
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

// A write that fails is told with its file and its reason, and nothing that
// was not written is named as saved.
TEST_F(CliHostileTest, AFailedSaveNamesTheFileAndTheReasonAndNothingAsSaved) {
  FaultyFileSystem fs;
  fs.fail = [](const std::string& op, const std::string&) { return op == "AtomicWrite"; };
  std::istringstream in;
  std::ostringstream printed;
  std::ostringstream err;
  cli::CTerminal terminal(in, err, /*interactive=*/false, /*progress=*/false);
  const char* argv[] = {"velnor-cli", "scan", "--name", "Lost"};
  EXPECT_EQ(cli::RunCli(4, argv, printed, err, terminal, fs, start_.path()), 1);
  EXPECT_NE(err.str().find("Error: Unable to create sorted file! " + out() + "/Lost: "), std::string::npos) << err.str();
  EXPECT_EQ(printed.str().find("Lost"), std::string::npos) << printed.str();
  EXPECT_NE(printed.str().find("Unique Addresses: 24\n"), std::string::npos) << printed.str();
  EXPECT_FALSE(FileExists(out() + "/Lost"));
}

TEST_F(CliHostileTest, AMailingListFileThatFailsIsNotCountedAsCreated) {
  Settings settings;
  settings.scan_folder = kSamples;
  settings.output_folder = out();
  settings.mailing_list_name = "Email-Me";
  settings.max_per_list = 1;
  WriteFile(start_ / "options.dat", OptionsBytes(settings));
  WriteFile(out() + "/source", "one@example.com,\r\ntwo@example.com");
  FaultyFileSystem fs;
  fs.fail = [this](const std::string& op, const std::string& path) {
    return op == "AtomicWrite" && path == out() + "/Email-Me1.txt";
  };
  std::istringstream in;
  std::ostringstream printed;
  std::ostringstream err;
  cli::CTerminal terminal(in, err, /*interactive=*/false, /*progress=*/false);
  const char* argv[] = {"velnor-cli", "mailing", "source"};
  EXPECT_EQ(cli::RunCli(3, argv, printed, err, terminal, fs, start_.path()), 1);
  EXPECT_NE(err.str().find("Unable to create file " + out() + "/Email-Me1.txt"), std::string::npos) << err.str();
  EXPECT_EQ(printed.str().rfind("1 of 2 lists created\n", 0), 0u) << printed.str();
  EXPECT_TRUE(FileExists(out() + "/Email-Me0.txt"));
  EXPECT_FALSE(FileExists(out() + "/Email-Me1.txt"));
}

// Things at a path that are no regular file.
enum class Special { kFifo, kDevZero, kSocket, kFolder, kDanglingLink };
const Special kSpecials[] = {Special::kFifo, Special::kDevZero, Special::kSocket, Special::kFolder,
                             Special::kDanglingLink};
const char* Name(Special s) {
  switch (s) {
    case Special::kFifo: return "FIFO";
    case Special::kDevZero: return "link to /dev/zero";
    case Special::kSocket: return "socket";
    case Special::kFolder: return "folder";
    case Special::kDanglingLink: return "dangling link";
  }
  return "";
}

void Make(Special s, const std::string& path) {
  switch (s) {
    case Special::kFifo: ASSERT_EQ(::mkfifo(path.c_str(), 0666), 0); break;
    case Special::kDevZero: ASSERT_EQ(::symlink("/dev/zero", path.c_str()), 0); break;
    case Special::kSocket: {
      const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
      sockaddr_un address{};
      address.sun_family = AF_UNIX;
      ASSERT_LT(path.size(), sizeof(address.sun_path));
      std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
      ASSERT_EQ(::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)), 0);
      ::close(fd);
      break;
    }
    case Special::kFolder: MakeFolder(path); break;
    case Special::kDanglingLink: ASSERT_EQ(::symlink("nowhere-at-all", path.c_str()), 0); break;
  }
}

// What stands at path, to see that it was not replaced.
std::string KindAt(const std::string& path) {
  struct stat st {};
  if (::lstat(path.c_str(), &st) != 0) return "nothing";
  if (S_ISLNK(st.st_mode)) return "link";
  if (S_ISFIFO(st.st_mode)) return "fifo";
  if (S_ISSOCK(st.st_mode)) return "socket";
  if (S_ISDIR(st.st_mode)) return "folder";
  return "file";
}

// Runs the program with a bound: a run that hangs fails the test instead of
// holding it.
CliResult RunBounded(const std::string& folder, const std::vector<std::string>& args) {
  auto run = std::async(std::launch::async, [folder, args] { return RunVelnorCliIn(folder, args); });
  if (run.wait_for(std::chrono::seconds(30)) != std::future_status::ready) {
    ADD_FAILURE() << "hangs: " << args[0];
    std::abort();  // the child would keep the test's pipes open for ever
  }
  return run.get();
}

// Every special thing, wherever the program reads a file, is a file that
// cannot be opened: the work finishes, says so, and replaces nothing.
TEST_F(CliHostileTest, SpecialFilesWhereverInputIsReadAreFilesThatCannotBeOpened) {
  for (const Special special : kSpecials) {
    SCOPED_TRACE(Name(special));
    TempFolder start;
    const std::string in = start / "in";
    const std::string lists = start / "lists";
    MakeFolder(in);
    MakeFolder(lists);
    WriteFile(in + "/mail.txt", "write to someone@example.com today");
    WriteFile(lists + "/a", "one@example.com,\r\ntwo@example.com");
    WriteFile(lists + "/b", "three@example.com");
    WriteFile(start / "options.dat", OptionsFor(in, lists));

    // In the folder to scan: skipped with its message, the rest is saved.
    Make(special, in + "/odd.txt");
    CliResult r = RunBounded(start.path(), {"scan", "--name", "Scanned"});
    if (special != Special::kFolder) {
      EXPECT_NE(r.err.find("Could not open input file odd.txt"), std::string::npos) << r.err;
    }
    EXPECT_EQ(ReadFile(lists + "/Scanned"), "someone@example.com") << r.err;
    EXPECT_EQ(ListFolder(lists), (std::vector<std::string>{"Scanned", "a", "b"}));

    // As a list to merge: the others are merged. As an exclude list: the
    // build stops, since the mailing list would reach whom it holds.
    Make(special, lists + "/odd");
    r = RunBounded(start.path(), {"merge", "--name", "Merged", "a", "odd"});
    if (special != Special::kFolder) {
      EXPECT_NE(r.err.find("Unable to open " + lists + "/odd"), std::string::npos) << r.err;
      EXPECT_EQ(ReadFile(lists + "/Merged"), "one@example.com,\r\ntwo@example.com") << r.err;
      r = RunBounded(start.path(), {"mailing", "a", "--exclude", "odd"});
      EXPECT_EQ(r.status, 1);
      EXPECT_NE(r.err.find("Unable to open " + lists + "/odd"), std::string::npos) << r.err;
      EXPECT_FALSE(FileExists(lists + "/Email-Me0.txt")) << r.err;
    }
    const std::string kind = KindAt(lists + "/odd");

    // As options.dat: told once, the defaults in memory, and no save replaces it.
    std::remove((start / "options.dat").c_str());
    Make(special, start / "options.dat");
    const std::string options_kind = KindAt(start / "options.dat");
    r = RunBounded(start.path(), {"lists"});
    EXPECT_NE(r.err.find("Unable to open " + start / "options.dat"), std::string::npos) << r.err;
    r = RunBounded(start.path(), {"options", "--max-length", "40"});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("Could not write file! " + start / "options.dat" + ": it is not a regular file"),
              std::string::npos)
        << r.err;
    EXPECT_EQ(KindAt(start / "options.dat"), options_kind);
    EXPECT_EQ(KindAt(lists + "/odd"), kind);
  }
}

// The hand-off files of the start folder as any of those things: the save
// and the rename still get their names. Only a folder cannot be deleted at
// start-up, and that error stops the run before it writes anything.
TEST_F(CliHostileTest, SpecialHandOffFilesStopNoSaveAndNoRename) {
  for (const Special special : kSpecials) {
    SCOPED_TRACE(Name(special));
    TempFolder start;
    const std::string lists = start / "lists";
    MakeFolder(lists);
    WriteFile(start / "options.dat", OptionsFor(kSamples, lists));
    Make(special, start / "named");
    Make(special, start / "default.dat");
    const CliResult scan = RunBounded(start.path(), {"scan", "--name", "Scanned"});
    if (special == Special::kFolder) {
      EXPECT_EQ(scan.status, 1);
      EXPECT_NE(scan.err.find("Error: Unable to delete " + start / "named"), std::string::npos) << scan.err;
      EXPECT_EQ(ListFolder(lists), std::vector<std::string>{});
      continue;
    }
    EXPECT_EQ(ReadFile(lists + "/Scanned").rfind(kFirstOfDemo, 0), 0u);
    RunBounded(start.path(), {"rename", "Scanned", "Renamed"});
    EXPECT_TRUE(FileExists(lists + "/Renamed"));
    EXPECT_FALSE(FileExists(lists + "/Scanned"));
  }
}

// A link in the output folder where the program appends its reports is not
// followed: the file it names elsewhere keeps its bytes.
TEST_F(CliHostileTest, ReportFilesThatAreLinksAreNotFollowed) {
  TempFolder elsewhere;
  const std::string target = elsewhere / "precious";
  WriteFile(target, "keep me");
  const std::string in = start_ / "in";
  MakeFolder(in);
  WriteFile(in + "/mail.txt", "x@" + std::string(60, 'a') + ".com and ok@example.com");
  WriteFile(start_ / "options.dat", OptionsFor(in, out()));
  for (const char* name : {"too_long.txt", "rejected.txt", "too_shrt.txt"})
    ASSERT_EQ(::symlink(target.c_str(), (out() + "/" + name).c_str()), 0);
  const CliResult r = RunVelnorCliIn(start_.path(), {"scan", "--name", "L"});
  EXPECT_EQ(ReadFile(target), "keep me") << r.err;
  EXPECT_EQ(ReadFile(out() + "/L"), "ok@example.com");
}

// A symbolic link as options.dat is written through: the link stays, its
// target gets the new record and keeps its mode.
TEST_F(CliHostileTest, ALinkedOptionsFileIsWrittenThrough) {
  TempFolder elsewhere;
  const std::string target = elsewhere / "settings.dat";
  WriteFile(target, OptionsFor(kSamples, out()));
  ::chmod(target.c_str(), 0640);
  std::remove((start_ / "options.dat").c_str());
  ASSERT_EQ(::symlink(target.c_str(), (start_ / "options.dat").c_str()), 0);
  const CliResult r = RunVelnorCliIn(start_.path(), {"options", "--max-length", "41"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(KindAt(start_ / "options.dat"), "link");
  EXPECT_NE(r.out.find("max-length: 41\n"), std::string::npos) << r.out;
  struct stat st {};
  ASSERT_EQ(::stat(target.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0640u);
  EXPECT_EQ(ReadFile(target).size(), 1216u);
  EXPECT_EQ(ListFolder(elsewhere.path()), std::vector<std::string>{"settings.dat"});
}

}  // namespace
}  // namespace velnor::test
