// SPDX-License-Identifier: MIT
// The command line on a file system in memory: relative and empty output
// folders, a hand-off file that cannot be deleted, and a list name taken
// while the list is being saved.

#include <gtest/gtest.h>

#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "cli/cli_runner.h"
#include "cli/cli_session.h"
#include "settings/options_record.h"
#include "support/memory_file_system.h"
#include "support/options_support.h"

namespace velnor {
namespace {

using test::FsOp;
using test::SystemPath;

constexpr const char* kStart = "/w";
constexpr const char* kScan = "/mail";

using Outcome = test::CliResult;

class CliFoldersTest : public ::testing::Test {
 protected:
  CliFoldersTest() {
    fs_.AddFolder(kStart);
    fs_.AddFile(std::string(kScan) + "/a.txt", "ann@example.de bob@example.org");
  }
  void Settings(const std::string& output_folder) {
    COptionsRecord rec{};
    ApplyDefaults(rec, DefaultsKind::kCreation);
    SetField(rec.szScanFolder, kScan);
    SetField(rec.szOutputFolder, output_folder.c_str());
    fs_.AddFile(Options(), test::RecordBytes(rec));
  }
  static std::string Options() { return std::string(kStart) + "/options.dat"; }
  std::string OutputField() {
    const std::string bytes = fs_.FileBytes(Options());
    return std::string(bytes.c_str() + 200);
  }
  Outcome Cli(std::vector<const char*> argv) { return test::RunCliOn(fs_, kStart, std::move(argv)); }

  test::MemoryFileSystem fs_;
};

TEST_F(CliFoldersTest, ARelativeOutputFolderIsStoredAbsoluteAndEveryStepUsesIt) {
  Settings("/w/Lists");
  fs_.AddFolder("/w/Lists");
  ASSERT_EQ(Cli({"options", "--output-folder", "Mine", "--create-folder"}).status, 0);
  EXPECT_EQ(OutputField(), SystemPath("/w/Mine"));

  fs_.AddFile("/w/Mine/one", "ann@example.de");
  fs_.AddFile("/w/Mine/two", "cid@example.net");
  const Outcome merge = Cli({"merge", "--name", "M", "one", "two"});
  EXPECT_EQ(merge.status, 0) << merge.err;
  EXPECT_EQ(fs_.FileBytes("/w/Mine/M"), "ann@example.de,\r\ncid@example.net");
  EXPECT_EQ(Cli({"mailing", "M", "--exclude", "two"}).status, 0);
  EXPECT_EQ(fs_.FileBytes("/w/Mine/Email-Me0.txt"), "ann@example.de");
  EXPECT_EQ(fs_.FileBytes("/w/Mine/caught.txt"), "CID@EXAMPLE.NET,\r\n");
  EXPECT_EQ(Cli({"scan", "--name", "S"}).status, 0);
  EXPECT_TRUE(fs_.HasFile("/w/Mine/S"));
  EXPECT_EQ(fs_.Names("/w"), (std::vector<std::string>{"Lists", "Mine", "default.dat", "options.dat"}));
}

TEST_F(CliFoldersTest, AnEmptyOutputFolderWritesNothingUntilTheOptionsRepairIt) {
  for (const bool cut : {false, true}) {
    SCOPED_TRACE(cut ? "options.dat cut to 200 bytes" : "an empty output folder field");
    fs_ = test::MemoryFileSystem();
    fs_.AddFile(std::string(kScan) + "/a.txt", "ann@example.de bob@example.org");
    Settings("");
    if (cut) fs_.AddFile(Options(), fs_.FileBytes(Options()).substr(0, 200));
    const std::vector<std::string> before = fs_.Files();
    const Outcome scan = Cli({"scan", "--name", "S"});
    EXPECT_EQ(scan.status, 1);
    EXPECT_EQ(scan.err, "Error: No folder to save files to is set in " + SystemPath("/w/options.dat") +
                            ": choose one with Set Options.\n");
    EXPECT_EQ(fs_.Files(), before);

    const Outcome repair = Cli({"options", "--output-folder", "/w/Out", "--create-folder"});
    EXPECT_EQ(repair.status, 0) << repair.err;
    EXPECT_EQ(Cli({"scan", "--name", "S"}).status, 0);
    EXPECT_EQ(fs_.FileBytes("/w/Out/S"), "ann@example.de,\r\nbob@example.org");
  }
}

// The error of start-up stops the command before its work, as any other
// does: nothing is written, and the stale name replaces no list.
TEST_F(CliFoldersTest, AHandOffFileThatCannotBeDeletedIsToldOfAndChangesNothing) {
  Settings("/w/Lists");
  fs_.AddFile("/w/Lists/Victim", "keep");
  fs_.AddFile("/w/named", std::string("Victim") + std::string(244, '\0'));
  fs_.Fail(FsOp::kDelete, "/w/named");
  const std::vector<std::string> before = fs_.Files();
  const Outcome scan = Cli({"scan", "--name", "S"});
  EXPECT_EQ(scan.status, 1);
  EXPECT_EQ(scan.err, "Error: Unable to delete " + SystemPath("/w/named") + "\n");
  EXPECT_EQ(fs_.FileBytes("/w/Lists/Victim"), "keep");
  EXPECT_EQ(fs_.Files(), before);
}

// Every box captioned "Error" fails the run, also where the work goes on
// after it and is done in full.
TEST_F(CliFoldersTest, AnErrorBoxMeansExitStatusOne) {
  const std::string named = SystemPath("/w/named");
  const std::string two = SystemPath("/w/Lists/two");
  const struct {
    const char* name;
    std::function<void(test::MemoryFileSystem&)> arrange;
    std::vector<const char*> argv;
    std::string told;      // on standard error
    std::string written;   // a list the work still saves; empty: none
  } cases[] = {
      {"named cannot be written (a read-only start folder)",
       [](test::MemoryFileSystem& fs) { fs.Fail(FsOp::kOpen, "/w/named"); },
       {"scan", "--name", "S"},
       "Error: Could not write file! " + named + ": Input/output error\n",
       "/w/Lists/S"},
      {"named cannot be written on a rename",
       [](test::MemoryFileSystem& fs) { fs.Fail(FsOp::kOpen, "/w/named"); },
       {"rename", "one", "uno"},
       "Error: Could not write file! " + named + ": Input/output error\n",
       "/w/Lists/uno"},
      // A command that only reads leaves the hand-off files alone; one that
      // works deletes them at start-up.
      {"a stale named that cannot be deleted",
       [](test::MemoryFileSystem& fs) {
         fs.AddFile("/w/named", std::string("one") + std::string(247, '\0'));
         fs.Fail(FsOp::kDelete, "/w/named");
       },
       {"options", "--max-per-list", "5"},
       "Error: Unable to delete " + named + "\n",
       ""},
      // Told on each run of the merge step: before the name and with it.
      {"a list to merge that cannot be opened",
       [](test::MemoryFileSystem& fs) { fs.Fail(FsOp::kOpen, "/w/Lists/two"); },
       {"merge", "--name", "M", "one", "two"},
       "Error: Unable to open " + two + ": Input/output error\nError: Unable to open " + two + ": Input/output error\n",
       "/w/Lists/M"},
      {"a list that cannot be deleted",
       [](test::MemoryFileSystem& fs) { fs.Fail(FsOp::kDelete, "/w/Lists/two"); },
       {"delete", "--yes", "two"},
       "Please Confirm Delete!: Permanently DELETE the list \"two\"? yes\nError: Unable to delete " + two + "\n",
       ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fs_ = test::MemoryFileSystem();
    fs_.AddFolder(kStart);
    fs_.AddFile(std::string(kScan) + "/a.txt", "ann@example.de bob@example.org");
    Settings("/w/Lists");
    fs_.AddFile("/w/Lists/one", "ann@example.de");
    fs_.AddFile("/w/Lists/two", "cid@example.net");
    c.arrange(fs_);
    const Outcome run = Cli(c.argv);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, c.told);
    if (!c.written.empty()) {
      EXPECT_TRUE(fs_.HasFile(c.written));
    }
  }
}

TEST_F(CliFoldersTest, ANameTakenWhileSavingKeepsTheAddressesUnderTheNextFreeNumber) {
  Settings("/w/Lists");
  fs_.AddFolder("/w/Lists");
  fs_.Before(FsOp::kOpen, "/w/Lists/New", [this] { fs_.AddFile("/w/Lists/New", "someone else's"); });
  const Outcome scan = Cli({"scan", "--name", "New"});
  EXPECT_EQ(scan.status, 1);
  EXPECT_NE(scan.err.find("A list named \"New\" appeared in " + SystemPath("/w/Lists") +
                          " while this one was saved; the addresses were saved as \"List No. 1\" instead."),
            std::string::npos)
      << scan.err;
  EXPECT_EQ(fs_.FileBytes("/w/Lists/New"), "someone else's");
  EXPECT_EQ(fs_.FileBytes("/w/Lists/List No. 1"), "ann@example.de,\r\nbob@example.org");
}

}  // namespace
}  // namespace velnor

namespace velnor {
namespace {

// A session of its own in /w on a file system in memory, output folder
// /w/Lists, no terminal.
struct MemorySession {
  explicit MemorySession(const char* scan_folder) {
    fs.AddFolder("/w/Lists");
    COptionsRecord rec{};
    ApplyDefaults(rec, DefaultsKind::kCreation);
    SetField(rec.szScanFolder, scan_folder);
    SetField(rec.szOutputFolder, "/w/Lists");
    fs.AddFile("/w/options.dat", test::RecordBytes(rec));
  }
  test::MemoryFileSystem fs;
  std::istringstream in;
  std::ostringstream out;
  std::ostringstream err;
  cli::CTerminal terminal{in, err, /*interactive=*/false, /*progress=*/false};
  cli::CCliSession session{fs, "/w", out, err, terminal, /*quiet=*/true};
};

// The session itself: a dialog the command gives no answer for is an
// error, never accepted as it opened.
TEST(CliSessionTest, AnUnscriptedDialogIsAnError) {
  MemorySession run("/mail");
  test::MemoryFileSystem& fs = run.fs;
  cli::CCliSession& session = run.session;
  const std::ostringstream& err = run.err;
  fs.AddFolder("/mail");
  ASSERT_TRUE(session.Construct());
  ASSERT_TRUE(session.RunToReady());
  session.frame().OnCreateNewList();
  EXPECT_FALSE(session.RunUntilState(STATE_LIST_SAVED));
  EXPECT_EQ(err.str(), "Error: The SAVE_AS dialog was shown, and the command gives no answer for it.\n");
  EXPECT_EQ(session.ExitStatus(), 1);
  EXPECT_EQ(fs.Names("/w/Lists"), std::vector<std::string>{});
}

// The session hears the program's notices from the first of start-up on,
// and a failure is what an error notice says, not what a box's text reads.
TEST(CliSessionTest, TheSessionHearsEveryNoticeFromStartUpOn) {
  MemorySession run("/gone");
  run.fs.AddFile("/w/named", std::string(250, '\0'));
  run.fs.Fail(FsOp::kDelete, "/w/named");
  cli::CCliSession& session = run.session;
  ASSERT_TRUE(session.Construct());
  session.RunToReady();
  std::vector<NoticeId> ids;
  for (const CNotice& notice : session.notices()) ids.push_back(notice.id);
  EXPECT_EQ(ids, (std::vector<NoticeId>{NoticeId::kHandOffFileUndeletable, NoticeId::kScanFolderUnopened}));
  ASSERT_EQ(session.told().size(), 2u);
  ASSERT_TRUE(session.told()[0].notice.has_value());
  EXPECT_EQ(session.told()[0].notice->path, SystemPath("/w/named"));
  EXPECT_EQ(session.told()[1].text, "Could not open folder to scan /gone");
  EXPECT_EQ(session.ExitStatus(), 1);
}

// A dialog's error box adds the reason of what failed inside the dialog,
// never of a write that failed silently before it opened.
TEST_F(CliFoldersTest, ADialogsBoxTellsOnlyOfItsOwnFailure) {
  // Start-up cannot store the default settings, and says nothing of it.
  fs_.Fail(FsOp::kOpen, Options());
  fs_.AddFolder("/w/Lists");
  const Outcome refused = Cli({"options", "--output-folder", "/w/Lists", "--max-length", "200"});
  EXPECT_EQ(refused.status, 1);
  EXPECT_EQ(refused.err, "Error: E-Mail addresses are RARELY 200 characters long!\n");

  // The dialog's own write fails: its box names the file and why.
  const Outcome unwritten = Cli({"options", "--output-folder", "/w/Lists", "--max-length", "50"});
  EXPECT_EQ(unwritten.status, 1);
  EXPECT_EQ(unwritten.err, "Error: Could not write file! " + SystemPath("/w/options.dat") + ": Input/output error\n");
}

}  // namespace
}  // namespace velnor
