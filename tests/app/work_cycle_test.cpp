// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>

#include "support/frame_fixture.h"
#include "support/options_support.h"

namespace velnor {
namespace {

using test::FileExists;
using test::WriteFile;

using WorkCycleTest = test::FrameTest;

// The files are planted before Start() because the deletion happens inside it. The subfolder copy
// shares its name with a deleted file, so its survival shows that the deletion goes by place as
// well as by name.
TEST_F(WorkCycleTest, StartUpDeletesStaleHandOffFilesOfTheStartFolderOnly) {
  WriteFile(start() / "named", "old");
  WriteFile(start() / "default.dat", "old");
  MakeFolder(start() / "other");
  WriteFile(start() / "other/named", "keep");
  Start();
  EXPECT_FALSE(FileExists(start() / "named"));
  EXPECT_FALSE(FileExists(start() / "default.dat"));
  EXPECT_TRUE(FileExists(start() / "other/named"));
}

// Start() runs no tick, so the state is still STATE_PREPARE and the buttons do not exist yet. The
// timer is already armed, and its first tick does the rest.
TEST_F(WorkCycleTest, StartUpLeavesTheContextReadyForItsFirstTick) {
  Start();
  EXPECT_EQ(frame().View().State(), STATE_PREPARE);
  EXPECT_EQ(frame().View().Busy(), 0);
  EXPECT_EQ(frame().View().StartFolder(), start().path());
  EXPECT_TRUE(FileExists(start() / "options.dat"));
  EXPECT_STREQ(frame().View().CurrentFile(), "--");
  EXPECT_TRUE(desktop().timer_running);
  EXPECT_EQ(desktop().timer_period, 30);
  EXPECT_EQ(desktop().title, "Velnor E-Mail Extractor v0.8b");
  // Centred on the 1024 x 768 screen of the headless desktop.
  EXPECT_EQ(desktop().window_rect.left, 192);
  EXPECT_EQ(desktop().window_rect.top, 144);
  // With this size the corner above follows: (1024 - 640) / 2 = 192 and (768 - 480) / 2 = 144. A
  // change of the window size moves both.
  EXPECT_EQ(desktop().window_rect.right - desktop().window_rect.left, 640);
  EXPECT_EQ(desktop().window_rect.bottom - desktop().window_rect.top, 480);
  EXPECT_EQ(desktop().list_boxes.size(), 2u);
  EXPECT_TRUE(desktop().buttons.empty());  // the first tick makes them
  EXPECT_TRUE(desktop().messages.empty());
}

// Two levels above the output folder are missing. Start-up neither makes them nor complains, and
// still ends in STATE_PREPARE.
TEST_F(WorkCycleTest, AnOutputFolderWhoseParentIsMissingIsNotAnError) {
  COptionsRecord rec{};
  ApplyDefaults(rec, DefaultsKind::kCreation);
  SetField(rec.szOutputFolder, (start() / "no/such/Lists").c_str());
  // The record must be on disk before Start(), which reads its settings from there.
  WriteFile(start() / "options.dat", test::RecordBytes(rec));
  Start();
  EXPECT_FALSE(FileExists(start() / "no"));
  EXPECT_TRUE(desktop().messages.empty());
  EXPECT_EQ(frame().View().State(), STATE_PREPARE);
}

// Unlike a failed allocation, this failure is a warning: the timer still starts, so the program
// works on without its shortcut keys.
TEST_F(WorkCycleTest, AMissingAcceleratorTableIsReportedAndStartUpGoesOn) {
  desktop().fail_accelerators = true;
  Start();
  ASSERT_EQ(desktop().messages.size(), 1u);
  EXPECT_EQ(desktop().messages[0].text, "Cannot Load Accelerators");
  EXPECT_EQ(desktop().messages[0].caption, "Error");
  EXPECT_EQ(desktop().messages[0].icon, Icon::kWarning);
  EXPECT_TRUE(desktop().timer_running);
}

// Fails the n-th allocation (0: address table, 1: exclude table, 2: chunk).
struct FailingAllocator : CAllocator {
  explicit FailingAllocator(int fail_at) : fail_at_(fail_at) {}
  // The count is compared before it is raised, so fail_at 0 hits the first request. Requests
  // before and after the chosen one are served by the base class.
  void* Allocate(std::size_t bytes) override { return count_++ == fail_at_ ? nullptr : CAllocator::Allocate(bytes); }
  int fail_at_;
  int count_ = 0;
};

TEST_F(WorkCycleTest, AFailedAllocationIsReportedAndTheProgramEndsWithStatusOne) {
  const char* messages[] = {"Unable to allocate memory!", "Unable to allocate exclude list memory!",
                            "Could not allocate 100K memory!"};
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    HeadlessDesktop desktop;
    // Each round needs a new allocator and desktop, so that the request count and the message list
    // start empty. Both are declared before the frame because locals are destroyed in reverse
    // order and the frame holds on to them.
    FailingAllocator allocator(i);
    CMainFrame frame(desktop, files(), kTitleString, start().path(), &allocator);
    ASSERT_EQ(desktop.messages.size(), 1u);
    EXPECT_EQ(desktop.messages[0].text, messages[i]);
    EXPECT_FALSE(frame.View().StartedUp());
    EXPECT_EQ(frame.View().State(), STATE_QUIT);
    EXPECT_FALSE(desktop.timer_running);  // no tick ever runs on a missing buffer
  }
}

TEST_F(WorkCycleTest, TheTickRepaintsRefreshesButtonsAndRunsNoStepWhileBusy) {
  Start();
  WhileBusy([&] {
    // The request is made once and stays pending. The tick inside WhileBusy paints and makes the
    // buttons but leaves the step alone, and the later OnTimer(1) carries out this same request.
    test::CFrameAccess::RequestState(frame(), STATE_QUIT);
    frame().OnTimer(1);
    EXPECT_FALSE(desktop().quit_posted);
    EXPECT_GT(desktop().paints, 0);
    EXPECT_FALSE(desktop().buttons.empty());
  });
  frame().OnTimer(2);  // not our timer
  EXPECT_FALSE(desktop().quit_posted);
  frame().OnTimer(1);
  EXPECT_TRUE(desktop().quit_posted);
  EXPECT_EQ(desktop().exit_code, 1);
  EXPECT_TRUE(desktop().timer_running);  // STATE_QUIT asks nothing and stops nothing
  EXPECT_TRUE(desktop().messages.empty());
}

TEST_F(WorkCycleTest, CommandsRequestTheirStatesUnlessTheirGuardRefuses) {
  Start();
  struct Case {
    int command;
    int expected;
  } cases[] = {{ID_MERGE, STATE_MERGE}, {ID_MAILING_LIST, STATE_EXCLUDE}, {ID_RENAME, STATE_RENAME}};
  for (const auto& c : cases) {
    // The command accepted in the previous round left its own state behind, so each round goes
    // back to STATE_READY first.
    test::CFrameAccess::RequestState(frame(), STATE_READY);
    // A refused command is dropped, not queued: the state is still STATE_READY once the program is
    // idle again. The same command then takes effect at once, without a tick, because it merely
    // sets the state.
    WhileBusy([&] { desktop().Command(c.command); });
    EXPECT_EQ(frame().View().State(), STATE_READY) << c.command;
    desktop().Command(c.command);
    EXPECT_EQ(frame().View().State(), c.expected) << c.command;
  }
}

TEST_F(WorkCycleTest, CreateNewListScansOnlyFromReadyAndOtherwisePreparesAnew) {
  MakeFolder(start() / "scan");
  WriteFile(start() / "scan/a.txt", "ann@example.de bob@example.org");
  Start();
  COptionsRecord changed = frame().View().Settings();
  SetField(changed.szScanFolder, (start() / "scan").c_str());
  ASSERT_TRUE(frame().ApplyOptions(changed));
  // The new scan folder counts after a fresh preparation, which finds its files. Without these
  // ticks the command below would not start a scan.
  ASSERT_TRUE(TickUntilState(STATE_READY));
  desktop().Command(ID_CREATE_LIST);
  EXPECT_EQ(frame().View().State(), STATE_NEXT_FILE);
  // Each round expects a scan already under way: the command above starts the first, and the last
  // line of the loop starts the one for the next round.
  for (int state : {STATE_LIST_SAVED, STATE_LISTS_CREATED, STATE_MERGED, STATE_RENAMED, STATE_ERROR}) {
    // A whole scan's figures are on show when the end state is reached.
    ASSERT_TRUE(TickUntilState(STATE_SAVE_LIST)) << state;
    // One file found, two unique addresses and one file processed make 4. The figures must be
    // nonzero here, or the check for 0 after the command would prove nothing.
    ASSERT_EQ(frame().View().FilesFound() + frame().View().Unique() + frame().View().FilesProcessed(), 4) << state;
    // The end state is set directly, which skips the save step and its dialog.
    test::CFrameAccess::RequestState(frame(), state);
    desktop().Command(ID_CREATE_LIST);
    EXPECT_EQ(frame().View().State(), STATE_PREPARE) << state;
    EXPECT_EQ(frame().View().FilesFound() + frame().View().Unique() + frame().View().FilesProcessed(), 0) << state;
    ASSERT_TRUE(TickUntilState(STATE_READY)) << state;
    desktop().Command(ID_CREATE_LIST);
  }
}

TEST_F(WorkCycleTest, CancelZeroesTheCountersAndPreparesAnew) {
  MakeFolder(start() / "scan");
  WriteFile(start() / "scan/a.txt", "ann@example.de");
  WriteFile(start() / "scan/b.txt", "bob@example.org");
  WriteFile(start() / "scan/c.txt", "cy@example.net");
  Start();
  COptionsRecord changed = frame().View().Settings();
  SetField(changed.szScanFolder, (start() / "scan").c_str());
  ASSERT_TRUE(frame().ApplyOptions(changed));
  ASSERT_TRUE(TickUntilState(STATE_READY));
  desktop().Command(ID_CREATE_LIST);
  // Cancelled in the middle of the walk, with figures on show.
  ASSERT_TRUE(desktop().RunUntil([&] { return frame().View().Unique() > 0; }));
  ASSERT_EQ(frame().View().FilesFound(), 3);
  ASSERT_GT(frame().View().FilesProcessed(), 0);
  // Each file holds one address of its own, so fewer than 3 unique addresses means the walk has
  // not finished when Cancel comes.
  ASSERT_LT(frame().View().Unique(), 3);
  // Cancel is never refused, and it ends whatever made the program busy.
  WhileBusy([&] {
    desktop().Command(ID_CANCEL);
    EXPECT_EQ(frame().View().Busy(), 0);
  });
  EXPECT_EQ(frame().View().State(), STATE_PREPARE);
  EXPECT_EQ(frame().View().FilesFound() + frame().View().Unique() + frame().View().FilesProcessed(), 0);
  // Checked again after WhileBusy has returned: its clean-up must neither restore the busy mark
  // that Cancel cleared nor take the count below zero.
  EXPECT_EQ(frame().View().Busy(), 0);
  // The walk starts afresh: the next preparation counts every file again
  // and a new scan takes them all.
  ASSERT_TRUE(TickUntilState(STATE_READY));
  EXPECT_EQ(frame().View().FilesFound(), 3);
  EXPECT_EQ(frame().View().FilesProcessed(), 0);
  desktop().Command(ID_CREATE_LIST);
  ASSERT_TRUE(TickUntilState(STATE_SAVE_LIST));
  // Exactly 3 and 3 show a clean start. Figures carried over would exceed 3, and addresses left in
  // the table would count as duplicates and keep Unique below 3.
  EXPECT_EQ(frame().View().FilesProcessed(), 3);
  EXPECT_EQ(frame().View().Unique(), 3);
}

TEST_F(WorkCycleTest, DeleteNeedsTheEnabledButtonAndASelection) {
  Start();
  for (const char* name : {"a", "b"}) test::CFrameAccess::AddListName(frame(), name);
  test::CFrameAccess::RequestState(frame(), STATE_READY);
  test::CFrameAccess::RefreshButtons(frame());
  for (int command : {ID_DELETE, ID_DELETE_KEY}) {
    desktop().Command(command);  // nothing selected
    EXPECT_EQ(frame().View().State(), STATE_READY);
  }
  desktop().Select(ID_LISTS_BOX, 0);
  desktop().Select(ID_LISTS_BOX, 1);
  // The guard looks at the button's state as of the last refresh, not at the selection itself, so
  // a new selection has no effect until RefreshButtons has run.
  desktop().Command(ID_DELETE_KEY);  // selected, but the button is still disabled
  EXPECT_EQ(frame().View().State(), STATE_READY);
  test::CFrameAccess::RefreshButtons(frame());
  ASSERT_TRUE(frame().View().ButtonEnabled(BTN_DELETE));
  // Selection and button are both in order now, so the refusal here can come from the busy guard
  // alone.
  WhileBusy([&] {
    desktop().Command(ID_DELETE_KEY);
    EXPECT_EQ(frame().View().State(), STATE_READY);
  });
  desktop().Command(ID_DELETE_KEY);
  EXPECT_EQ(frame().View().State(), STATE_DELETE);
}

TEST_F(WorkCycleTest, ExitIsRefusedWhileBusyOrScanning) {
  Start();
  // Both ways out, the command and closing the window, are tried in each scan state. A refusal is
  // silent, so one look at the message list after the loop covers every attempt.
  for (int state : {STATE_OPEN_FILE, STATE_READ_CHUNK, STATE_NEXT_FILE}) {
    test::CFrameAccess::RequestState(frame(), state);
    desktop().Command(ID_EXIT);
    desktop().Close();
  }
  test::CFrameAccess::RequestState(frame(), STATE_READY);
  WhileBusy([&] { desktop().Command(ID_EXIT); });
  EXPECT_TRUE(desktop().messages.empty());
  EXPECT_FALSE(desktop().quit_posted);
}

TEST_F(WorkCycleTest, NoToTheQuitQuestionChangesNothing) {
  Start();
  // STATE_SAVE_LIST is not one of the states that refuse to exit, so the question does come up.
  // After a No the save step must still be pending.
  test::CFrameAccess::RequestState(frame(), STATE_SAVE_LIST);
  test::CFrameAccess::RefreshButtons(frame());
  const auto buttons = desktop().buttons.size();
  // The answer is queued first because Close() asks the question before it returns.
  desktop().answers.push_back(Answer::kNo);
  desktop().Close();
  ASSERT_EQ(desktop().messages.size(), 1u);
  EXPECT_EQ(desktop().messages[0].text, "Quit the Program?");
  EXPECT_EQ(desktop().messages[0].caption, "Exit");
  EXPECT_EQ(desktop().messages[0].icon, Icon::kQuestion);
  EXPECT_EQ(desktop().messages[0].buttons, Buttons::kYesNo);
  EXPECT_FALSE(desktop().quit_posted);
  EXPECT_TRUE(desktop().timer_running);
  EXPECT_EQ(desktop().buttons.size(), buttons);
  EXPECT_EQ(desktop().list_boxes.size(), 2u);
  EXPECT_EQ(frame().View().State(), STATE_SAVE_LIST);
}

TEST_F(WorkCycleTest, YesToTheQuitQuestionStopsEverythingAndEndsWithStatusOne) {
  Start();
  test::CFrameAccess::RequestState(frame(), STATE_READY);
  test::CFrameAccess::RefreshButtons(frame());
  desktop().answers.push_back(Answer::kYes);
  desktop().Command(ID_EXIT);
  EXPECT_TRUE(desktop().quit_posted);
  EXPECT_EQ(desktop().exit_code, 1);
  EXPECT_FALSE(desktop().timer_running);
  EXPECT_TRUE(desktop().buttons.empty());
  EXPECT_TRUE(desktop().list_boxes.empty());
  // A refresh makes missing buttons, so one arriving after the close would bring them back if the
  // frame did not know that it is closing.
  test::CFrameAccess::RefreshButtons(frame());  // no button is made once closing
  EXPECT_TRUE(desktop().buttons.empty());
}

// The status lines as printing them with their formats gives them: numbers
// of every size and sign, and a line longer than its 300 bytes cut there.
TEST_F(WorkCycleTest, StatusLinesAreComposedAsTheirFormatsPrintThem) {
  Start();
  CMainFrame& f = frame();
  // Drawing is thrown away: the test reads the composed text from StatusLines(), and PaintStatus
  // merely needs something to draw on.
  struct NullSurface final : IDrawingSurface {
    void DrawRectangle(const Rect&, Color) override {}
    void SetTransparentText() override {}
    void SetTextColor(Color) override {}
    void DrawText(int, int, const char*, int) override {}
  } surface;
  // "Processing: " has 12 characters, so the full line would have 361, well past the 299 that fit
  // before the terminator. The frame's file name buffer must keep at least 287 of the 349 for the
  // line to fill up.
  const std::string long_name(349, 'n');
  // The lowest value is one above the smallest int: negating the smallest would overflow, and so
  // would the n - 1 below, which here just reaches it.
  for (const int n : {0, 1, 7, -1, 100000, 2147483647, -2147483647}) {
    SCOPED_TRACE(n);
    test::CFrameAccess::RequestState(f, STATE_READ_CHUNK);
    test::CFrameAccess::Counts(f).m_nFilesFound = n;
    // The minus binds first and the division drops the fraction: 7 gives -2, and 2147483647 gives
    // -715827882.
    test::CFrameAccess::Counts(f).m_nFilesProcessed = -n / 3;
    test::CFrameAccess::Counts(f).m_nUnique = n;
    std::snprintf(test::CFrameAccess::CurrentFile(f), sizeof(test::CFrameAccess::CurrentFile(f)), "%s", long_name.c_str());
    f.PaintStatus(surface);
    // Printed in full, then cut where a status line ends.
    char want[1024];
    // Puts the terminator at the last byte of a status line. On a shorter text this lands behind
    // its end and changes nothing.
    const auto cut = [&want] { want[kStatusLineSize - 1] = 0; };
    std::snprintf(want, sizeof(want), "Files Found: %d         Processed: %d", n, -n / 3);
    EXPECT_STREQ(f.View().StatusLines()[1], want);
    std::snprintf(want, sizeof(want), "Processing: %s", long_name.c_str());
    cut();
    EXPECT_STREQ(f.View().StatusLines()[2], want);
    // Shows that the line really was cut at its full length, which equal strings alone would not
    // tell.
    EXPECT_EQ(std::strlen(f.View().StatusLines()[2]), kStatusLineSize - 1u);
    std::snprintf(want, sizeof(want), "Unique Addresses: %d", n);
    EXPECT_STREQ(f.View().StatusLines()[3], want);

    test::CFrameAccess::RequestState(f, STATE_LISTS_CREATED);
    test::CFrameAccess::Counts(f).m_nListsCreated = n;
    test::CFrameAccess::Counts(f).m_nAddressCount = n;
    test::CFrameAccess::Counts(f).m_nExcluded = n / 2;
    f.PaintStatus(surface);
    const char* name = f.View().Settings().szMailingListName;
    // A single list is named alone; otherwise the range ends at n - 1, so 7 lists run from 0 to 6.
    // Zero gets no special case and prints a range ending in -1.
    if (n == 1)
      std::snprintf(want, sizeof(want), "1 list created: (%s0.txt)", name);
    else
      std::snprintf(want, sizeof(want), "%d lists created: (%s0.txt - %s%d.txt)", n, name, name, n - 1);
    cut();
    EXPECT_STREQ(f.View().StatusLines()[0], want);
    // The count shown is what remains after exclusion: for 7 addresses with 3 excluded it is 4. n
    // / 2 has the sign of n, so the subtraction cannot overflow.
    std::snprintf(want, sizeof(want), "E-mail Addresses: %d", n - n / 2);
    EXPECT_STREQ(f.View().StatusLines()[1], want);
  }
}

}  // namespace
}  // namespace velnor
