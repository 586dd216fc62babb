// SPDX-License-Identifier: MIT
// The notice table: every id renders to the caption, text, icon and buttons
// its box has always shown, byte for byte, and every box captioned "Error"
// is a failure.

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "app/notices.h"

namespace velnor {
namespace {

// One expected box. The text is written out in full instead of being built from a pattern, so a
// slip in the renderer cannot repeat itself in the expectation.
struct Row {
  NoticeId id;
  NoticeKind kind;
  const char* caption;
  Icon icon;
  Buttons buttons;
  const char* text;  // with the arguments below
};

// Arguments that show where each one lands; a brace of an argument is text.
CNotice Arguments(NoticeId id) {
  // Every field is filled for every id, whether its text uses it or not. A row such as "Quit the
  // Program?" therefore also proves that unused arguments stay out, and the error number 13
  // appears in no row at all.
  return CNotice{.id = id,
                 .path = "/home/u/work/Lists/a {path}.txt",
                 .name = "old mail.txt",
                 .count = 12345,
                 .error = 13,
                 .reason = "it is a list"};
}

constexpr NoticeKind E = NoticeKind::kError;
constexpr NoticeKind W = NoticeKind::kWarning;
constexpr NoticeKind Q = NoticeKind::kQuestion;
// The warning icon serves the error rows as well as the one warning row, so the icon alone does
// not tell those two kinds apart.
constexpr Icon kWarn = Icon::kWarning;
constexpr Icon kAsk = Icon::kQuestion;
constexpr Buttons kOk = Buttons::kOk;
constexpr Buttons kYesNo = Buttons::kYesNo;
// A macro, because adjacent string literals join at compile time and a constant would not. It must
// stay equal to the path given in Arguments(), and it is undefined right after the table so that
// so short a name does not leak further.
#define P "/home/u/work/Lists/a {path}.txt"

// The order of the rows does not matter, since each is looked up by its own id. Different ids may
// share a text: both kListUnopened and kCaughtUnopened give "Unable to open" with the path, so a
// row is not identified by its text.
const std::vector<Row> kToday = {
    {NoticeId::kAcceleratorsUnloaded, E, "Error", kWarn, kOk, "Cannot Load Accelerators"},
    {NoticeId::kHandOffFileUndeletable, E, "Error", kWarn, kOk, "Unable to delete " P},
    {NoticeId::kAddressMemoryUnallocated, E, "Error", kWarn, kOk, "Unable to allocate memory!"},
    {NoticeId::kExcludeMemoryUnallocated, E, "Error", kWarn, kOk, "Unable to allocate exclude list memory!"},
    {NoticeId::kChunkMemoryUnallocated, E, "Error", kWarn, kOk, "Could not allocate 100K memory!"},
    {NoticeId::kDefaultFolderTooLong, E, "Error", kWarn, kOk, "Folder path is too long: " P},
    {NoticeId::kOptionsUnreadable, E, "Error", kWarn, kOk,
     "Unable to open " P "; the default settings are used and it is not replaced."},
    {NoticeId::kListsBoxUncreated, E, "Error", kWarn, kOk, "Could not create Lists listbox!"},
    {NoticeId::kExcludeBoxUncreated, E, "Error", kWarn, kOk, "Could not create Exclude Lists listbox!"},
    {NoticeId::kButtonUncreated, E, "Error", kWarn, kOk, "Could not create old mail.txt button!"},
    {NoticeId::kAnotherRun, E, "Error", kWarn, kOk, "Another Velnor E-Mail Extractor is working in this folder."},
    {NoticeId::kNoOutputFolder, E, "Error", kWarn, kOk,
     "No folder to save files to is set in " P ": choose one with Set Options."},
    {NoticeId::kScanFolderTooLong, E, "Error", kWarn, kOk, "Folder path is too long!"},
    {NoticeId::kSettingsUnwritten, E, "Error", kWarn, kOk, "Could not write file!"},
    {NoticeId::kScanFolderUnopened, E, "Error", kWarn, kOk, "Could not open folder to scan " P},
    {NoticeId::kInputUnopened, E, "Error", kWarn, kOk, "Could not open input file old mail.txt"},
    {NoticeId::kInputUnread, E, "Error", kWarn, kOk, "Could not read input file old mail.txt"},
    {NoticeId::kRejectUnwritten, E, "Error", kWarn, kOk, "Unable to write " P},
    {NoticeId::kTableFull, E, "Error", kWarn, kOk, "The address table is full; 12345 addresses were not stored."},
    {NoticeId::kDecodersMissing, E, "Error", kWarn, kOk,
     "Could not load the decoders of documents and mail: it is a list"},
    {NoticeId::kReportRefused, E, "Error", kWarn, kOk, "The report cannot be written to " P ": it is a list"},
    {NoticeId::kReportUnwritten, E, "Error", kWarn, kOk, "Could not write report " P},
    {NoticeId::kListUnopened, E, "Error", kWarn, kOk, "Unable to open " P},
    {NoticeId::kListUnread, E, "Error", kWarn, kOk, "Unable to read " P},
    {NoticeId::kListNameTaken, W, "List Already Exists!", kWarn, kOk,
     "A list named \"old mail.txt\" exists already in " P "; please choose another name."},
    {NoticeId::kListUnsaved, E, "Error", kWarn, kOk, "Unable to create sorted file!"},
    {NoticeId::kConfirmDelete, Q, "Please Confirm Delete!", kAsk, kYesNo,
     "Permanently DELETE the list \"old mail.txt\"?"},
    {NoticeId::kListUndeletable, E, "Error", kWarn, kOk, "Unable to delete " P},
    {NoticeId::kListUnrenamed, E, "Error", kWarn, kOk, "Unable to rename " P},
    {NoticeId::kNoListSelected, E, "Error", kWarn, kOk, "You need to select a list from the first column."},
    {NoticeId::kMaxPerListBelowOne, E, "Error", kWarn, kOk,
     "Max E-mail addresses in each Mailing List must be at least 1!"},
    {NoticeId::kCaughtUnopened, E, "Error", kWarn, kOk, "Unable to open " P},
    {NoticeId::kCaughtUnwritten, E, "Error", kWarn, kOk, "Unable to write " P},
    {NoticeId::kOverwriteQuestion, Q, "File Already Exists!", kAsk, kYesNo,
     "Is it OK to overwrite file old mail.txt?"},
    {NoticeId::kMailingListUnwritten, E, "Error", kWarn, kOk, "Unable to create file " P},
    {NoticeId::kChartRefused, E, "Error", kWarn, kOk, "The chart cannot be saved to " P ": it is a list"},
    {NoticeId::kChartUnwritten, E, "Error", kWarn, kOk, "Could not save the chart to " P},
    {NoticeId::kQuitQuestion, Q, "Exit", kAsk, kYesNo, "Quit the Program?"},
};
#undef P

TEST(NoticeTable, EveryIdRendersTodaysBoxByteForByte) {
  // A set drops repeats, so comparing its size with the number of rows reveals an id that was
  // entered twice.
  std::set<int> seen;
  for (const Row& row : kToday) {
    // Names the row in a failure message, as the checks in the loop are the same for all rows.
    SCOPED_TRACE(row.text);
    seen.insert(static_cast<int>(row.id));
    const CRenderedNotice box = RenderNotice(Arguments(row.id));
    EXPECT_EQ(box.caption, row.caption);
    EXPECT_EQ(box.text, row.text);
    EXPECT_EQ(box.icon, row.icon);
    EXPECT_EQ(box.buttons, row.buttons);
    EXPECT_EQ(KindOf(row.id), row.kind);
  }
  // Each id once: a new id comes with its row here.
  EXPECT_EQ(seen.size(), kToday.size());
  // With no repeats, as many ids as kNoticeIdCount means that none lacks a row. Adding an id
  // without a row fails here.
  EXPECT_EQ(static_cast<int>(seen.size()), kNoticeIdCount);
}

TEST(NoticeTable, ABoxCaptionedErrorIsAFailureAndOnlyQuestionsAskYesOrNo) {
  for (int i = 0; i < kNoticeIdCount; ++i) {
    // The cast relies on the ids being numbered from 0 to kNoticeIdCount - 1 without gaps, so an
    // id given a value of its own would break this walk.
    const auto id = static_cast<NoticeId>(i);
    // Only the id is set. Caption, buttons and kind are what this test compares, and they must
    // hold without any arguments.
    const CRenderedNotice box = RenderNotice({.id = id});
    SCOPED_TRACE(box.text);
    if (box.caption == kErrorCaption) {
      // Checked in one direction only: the caption implies the kind. An error under another
      // caption passes here and is left to the last check of the loop.
      EXPECT_EQ(KindOf(id), NoticeKind::kError);
    }
    // An equality of two conditions, so it fails both for a question without Yes and No and for
    // any other notice that offers them.
    EXPECT_EQ(box.buttons == Buttons::kYesNo, KindOf(id) == NoticeKind::kQuestion);
    // The desktop's own reading of a box agrees with the notice's kind.
    const MessageKind shown = velnor::KindOf(box.caption, box.buttons);
    // The desktop judges from caption and buttons alone, without the id. Only the error side is
    // compared, as the two kinds are separate enumerations.
    EXPECT_EQ(shown == MessageKind::kError, KindOf(id) == NoticeKind::kError);
  }
}

TEST(NoticeTable, ArgumentsAreTakenAsTheyAreAndEmptyOnesLeaveNothing) {
  // Nothing of an argument is read as a placeholder, and no byte is dropped.
  const std::string odd("{name}\x01\xff{", 9);
  // The path contains "{name}" while the name is empty. If inserted text were searched again for
  // placeholders, those six characters would vanish from the result. The explicit length of 9
  // covers the six, the two odd bytes and the last lone brace.
  EXPECT_EQ(RenderNotice({.id = NoticeId::kListUnopened, .path = odd}).text, "Unable to open " + odd);
  // Here the argument contains the very placeholder it replaces, so a renderer that substituted
  // repeatedly would expand it again.
  EXPECT_EQ(RenderNotice({.id = NoticeId::kConfirmDelete, .name = odd}).text,
            "Permanently DELETE the list \"" + odd + "\"?");
  // The count is printed as a signed number; a negative one is neither clamped to zero nor turned
  // into a huge positive value.
  EXPECT_EQ(RenderNotice({.id = NoticeId::kTableFull, .count = -1}).text,
            "The address table is full; -1 addresses were not stored.");
  // The space before the missing path stays: the fixed part of a text is not trimmed when its
  // argument is empty.
  EXPECT_EQ(RenderNotice({.id = NoticeId::kScanFolderUnopened}).text, "Could not open folder to scan ");
}

}  // namespace
}  // namespace velnor
