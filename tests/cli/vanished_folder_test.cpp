// SPDX-License-Identifier: MIT
// The folder to scan taken away in the middle of a scan, on every path a
// scan takes (the steps and the threads, plain and decoding, one folder and
// its tree), on the command line and on the desktop's frame: it is said
// once, the walk ends, and what was scanned is saved; with nothing found no
// name is asked for and no list is written. A sub-folder taken away ends
// only its own sub-tree.

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/main_frame.h"
#include "cli/cli_runner.h"
#include "platform/headless/headless_desktop.h"
#include "settings/options_record.h"
#include "support/faulty_file_system.h"
#include "support/memory_file_system.h"
#include "support/options_support.h"
#include "support/temp_folder.h"

namespace velnor {
namespace {

using test::FsOp;

constexpr const char* kStart = "/w";
constexpr const char* kScan = "/mail";
constexpr const char* kOut = "/w/Lists";
// The walk names the folder as the system writes it.
const std::string kGoneLine = "Error: Could not open folder to scan " + test::SystemPath(kScan) + "\n";

// Where in the scan the folder goes.
enum class When { kBeforeAnyFile, kAfterTheFirstFile };

struct Road {
  const char* label;
  std::vector<const char*> switches;
};

const Road kRoads[] = {
    {"plain, steps", {"--jobs", "1"}},
    {"plain, threads", {"--jobs", "4"}},
    {"decoding, steps", {"--decode", "--jobs", "1"}},
    {"decoding, threads", {"--decode", "--jobs", "4"}},
};


class VanishedFolderTest : public ::testing::Test {
 protected:
  // Three files in the folder to scan; it goes as `when` says.
  void Arrange(When when) {
    fs_ = test::MemoryFileSystem();
    fs_.AddFolder(kStart);
    fs_.AddFolder(kOut);
    fs_.AddFile(std::string(kScan) + "/a.txt", "ann@example.de");
    fs_.AddFile(std::string(kScan) + "/b.txt", "bob@example.org");
    fs_.AddFile(std::string(kScan) + "/c.txt", "cid@example.net");
    COptionsRecord rec{};
    ApplyDefaults(rec, DefaultsKind::kCreation);
    SetField(rec.szScanFolder, kScan);
    SetField(rec.szOutputFolder, kOut);
    fs_.AddFile(std::string(kStart) + "/options.dat", test::RecordBytes(rec));
    // The first file is read whole before the folder goes: what the threads
    // read ahead of it is never there.
    if (when == When::kAfterTheFirstFile)
      fs_.Before(FsOp::kRead, std::string(kScan) + "/a.txt", [this] { fs_.RemoveTree(kScan); });
    else
      fs_.Before(FsOp::kOpen, std::string(kScan) + "/a.txt", [this] { fs_.RemoveTree(kScan); });
  }

  test::MemoryFileSystem fs_;
};

TEST_F(VanishedFolderTest, TheCommandLineSaysItOnceAndSavesWhatWasScanned) {
  for (const Road& road : kRoads) {
    SCOPED_TRACE(road.label);
    Arrange(When::kAfterTheFirstFile);
    std::vector<const char*> args{"scan", "--name", "S"};
    args.insert(args.end(), road.switches.begin(), road.switches.end());
    const test::CliResult r = test::RunCliOn(fs_, kStart, args);
    const bool steps = std::string(road.switches.back()) == "1";
    ASSERT_TRUE(fs_.HasFile("/w/Lists/S"));
    const std::string list = fs_.FileBytes("/w/Lists/S");
    // Threads may have opened every file before the folder went: then
    // nothing was missed, and nothing is said.
    if (!steps && r.status == 0) {
      EXPECT_EQ(r.err, "");
      EXPECT_EQ(list, "ann@example.de,\r\nbob@example.org,\r\ncid@example.net");
      continue;
    }
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, kGoneLine);
    // The steps stop at the file that was not there; threads may have read
    // b.txt before the folder went, and it was met in time.
    if (steps) EXPECT_EQ(list, "ann@example.de");
    else EXPECT_EQ(list.rfind("ann@example.de", 0), 0u) << list;
  }
}

TEST_F(VanishedFolderTest, WithNothingFoundTheCommandLineWritesNoListAndFails) {
  for (const Road& road : kRoads) {
    SCOPED_TRACE(road.label);
    Arrange(When::kBeforeAnyFile);
    std::vector<const char*> args{"scan", "--name", "S"};
    args.insert(args.end(), road.switches.begin(), road.switches.end());
    const test::CliResult r = test::RunCliOn(fs_, kStart, args);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, kGoneLine);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(fs_.Names(kOut), std::vector<std::string>{});
  }
}

// The desktop's side: the frame on the headless desktop, as the window
// drives it.
class DesktopVanishedFolderTest : public VanishedFolderTest {
 protected:
  CMainFrame& Start(bool decode) {
    desktop_ = std::make_unique<HeadlessDesktop>();
    frame_ = std::make_unique<CMainFrame>(*desktop_, fs_, kTitleString, kStart);
    if (decode) frame_->SetDeepScan(CDeepSettings{false, true, true, ""});
    desktop_->RunUntil([this] { return frame_->View().State() == STATE_READY; }, 1000);
    return *frame_;
  }
  // Create New List, with "S" as the answer to Save List As; ticks until the
  // work rests.
  void Scan() {
    desktop_->dialog_scripts.push_back([](HeadlessDialog& d) {
      d.Type(1023, "S");
      d.Press(1);
    });
    desktop_->Command(ID_CREATE_LIST);
    desktop_->Tick();
    desktop_->RunUntil([this] { return frame_->View().AtRest(); }, 10000);
  }
  std::vector<std::string> Texts() const {
    std::vector<std::string> texts;
    for (const MessageRecord& m : desktop_->messages) texts.push_back(m.text);
    return texts;
  }

  std::unique_ptr<HeadlessDesktop> desktop_;
  std::unique_ptr<CMainFrame> frame_;
};

TEST_F(DesktopVanishedFolderTest, OneMessageThenWhatWasScannedIsSavedOrNothingIsAsked) {
  for (const bool decode : {false, true}) {
    for (const When when : {When::kAfterTheFirstFile, When::kBeforeAnyFile}) {
      const bool found = when == When::kAfterTheFirstFile;
      SCOPED_TRACE(std::string(decode ? "decoding" : "plain") + (found ? ", after a.txt" : ", before a.txt"));
      Arrange(when);
      Start(decode);
      Scan();
      EXPECT_EQ(Texts(), std::vector<std::string>{"Could not open folder to scan " + test::SystemPath(kScan)});
      if (found) {
        EXPECT_EQ(desktop_->dialogs_shown, std::vector<std::string>{"SAVE_AS"});
        EXPECT_EQ(frame_->View().State(), STATE_LIST_SAVED);
        EXPECT_EQ(fs_.FileBytes("/w/Lists/S"), "ann@example.de");
      } else {
        EXPECT_EQ(desktop_->dialogs_shown, std::vector<std::string>{});
        EXPECT_EQ(frame_->View().State(), STATE_ERROR);
        EXPECT_EQ(fs_.Names(kOut), std::vector<std::string>{});
      }
      frame_.reset();
    }
  }
}

// A folder to scan that was not there when the scan was prepared: told then,
// and again when a scan is started on it, which asks for no name.
TEST_F(DesktopVanishedFolderTest, AScanStartedOnAFolderThatIsNotThereAsksForNoName) {
  Arrange(When::kBeforeAnyFile);
  fs_.RemoveTree(kScan);
  Start(/*decode=*/false);
  Scan();
  EXPECT_EQ(Texts(), (std::vector<std::string>{"Could not open folder to scan /mail",
                                               "Could not open folder to scan /mail"}));
  EXPECT_EQ(desktop_->dialogs_shown, std::vector<std::string>{});
  EXPECT_EQ(frame_->View().State(), STATE_ERROR);
  EXPECT_EQ(fs_.Names(kOut), std::vector<std::string>{});
}

// A recursive scan on disk (the tree is listed from the disk), the folders
// taken away as the file in them is to be opened.
class VanishedSubFolderTest : public ::testing::Test {
 protected:
  VanishedSubFolderTest() {
    test::MakeFolder(root());
    test::MakeFolder(root() + "/sub/deeper");
    test::MakeFolder(start_ / "Lists");
    test::WriteFile(root() + "/a.txt", "ann@example.de");
    test::WriteFile(root() + "/sub/c.txt", "cid@example.net");
    test::WriteFile(root() + "/sub/deeper/b.txt", "bob@example.org");
    test::WriteFile(root() + "/z.txt", "zed@example.com");
    test::Settings settings;
    settings.scan_folder = root();
    settings.output_folder = start_ / "Lists";
    settings.separator = ',';
    test::WriteFile(start_ / "options.dat", test::OptionsBytes(settings));
  }
  std::string root() const { return start_ / "tree"; }
  // Runs scan --recursive; `gone` goes just before sub/c.txt is opened.
  // Windows refuses to remove a folder that the walk holds open (as it does
  // on purpose, so that nothing it lists can be swapped); `removed` says
  // whether the removal happened at all.
  test::CliResult ScanRemoving(const std::string& gone, const char* jobs, bool& removed) {
    test::FaultyFileSystem fs;
    removed = false;
    fs.fail = [this, gone, &removed](const std::string& op, const std::string& path) {
      if (op == "Open" && path == root() + "/sub/c.txt") {
        std::error_code ec;
        std::filesystem::remove_all(gone, ec);
        removed = !ec;
      }
      return false;
    };
    return test::RunCliOn(fs, start_.path(), {"scan", "--recursive", "--name", "S", "--jobs", jobs});
  }
  // Whether a run whose removal was refused is to be passed over: only where
  // the system refuses it by design.
  static bool RemovalRefusedByTheSystem(bool removed) {
#ifdef _WIN32
    return !removed;
#else
    EXPECT_TRUE(removed);
    return false;
#endif
  }

  test::TempFolder start_;
};

TEST_F(VanishedSubFolderTest, AGoneSubFolderEndsOnlyItsOwnSubTree) {
  for (const char* jobs : {"1", "4"}) {
    SCOPED_TRACE(std::string("--jobs ") + jobs);
    bool removed = false;
    const test::CliResult r = ScanRemoving(root() + "/sub", jobs, removed);
    if (!RemovalRefusedByTheSystem(removed)) {
      EXPECT_EQ(r.status, 1);
      EXPECT_EQ(r.err, "Error: Could not open folder to scan " + root() + "/sub\n");
      EXPECT_EQ(test::ReadFile(start_ / "Lists/S"), "ann@example.de,\r\nzed@example.com");
    }
    std::filesystem::remove(start_ / "Lists/S");
    test::MakeFolder(root() + "/sub/deeper");
    test::WriteFile(root() + "/sub/c.txt", "cid@example.net");
    test::WriteFile(root() + "/sub/deeper/b.txt", "bob@example.org");
  }
}

TEST_F(VanishedSubFolderTest, AGoneRootEndsTheWalk) {
  for (const char* jobs : {"1", "4"}) {
    SCOPED_TRACE(std::string("--jobs ") + jobs);
    bool removed = false;
    const test::CliResult r = ScanRemoving(root(), jobs, removed);
    if (!RemovalRefusedByTheSystem(removed)) {
      EXPECT_EQ(r.status, 1);
      EXPECT_EQ(r.err, "Error: Could not open folder to scan " + root() + "\n");
      EXPECT_EQ(test::ReadFile(start_ / "Lists/S"), "ann@example.de");
    }
    std::filesystem::remove(start_ / "Lists/S");
    test::MakeFolder(root() + "/sub/deeper");
    test::WriteFile(root() + "/a.txt", "ann@example.de");
    test::WriteFile(root() + "/sub/c.txt", "cid@example.net");
    test::WriteFile(root() + "/sub/deeper/b.txt", "bob@example.org");
    test::WriteFile(root() + "/z.txt", "zed@example.com");
  }
}

}  // namespace
}  // namespace velnor
