// SPDX-License-Identifier: MIT
// The notices a scripted run raises on the headless desktop, in order, with
// their arguments; each box shows its notice as the table renders it; and
// the status area's value, which painting draws and the command line prints.

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "app/main_frame.h"
#include "platform/headless/headless_desktop.h"
#include "support/memory_file_system.h"
#include "support/options_support.h"

namespace velnor {
namespace {

using test::FsOp;

constexpr const char* kStart = "/home/u/work";
constexpr const char* kScan = "/home/u/mail";
constexpr const char* kOut = "/home/u/work/Lists";

// Keeps a copy of each notice together with the number of boxes shown at that moment. The two
// vectors grow in step, so one index serves both, and the count proves later that a notice came
// before its own box.
class RecordingListener final : public INoticeListener {
 public:
  // Only a reference is kept, so the desktop has to outlive the listener.
  explicit RecordingListener(const HeadlessDesktop& desktop) : desktop_(desktop) {}
  void OnNotice(const CNotice& notice) override {
    // Told before its box is shown.
    boxes_before.push_back(desktop_.messages.size());
    notices.push_back(notice);
  }
  std::vector<NoticeId> Ids() const {
    std::vector<NoticeId> ids;
    for (const CNotice& n : notices) ids.push_back(n.id);
    return ids;
  }
  std::vector<CNotice> notices;
  std::vector<std::size_t> boxes_before;

 private:
  const HeadlessDesktop& desktop_;
};

// A test writes its settings and files first, then calls Start(), then Press() for each command.
// Faults and scripted answers must be set before the call that meets them, since each of these
// calls runs the frame until it rests again.
class NoticesTest : public ::testing::Test {
 protected:
  NoticesTest() {
    fs_.AddFolder(kStart);
    fs_.AddFolder(kOut);
  }
  // Starts from the creation defaults and overrides just the two folders. The scan folder is not
  // created here, which lets a test name one that does not exist.
  void Settings(const char* scan_folder) {
    COptionsRecord rec{};
    ApplyDefaults(rec, DefaultsKind::kCreation);
    SetField(rec.szScanFolder, scan_folder);
    SetField(rec.szOutputFolder, kOut);
    fs_.AddFile(std::string(kStart) + "/options.dat", test::RecordBytes(rec));
  }
  // A file of the output folder as the program names it.
  static std::string Out(const std::string& name) { return test::SystemPath(std::string(kOut) + "/" + name); }
  CMainFrame& Start() {
    frame_ = std::make_unique<CMainFrame>(desktop_, fs_, kTitleString, kStart, nullptr, &listener_);
    Settle();
    return *frame_;
  }
  // The tick before the wait gives a frame that is still at rest the chance to take up new work;
  // the wait then covers whatever that work needs.
  void Settle() {
    desktop_.Tick();
    desktop_.RunUntil([this] { return frame_->View().AtRest(); }, 10000);
  }
  void Press(int command) {
    desktop_.Tick();
    desktop_.Command(command);
    Settle();
  }
  // Every box shows the notice raised just before it, as the table renders it.
  void ExpectBoxesShowTheirNotices() {
    // An assertion that stops the helper, because the loop indexes both vectors by the same
    // number.
    ASSERT_EQ(desktop_.messages.size(), listener_.notices.size());
    for (std::size_t i = 0; i < listener_.notices.size(); ++i) {
      const CRenderedNotice want = RenderNotice(listener_.notices[i]);
      const MessageRecord& shown = desktop_.messages[i];
      // Notice i must find exactly i boxes: the earlier ones all shown, its own not yet. For the
      // third notice, index 2, that is two boxes.
      EXPECT_EQ(listener_.boxes_before[i], i);
      EXPECT_EQ(shown.caption, want.caption);
      EXPECT_EQ(shown.text, want.text);
      EXPECT_EQ(shown.buttons, want.buttons);
      EXPECT_EQ(shown.owner, "");
    }
  }

  test::MemoryFileSystem fs_;
  HeadlessDesktop desktop_;
  // Declared after the desktop it refers to and before the frame that is given its address, so it
  // is built and destroyed in an order that keeps both links valid.
  RecordingListener listener_{desktop_};
  std::unique_ptr<CMainFrame> frame_;
};

TEST_F(NoticesTest, AScriptedRunRaisesItsNoticesInOrderWithTheirArguments) {
  // This folder is never added to the file system, so opening it fails at start-up.
  Settings("/home/u/gone");
  fs_.AddFile(Out("first.txt"), "ann@example.de,\r\n");
  fs_.AddFile(Out("second.txt"), "bob@example.org,\r\n");
  fs_.Fail(FsOp::kDelete, Out("second.txt"));
  // Set before Start(), since the accelerators are loaded during start-up and theirs is the first
  // notice.
  desktop_.fail_accelerators = true;
  CMainFrame& frame = Start();  // start-up, and the preparation of a folder that is gone

  Press(ID_MAILING_LIST);  // nothing selected
  desktop_.Select(ID_LISTS_BOX, 0);
  desktop_.Select(ID_LISTS_BOX, 1);
  // The answers are used in the order of the selected lists: No keeps first.txt, Yes goes on to
  // delete second.txt and runs into the fault set above.
  desktop_.answers = {Answer::kNo, Answer::kYes};
  Press(ID_DELETE);  // first.txt kept, second.txt cannot go
  desktop_.answers = {Answer::kNo};
  Press(ID_EXIT);

  // Start-up gives the first two and the mailing list button the third. Deleting gives both
  // questions, the failure, and a second complaint about the scan folder, which is tried again
  // afterwards. Exit adds the question at the end.
  EXPECT_EQ(listener_.Ids(),
            (std::vector<NoticeId>{NoticeId::kAcceleratorsUnloaded, NoticeId::kScanFolderUnopened,
                                   NoticeId::kNoListSelected, NoticeId::kConfirmDelete, NoticeId::kConfirmDelete,
                                   NoticeId::kListUndeletable, NoticeId::kScanFolderUnopened,
                                   NoticeId::kQuitQuestion}));
  EXPECT_EQ(listener_.notices[1].path, "/home/u/gone");
  EXPECT_EQ(listener_.notices[3].name, "first.txt");
  EXPECT_EQ(listener_.notices[4].name, "second.txt");
  // The failure carries the full path, whereas the question before it carries the bare name of the
  // same list.
  EXPECT_EQ(listener_.notices[5].path, Out("second.txt"));
  ExpectBoxesShowTheirNotices();
  // The last question was answered No, so the program must stay open and return to the ready
  // state.
  EXPECT_FALSE(desktop_.quit_posted);
  EXPECT_EQ(frame.View().State(), STATE_READY);
}

TEST_F(NoticesTest, AScanTellsOfWhatItCouldNotReadWithTheErrorAndSavesTheRest) {
  Settings(kScan);
  fs_.AddFile(std::string(kScan) + "/a.txt", "ann@example.de and bob@example.org");
  fs_.AddFile(std::string(kScan) + "/b.txt", "carl@example.com and more text");
  // The error number 5 given to the fault has to arrive unchanged in the notice's error field,
  // which no box text shows.
  fs_.Fail(test::FsFault{FsOp::kRead, std::string(kScan) + "/b.txt", 8, /*error=*/5});
  // Rejected, and no reject file can be opened.
  fs_.AddFile(std::string(kScan) + "/c.txt", "x@y @example.com " + std::string(90, 'q') + "@example.com");
  for (const char* reject : {"rejected.txt", "too_shrt.txt", "too_long.txt"}) fs_.Fail(FsOp::kOpen, Out(reject));
  Start();
  // Queued before the press, because the dialog asking for the list's name opens while Press() is
  // still running.
  desktop_.dialog_scripts.push_back([](HeadlessDialog& d) {
    d.Type(kNameBox, "new.txt");
    d.Press(1);
  });
  Press(ID_CREATE_LIST);

  const std::vector<NoticeId> ids = listener_.Ids();
  // Calling front() on an empty vector is undefined, so the test stops here if nothing was raised.
  ASSERT_FALSE(ids.empty());
  EXPECT_EQ(ids.front(), NoticeId::kInputUnread);
  EXPECT_EQ(listener_.notices.front().name, "b.txt");
  EXPECT_EQ(listener_.notices.front().path, test::SystemPath(std::string(kScan) + "/b.txt"));
  EXPECT_EQ(listener_.notices.front().error, 5);
  // Looks for at least one such notice, without fixing how many of the three reject files raise
  // one or in what order.
  EXPECT_NE(std::find(ids.begin(), ids.end(), NoticeId::kRejectUnwritten), ids.end());
  for (const CNotice& n : listener_.notices) EXPECT_EQ(KindOf(n.id), NoticeKind::kError);
  ExpectBoxesShowTheirNotices();
  // None of the faults ends the scan: the list is still saved under the name typed in the dialog.
  EXPECT_EQ(frame_->View().State(), STATE_LIST_SAVED);
  EXPECT_TRUE(fs_.HasFile(Out("new.txt")));
}

TEST_F(NoticesTest, EachButtonThatCannotBeMadeIsNamedAsItWasAlways) {
  Settings(kScan);
  fs_.AddFolder(kScan);
  desktop_.fail_button_create = true;
  // Built by hand instead of through Start(), so that exactly one tick runs and the boxes are
  // those of a single attempt at the buttons.
  frame_ = std::make_unique<CMainFrame>(desktop_, fs_, kTitleString, kStart, nullptr, &listener_);
  desktop_.Tick();  // the first tick makes the buttons of the ready state
  std::vector<std::string> texts;
  for (const MessageRecord& m : desktop_.messages) texts.push_back(m.text);
  // Compared whole, so the order in which the six buttons are made counts as well as their names.
  EXPECT_EQ(texts, (std::vector<std::string>{"Could not create Create button!", "Could not create Merge button!", "Could not create Delete button!",
                                             "Could not create Filtered List button!",
                                             "Could not create Rename button!",
                                             "Could not create Set Folder button!"}));
  for (const CNotice& n : listener_.notices) EXPECT_EQ(n.id, NoticeId::kButtonUncreated);
}

TEST(StatusArea, EachLineRendersItsFactsAndIsCutAtItsEnd) {
  CStatusArea status;
  status.folder = "/HOME/U/MAIL";
  status.files_found = 3;
  status.files_processed = -1;
  // Longer than a line can hold. "Processing: " takes 12 characters and the closing zero one, so
  // kStatusLineSize - 1 - 12 letters are expected to remain.
  status.current_file = std::string(400, 'n');
  status.unique = 2147483647;
  status.list_name = "List No. 0";
  status.mailing_list_name = "ml";
  status.lists_created = 1;
  status.addresses = 0;
  status.excluded = 7;
  status.merge_total = 100000;
  status.renamed_from = "a";
  // The length 3 is needed to get the zero byte into the string at all. The expected line stops
  // after "b", losing even the closing quote.
  status.renamed_to = std::string("b\0c", 3);
  const struct {
    StatusLine what;
    std::string line;
  } kCases[] = {
      {StatusLine::kEmpty, ""},
      {StatusLine::kFolder, "Folder to Scan:  /HOME/U/MAIL"},
      {StatusLine::kFiles, "Files Found: 3         Processed: -1"},
      {StatusLine::kProcessing, "Processing: " + std::string(kStatusLineSize - 1 - 12, 'n')},
      {StatusLine::kUnique, "Unique Addresses: 2147483647"},
      {StatusLine::kNewListName, "New list name: List No. 0"},
      {StatusLine::kBeginHint, "To begin creating list,"},
      {StatusLine::kClickHint, "Click <Create New List> button"},
      {StatusLine::kListsCreated, "1 list created: (ml0.txt)"},
      {StatusLine::kAddresses, "E-mail Addresses: 0"},
      {StatusLine::kExcluded, "Addresses excluded: 7"},
      {StatusLine::kMergeTotal, "Total E-mail addresses: 100000"},
      {StatusLine::kMergedTo, "Merged to new list: List No. 0"},
      // A name ends at its first zero byte, as the drawn text does.
      {StatusLine::kRenamed, "List \"a\" renamed to \"b"},
  };
  for (const auto& c : kCases) {
    // Row 2 is reused for every case, so a shorter text must fully replace the longer one before
    // it, as the unique count does after the cut line.
    status.Show(2, c.what);
    EXPECT_EQ(status.Line(2), c.line);
    EXPECT_STREQ(status.Lines()[2], c.line.c_str());
  }
  // The last name is numbered one below the count, so zero lists give ml-1.txt. The singular
  // wording with one name belongs to a count of exactly 1.
  status.lists_created = 0;
  status.Show(0, StatusLine::kListsCreated);
  EXPECT_EQ(status.Line(0), "0 lists created: (ml0.txt - ml-1.txt)");
  // Clears from row 1 to the end, not row 1 alone: row 2 still held the renamed line from the
  // loop.
  status.Clear(1);
  for (int i = 1; i < kStatusLines; ++i) EXPECT_EQ(status.Line(i), "");
}

}  // namespace
}  // namespace velnor
