// SPDX-License-Identifier: MIT
// Folders and the hand-off, driven through commands and ticks on a file
// system in memory: where every step writes for each way of naming the
// output folder, what a stale or undeletable hand-off file can do (nothing),
// and what file-system faults during a scan leave.

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/main_frame.h"
#include "platform/headless/headless_desktop.h"
#include "support/frame_access.h"
#include "support/memory_file_system.h"
#include "support/options_support.h"
#include "support/posix_calls.h"
#include "support/temp_folder.h"

namespace velnor {
namespace {

using test::FsOp;

constexpr const char* kStart = "/home/u/work";
constexpr const char* kScan = "/home/u/mail";
constexpr const char* kOut = "/home/u/work/Lists";

std::string Field(const std::string& text, std::size_t size) { return test::TextField(text, size); }

class MemoryFrameTest : public ::testing::Test {
 public:
  MemoryFrameTest() {
    fs_.AddFolder(kStart);
    fs_.AddFolder(kScan);
    fs_.AddFile(std::string(kScan) + "/a.txt", "to ann@example.de and bob@example.org, x@y, " +
                                                   std::string(40, 'q') + "@example.com");
  }
  void Settings(const std::string& output_folder) {
    COptionsRecord rec{};
    ApplyDefaults(rec, DefaultsKind::kCreation);
    SetField(rec.szScanFolder, kScan);
    SetField(rec.szOutputFolder, output_folder.c_str());
    fs_.AddFile(std::string(kStart) + "/options.dat", test::RecordBytes(rec));
  }
  void AddList(const std::string& name, const std::string& bytes) { fs_.AddFile(Out(name), bytes); }
  static std::string Out(const std::string& name) { return std::string(kOut) + "/" + name; }

  CMainFrame& Start() {
    frame_ = std::make_unique<CMainFrame>(desktop_, fs_, kTitleString, kStart);
    Settle();
    return *frame_;
  }
  CMainFrame& frame() { return *frame_; }
  // A fresh machine for the next row of a table.
  void Reset() {
    frame_.reset();
    fs_ = test::MemoryFileSystem();
    desktop_ = HeadlessDesktop();
  }
  // Ticks until the work has gone as far as it goes.
  void Settle() {
    desktop_.Tick();
    desktop_.RunUntil([this] { return frame_->View().AtRest(); }, 10000);
  }
  int Row(const std::string& name) { return desktop_.ListFindExact(ID_LISTS_BOX, name); }
  void Select(const std::string& name) { desktop_.Select(ID_LISTS_BOX, Row(name)); }
  void Answer(const std::string& name) {
    desktop_.dialog_scripts.push_back([name](HeadlessDialog& d) {
      d.Type(kNameBox, name);
      d.Press(1);
    });
  }
  // Presses a button once the tick has brought it up for the selection.
  void Press(int command) {
    desktop_.Tick();
    desktop_.Command(command);
    Settle();
  }
  std::vector<std::string> Texts() const {
    std::vector<std::string> texts;
    for (const auto& m : desktop_.messages) texts.push_back(m.text);
    return texts;
  }
  std::vector<std::string> StatusLines() {
    std::vector<std::string> lines;
    desktop_.Invalidate({}, true);
    desktop_.PaintNow();
    for (const auto& d : desktop_.drawn)
      if (d.x == 20) lines.push_back(d.text);
    return lines;
  }
  // Every file outside the scan folder.
  std::vector<std::string> Written() const {
    std::vector<std::string> files;
    for (const std::string& f : fs_.Files())
      if (f.rfind(std::string(kScan) + "/", 0) != 0) files.push_back(f);
    return files;
  }

  test::MemoryFileSystem fs_;
  HeadlessDesktop desktop_;
  std::unique_ptr<CMainFrame> frame_;
};

// The ways of naming one output folder, each of them through every step
// that writes there: every file lands in <start>/Lists, nowhere else.
TEST_F(MemoryFrameTest, EveryStepWritesIntoTheOneOutputFolderHoweverItIsNamed) {
  const struct {
    const char* name;
    std::string field;
  } forms[] = {
      {"relative", "Lists"},
      {"dot slash", "./Lists"},
      {"trailing slash", "Lists/"},
      {"absolute", kOut},
      {"absolute with trailing slash", std::string(kOut) + "/"},
  };
  const struct {
    const char* name;
    std::function<void(MemoryFrameTest&)> run;
    std::vector<std::string> lists;  // the list files afterwards
  } steps[] = {
      {"save a scan",
       [](MemoryFrameTest& t) {
         t.Answer("New");
         t.desktop_.Command(ID_CREATE_LIST);
         t.Settle();
       },
       {"New", "one", "rejected.txt", "two"}},
      {"merge",
       [](MemoryFrameTest& t) {
         t.Select("one");
         t.Select("two");
         t.Answer("M");
         t.Press(ID_MERGE);
       },
       {"M", "one", "two"}},
      {"mailing lists",
       [](MemoryFrameTest& t) {
         t.Select("one");
         t.desktop_.Select(ID_EXCLUDE_BOX, t.Row("two"));
         t.Press(ID_MAILING_LIST);
       },
       {"Email-Me0.txt", "caught.txt", "one", "two"}},
      {"delete",
       [](MemoryFrameTest& t) {
         t.Select("one");
         t.desktop_.answers = {velnor::Answer::kYes};
         t.Press(ID_DELETE);
       },
       {"two"}},
      {"rename",
       [](MemoryFrameTest& t) {
         t.Select("one");
         t.Answer("uno");
         t.Press(ID_RENAME);
       },
       {"two", "uno"}},
  };
  for (const auto& form : forms) {
    for (const auto& step : steps) {
      SCOPED_TRACE(std::string(form.name) + " / " + step.name);
      Reset();
      fs_.AddFolder(kScan);
      fs_.AddFile(std::string(kScan) + "/a.txt",
                  "ann@example.de bob@example.org x@y " + std::string(40, 'q') + "@example.com");
      Settings(form.field);
      AddList("one", "ann@example.de,\r\ncid@example.net");
      AddList("two", "cid@example.net");
      Start();
      step.run(*this);
      for (const auto& m : desktop_.messages) EXPECT_EQ(m.kind, MessageKind::kQuestion) << m.text;
      EXPECT_EQ(fs_.Names(kOut), step.lists);
      for (const std::string& f : Written()) {
        const bool in_output = f.rfind(std::string(kOut) + "/", 0) == 0;
        const bool handoff = f == std::string(kStart) + "/options.dat" || f == std::string(kStart) + "/default.dat";
        EXPECT_TRUE(in_output || handoff) << f;
      }
    }
  }
}

// An options.dat whose output folder is empty (cut short, or zeroed): no
// step joins it into a path; each says so, naming options.dat, and nothing
// is written anywhere.
TEST_F(MemoryFrameTest, AnEmptyOutputFolderIsNeverJoinedIntoAPath) {
  Settings("");
  Start();
  const std::vector<std::string> before = Written();
  const std::string options = test::SystemPath(std::string(kStart) + "/options.dat");
  const std::string told = "No folder to save files to is set in " + options + ": choose one with Set Options.";

  desktop_.Command(ID_CREATE_LIST);
  Settle();
  EXPECT_EQ(Texts(), std::vector<std::string>{told});
  EXPECT_EQ(StatusLines().back(), "Click <Create New List> button");  // no scan ran

  // The list boxes are empty: a mailing list, a merge, a delete and a rename
  // have a list to work on only when one is offered, so offer one.
  test::CFrameAccess::AddListName(frame(), "one");
  desktop_.ListAppend(ID_LISTS_BOX, "two");
  desktop_.ListAppend(ID_EXCLUDE_BOX, "two");
  for (const int command : {ID_MAILING_LIST, ID_DELETE, ID_RENAME}) {
    SCOPED_TRACE(command);
    desktop_.messages.clear();
    Select("one");
    Press(command);
    EXPECT_EQ(Texts(), std::vector<std::string>{told});
    desktop_.Select(ID_LISTS_BOX, 0, false);
  }
  desktop_.messages.clear();
  Select("one");
  Select("two");
  Press(ID_MERGE);
  EXPECT_EQ(Texts(), std::vector<std::string>{told});
  EXPECT_TRUE(desktop_.dialogs_shown.empty());
  EXPECT_EQ(Written(), before);
  EXPECT_FALSE(fs_.HasFile("/rejected.txt"));
}

TEST_F(MemoryFrameTest, ARelativeOutputFolderIsStoredAbsoluteAndTheListBoxesFollowIt) {
  Settings(kOut);
  AddList("old", "a@b.cd");
  fs_.AddFile(std::string(kStart) + "/Other/new", "ann@example.de");
  Start();
  ASSERT_EQ(desktop_.Items(ID_LISTS_BOX), std::vector<std::string>{"old"});
  desktop_.dialog_scripts.push_back([](HeadlessDialog& d) {
    d.Type(205, "./Other/");
    d.Press(1);
  });
  desktop_.Command(ID_SET_OPTIONS);
  Settle();
  COptionsRecord rec{};
  const std::string disk = fs_.FileBytes(std::string(kStart) + "/options.dat");
  std::copy(disk.begin(), disk.end(), reinterpret_cast<char*>(&rec));
  EXPECT_STREQ(rec.szOutputFolder, test::SystemPath(std::string(kStart) + "/Other").c_str());
  EXPECT_EQ(desktop_.Items(ID_LISTS_BOX), std::vector<std::string>{"new"});
  EXPECT_EQ(desktop_.Items(ID_EXCLUDE_BOX), std::vector<std::string>{"new"});

  // The list offered is the list opened.
  Select("new");
  Press(ID_MAILING_LIST);
  EXPECT_TRUE(Texts().empty());
  EXPECT_EQ(fs_.FileBytes(std::string(kStart) + "/Other/Email-Me0.txt"), "ann@example.de");
}

// A folder is asked about as it was typed, and stored and named in the
// messages as the system writes its paths ("\\" on Windows, where "/" is
// taken too).
TEST_F(MemoryFrameTest, ANewFolderIsAskedAboutAsTypedAndStoredInTheSystemsForm) {
  Settings(kOut);
  Start();
  const std::string typed = std::string(kStart) + "//New/";
  desktop_.dialog_scripts.push_back([&typed](HeadlessDialog& d) {
    d.Type(205, typed);
    d.Press(1);
  });
  desktop_.answers = {Answer::kYes};
  desktop_.Command(ID_SET_OPTIONS);
  Settle();
  ASSERT_EQ(desktop_.messages.size(), 1u);
  EXPECT_EQ(desktop_.messages[0].caption, "Folder '" + typed + "' doesn't exist!");
  const std::string stored = test::SystemPath(std::string(kStart) + "/New");
  EXPECT_EQ(frame().View().OutputFolder(), stored);
  EXPECT_TRUE(fs_.HasFolder(stored));

  desktop_.messages.clear();
  test::CFrameAccess::AddListName(frame(), "gone");
  Select("gone");
  Press(ID_MAILING_LIST);
  EXPECT_EQ(Texts(), std::vector<std::string>{"Unable to open " + test::SystemPath(std::string(kStart) + "/New/gone")});
}

// Listing a new output folder into the boxes makes no folder the one the
// scan reads: a scan prepared before the change, and begun after it, reads
// the files of its scan folder, not those of like names in the output folder.
TEST_F(MemoryFrameTest, ANewOutputFolderLeavesAPreparedScanReadingTheScanFolder) {
  Settings(kOut);
  const std::string other = "/home/u/other";
  fs_.AddFile(other + "/a.txt", "zed@wrong.example.org");
  Start();
  ASSERT_EQ(frame().View().State(), STATE_READY);
  COptionsRecord changed = frame().View().Settings();
  SetField(changed.szOutputFolder, other.c_str());
  ASSERT_TRUE(frame().ApplyOptions(changed));
  EXPECT_EQ(desktop_.Items(ID_LISTS_BOX), std::vector<std::string>{"a.txt"});

  Answer("New");
  desktop_.Command(ID_CREATE_LIST);
  Settle();
  EXPECT_TRUE(Texts().empty()) << Texts()[0];
  EXPECT_EQ(fs_.FileBytes(other + "/New"), "ann@example.de,\r\nbob@example.org");
}

// The hand-off files as an earlier run, or someone else, may have left
// them. Whatever is there, the name used is the one this run's dialog (or
// command) gave, and no existing list is replaced.
TEST_F(MemoryFrameTest, StaleOrUndeletableHandOffFilesNeverDecideAName) {
  const std::string named = test::SystemPath(std::string(kStart) + "/named");
  const std::string defaults = test::SystemPath(std::string(kStart) + "/default.dat");
  const struct {
    const char* name;
    std::function<void(test::MemoryFileSystem&)> arrange;
    std::vector<std::string> told;  // at start-up
  } states[] = {
      {"no named", [](test::MemoryFileSystem&) {}, {}},
      {"stale named, deleted at start-up",
       [&](test::MemoryFileSystem& fs) { fs.AddFile(named, Field("Victim", 250)); }, {}},
      {"stale named that cannot be deleted",
       [&](test::MemoryFileSystem& fs) {
         fs.AddFile(named, Field("Victim", 250));
         fs.Fail(FsOp::kDelete, named);
       },
       {"Unable to delete " + named}},
      {"named a folder",
       [&](test::MemoryFileSystem& fs) { fs.AddFolder(named + "/x"); },
       {"Unable to delete " + named}},
      {"read-only start folder",
       [&](test::MemoryFileSystem& fs) {
         for (const std::string& p : {named, defaults}) {
           fs.Fail(FsOp::kOpen, p);
           fs.Fail(FsOp::kDelete, p);
         }
       },
       {}},
  };
  const struct {
    const char* name;
    std::function<void(MemoryFrameTest&)> run;
    std::string made;  // the list it makes or renames to
  } operations[] = {
      {"save",
       [](MemoryFrameTest& t) {
         t.Answer("Fresh");
         t.desktop_.Command(ID_CREATE_LIST);
         t.Settle();
       },
       "Fresh"},
      {"merge",
       [](MemoryFrameTest& t) {
         t.Select("one");
         t.Select("Victim");
         t.Answer("M");
         t.Press(ID_MERGE);
       },
       "M"},
      {"rename",
       [](MemoryFrameTest& t) {
         t.Select("one");
         t.Answer("A2");
         t.Press(ID_RENAME);
       },
       "A2"},
  };
  // The output folder after each operation with no hand-off file about:
  // every other state must leave it byte for byte the same.
  std::map<std::string, std::map<std::string, std::string>> expected;
  for (const auto& state : states) {
    for (const auto& op : operations) {
      SCOPED_TRACE(std::string(state.name) + " / " + op.name);
      Reset();
      fs_.AddFile(std::string(kScan) + "/a.txt", "ann@example.de");
      Settings(kOut);
      AddList("one", "bob@example.org");
      AddList("Victim", "keep@example.com");
      state.arrange(fs_);
      Start();
      std::vector<std::string> told = Texts();
      // Errors, though the run goes on without the hand-off files.
      for (const auto& m : desktop_.messages) EXPECT_EQ(m.kind, MessageKind::kError);
      EXPECT_EQ(told, state.told);
      desktop_.messages.clear();
      op.run(*this);
      // A start folder that takes no hand-off record is told of per dialog.
      for (const std::string& text : Texts()) EXPECT_EQ(text, "Could not write file!");
      EXPECT_TRUE(fs_.HasFile(Out(op.made)));
      EXPECT_EQ(fs_.FileBytes(Out("Victim")), "keep@example.com");
      EXPECT_NE(Row(op.made), -1);
      std::map<std::string, std::string> lists;
      for (const std::string& name : fs_.Names(kOut)) lists[name] = fs_.FileBytes(Out(name));
      if (!expected.count(op.name)) expected[op.name] = lists;
      EXPECT_EQ(lists, expected[op.name]);
    }
  }
}

// File-system faults while a scan reads: a read that fails part-way keeps
// what came before it and never stores the address it cut; a reject file
// that cannot be opened costs only its lines.
TEST_F(MemoryFrameTest, FaultsDuringAScan) {
  const std::string input = std::string(kScan) + "/a.txt";
  const std::string text = "ann@example.de first.second.third.fourth@example-domain.com bob@example.org";
  const auto scan = [&](const std::function<void(test::MemoryFileSystem&)>& arrange) {
    Reset();
    fs_.AddFile(input, text);
    Settings(kOut);
    fs_.AddFolder(kOut);
    arrange(fs_);
    Start();
    Answer("L");
    desktop_.Command(ID_CREATE_LIST);
    Settle();
  };
  scan([](test::MemoryFileSystem&) {});
  const std::string whole = fs_.FileBytes(Out("L"));
  ASSERT_EQ(whole, "ann@example.de,\r\nbob@example.org");
  ASSERT_EQ(fs_.Names(kOut), (std::vector<std::string>{"L", "too_long.txt"}));

  // The disk fails in the middle of the last address.
  scan([&](test::MemoryFileSystem& fs) { fs.Fail(FsOp::kRead, input, text.size() - 4); });
  EXPECT_EQ(fs_.FileBytes(Out("L")), "ann@example.de");
  // ... and says so: the box names the file, no more.
  std::vector<std::string> said;
  for (const auto& m : desktop_.messages) said.push_back(m.text);
  EXPECT_EQ(said, std::vector<std::string>{"Could not read input file a.txt"});

  // The reject file cannot be opened: the list is whole all the same.
  scan([&](test::MemoryFileSystem& fs) { fs.Fail(FsOp::kOpen, Out("too_long.txt")); });
  EXPECT_EQ(fs_.FileBytes(Out("L")), whole);
  EXPECT_FALSE(fs_.HasFile(Out("too_long.txt")));
}

// Two frames in one process: each window's first paint fills its own
// background.
TEST_F(MemoryFrameTest, ASecondFramePaintsAsTheFirstDoes) {
  Settings(kOut);
  struct Surface final : IDrawingSurface {
    int rectangles = 0;
    void DrawRectangle(const Rect&, Color) override { ++rectangles; }
    void SetTransparentText() override {}
    void SetTextColor(Color) override {}
    void DrawText(int, int, const char*, int) override {}
  };
  for (int run = 0; run < 2; ++run) {
    SCOPED_TRACE(run);
    HeadlessDesktop desktop;
    CMainFrame frame(desktop, fs_, kTitleString, kStart);
    Surface first, second;
    frame.PaintStatus(first);
    frame.PaintStatus(second);
    EXPECT_EQ(first.rectangles, 1);
    EXPECT_EQ(second.rectangles, 0);
  }
}

}  // namespace
}  // namespace velnor

namespace velnor {
namespace {

// On the real disk: an output folder that is a link to a folder is that
// folder, for the listing and for the save.
TEST(RealFoldersTest, ASymlinkedOutputFolderIsTheFolderItNames) {
  VELNOR_SKIP_ON_WINDOWS("a symbolic link needs a privilege there");
  test::TempFolder start;
  test::MakeFolder(start / "real");
  test::MakeFolder(start / "mail");
  test::WriteFile(start / "mail/a.txt", "ann@example.de");
  test::WriteFile(start / "real/old", "x@example.com");
  ASSERT_EQ(::symlink((start / "real").c_str(), (start / "link").c_str()), 0);
  COptionsRecord rec{};
  ApplyDefaults(rec, DefaultsKind::kCreation);
  SetField(rec.szScanFolder, (start / "mail").c_str());
  SetField(rec.szOutputFolder, "link/");
  test::WriteFile(start / "options.dat", test::RecordBytes(rec));

  HeadlessDesktop desktop;
  CMainFrame frame(desktop, RealFileSystem(), kTitleString, start.path());
  EXPECT_EQ(desktop.Items(ID_LISTS_BOX), std::vector<std::string>{"old"});
  desktop.RunUntil([&] { return frame.View().AtRest(); });
  desktop.dialog_scripts.push_back([](HeadlessDialog& d) {
    d.Type(kNameBox, "new");
    d.Press(1);
  });
  desktop.Command(ID_CREATE_LIST);
  desktop.Tick();
  desktop.RunUntil([&] { return frame.View().AtRest(); });
  EXPECT_EQ(test::ReadFile(start / "real/new"), "ann@example.de");
  EXPECT_TRUE(desktop.messages.empty());
}

}  // namespace
}  // namespace velnor
