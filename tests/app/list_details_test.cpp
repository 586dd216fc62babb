// SPDX-License-Identifier: MIT
// List Details from the frame's side: the numbers the list component gives,
// in any state and from either box, none for a list that cannot be read
// whole, and the chart saved only where the program keeps nothing.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/main_frame.h"
#include "lists/list_stats.h"
#include "platform/headless/headless_desktop.h"
#include "support/memory_file_system.h"
#include "support/options_support.h"

namespace velnor {
namespace {

using test::FsOp;

constexpr const char* kStart = "/w";
constexpr const char* kList = "/w/Lists/L";
// The first eight bytes are the PNG signature and the rest is no real image. A save of these bytes
// succeeds below, so a test needs no genuine picture.
const std::string kPng = std::string("\x89PNG\r\n\x1a\n", 8) + "chart";

class ListDetailsTest : public ::testing::Test {
 protected:
  // The settings, the list and the mail must be in place before the frame is constructed, because
  // the loop then runs it straight to STATE_READY on what it finds there.
  ListDetailsTest() {
    fs_.AddFolder("/w/Lists");
    COptionsRecord rec{};
    ApplyDefaults(rec, DefaultsKind::kCreation);
    SetField(rec.szScanFolder, "/mail");
    SetField(rec.szOutputFolder, "/w/Lists");
    fs_.AddFile("/w/options.dat", test::RecordBytes(rec));
    // Three addresses in two domains once case is ignored. The last line has neither comma nor
    // line end, yet it has to be counted.
    fs_.AddFile(kList, "ann@example.de,\r\nbob@EXAMPLE.de,\r\ncid@example.net");
    // Forty files leave the scan far from done when the first test stops it after three.
    for (int i = 0; i < 40; ++i) fs_.AddFile("/mail/f" + std::to_string(i) + ".txt", "u@example.org");
    frame_ = std::make_unique<CMainFrame>(desktop_, fs_, kTitleString, kStart);
    desktop_.RunUntil([this] { return frame_->View().State() == STATE_READY; }, 100);
  }
  std::vector<std::string> Texts() const {
    std::vector<std::string> texts;
    for (const MessageRecord& m : desktop_.messages) texts.push_back(m.text);
    return texts;
  }

  // Members are destroyed in reverse order, so the frame goes first, while the file system and
  // desktop it was built on still exist.
  test::MemoryFileSystem fs_;
  HeadlessDesktop desktop_;
  std::unique_ptr<CMainFrame> frame_;
};

TEST_F(ListDetailsTest, EitherBoxInAnyStateShowsTheComponentsNumbers) {
  CListDetails want;
  // The expected value comes from the component itself, so the test checks that the frame passes
  // the numbers on unchanged, not how they are worked out.
  ASSERT_EQ(ReadListDetails(fs_, kList, "L", kTopDomains, want), ListRead::kWhole);
  const int index = desktop_.ListFindExact(ID_LISTS_BOX, "L");
  ASSERT_GE(index, 0);
  frame_->OnListDetails(ID_LISTS_BOX, index);
  // In the middle of a scan, which goes on as it was.
  desktop_.Command(ID_CREATE_LIST);
  desktop_.RunUntil([this] { return frame_->View().FilesProcessed() == 3; }, 1000);
  // The state is remembered rather than named: what matters is that showing details leaves it, and
  // the count of 3, untouched.
  const int state = frame_->View().State();
  frame_->OnListDetails(ID_EXCLUDE_BOX, index);
  EXPECT_EQ(frame_->View().State(), state);
  EXPECT_EQ(frame_->View().FilesProcessed(), 3);
  ASSERT_EQ(desktop_.details_shown.size(), 2u);
  EXPECT_EQ(desktop_.details_shown[0], want);
  EXPECT_EQ(desktop_.details_shown[1], want);
  // Guards the two comparisons above, which would also hold if every result were equally empty.
  EXPECT_EQ(want.addresses, 3);
  // No item there: nothing.
  frame_->OnListDetails(ID_LISTS_BOX, 99);
  EXPECT_EQ(desktop_.details_shown.size(), 2u);
  EXPECT_TRUE(desktop_.messages.empty());
}

TEST_F(ListDetailsTest, AListThatCannotBeReadWholeShowsNoNumbers) {
  // The fault is set after start-up, so it strikes the read made for the details.
  fs_.Fail(FsOp::kReadLine, kList, 20);
  frame_->OnListDetails(ID_LISTS_BOX, desktop_.ListFindExact(ID_LISTS_BOX, "L"));
  EXPECT_TRUE(desktop_.details_shown.empty());
  EXPECT_EQ(Texts(), std::vector<std::string>{"Unable to read " + test::SystemPath("/w/Lists/L")});
}

TEST_F(ListDetailsTest, TheChartIsSavedOnlyWhereTheProgramKeepsNothing) {
  fs_.AddFile("/w/notes.txt", "keep me");
  fs_.AddFile("/w/old.png", std::string("\x89PNG\r\n\x1a\n", 8) + "old");
  struct Case {
    const char* path;
    const char* refusal;  // nullptr: saved
  };
  // The order of the checks shows here: /w/Lists/L also lies in the output folder, but is refused
  // as a list. An existing file is replaced only if it begins as a PNG, which old.png does and
  // notes.txt does not.
  const Case cases[] = {
      {"/w/chart.png", nullptr},
      {"/w/old.png", nullptr},
      {"/w/Lists/chart.png", "it lies in the output folder, where it would be taken for a list"},
      {"/w/Lists/L", "it is a list"},
      {"/w/options.dat", "it is a file of the program"},
      {"/w/notes.txt", "a file that is not a PNG picture is there"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    desktop_.messages.clear();
    // Taken before the call, so that a refusal which still touched the file would show.
    const std::string before = fs_.FileBytes(c.path);
    frame_->OnSaveListChart(c.path, kPng);
    if (c.refusal == nullptr) {
      EXPECT_TRUE(desktop_.messages.empty());
      EXPECT_EQ(fs_.FileBytes(c.path), kPng);
    } else {
      EXPECT_EQ(Texts(), std::vector<std::string>{"The chart cannot be saved to " + std::string(c.path) + ": " + c.refusal});
      EXPECT_EQ(fs_.FileBytes(c.path), before);
    }
  }
  desktop_.messages.clear();
  // Closing comes after the bytes have been handed over, so a failure this late must still be
  // reported and leave no partial file behind.
  fs_.Fail(FsOp::kClose, "");
  frame_->OnSaveListChart("/w/new.png", kPng);
  EXPECT_EQ(Texts(), std::vector<std::string>{"Could not save the chart to /w/new.png"});
  EXPECT_FALSE(fs_.HasFile("/w/new.png"));
}

}  // namespace
}  // namespace velnor
