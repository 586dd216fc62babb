// SPDX-License-Identifier: MIT
#include "app/notices.h"

#include <array>
#include <string_view>

#include "lists/list_file.h"
#include "platform/file_system.h"
#include "platform/run_lock.h"
#include "settings/handoff.h"
#include "settings/options_record.h"

namespace velnor {
namespace {

// Turns a typed notice into the caption, text, icon and buttons of its box, and adds the file
// system's last noted failure to a notice. A constant table holds one row per id. RenderNotice and
// KindOf both reach their row by using the id as an index, so the table's order is checked at
// compile time. The WithNotedFailure functions work on the notice before it is raised and never
// touch the table, so facts such as the error number travel in the notice even where the box's
// text leaves them out.
struct CNoticeRow {
  NoticeId id;
  NoticeKind kind;
  const char* caption;
  Icon icon;
  Buttons buttons;
  // The text, with {path}, {name}, {count} and {reason} standing for the
  // notice's arguments.
  const char* text;
};

// Short names keep a row on one line; kInformation has none because no row uses it.
constexpr NoticeKind E = NoticeKind::kError;
constexpr NoticeKind W = NoticeKind::kWarning;
constexpr NoticeKind Q = NoticeKind::kQuestion;
constexpr Icon kWarn = Icon::kWarning;
constexpr Icon kAsk = Icon::kQuestion;
constexpr Buttons kOk = Buttons::kOk;
constexpr Buttons kYesNo = Buttons::kYesNo;

// A new id needs its row at the same position as in the enum. A text need not show each argument
// its notice carries: kSettingsUnwritten has a path and a reason, but its box shows neither.
constexpr std::array<CNoticeRow, kNoticeIdCount> kTable = {{
    {NoticeId::kAcceleratorsUnloaded, E, kErrorCaption, kWarn, kOk, "Cannot Load Accelerators"},
    {NoticeId::kHandOffFileUndeletable, E, kErrorCaption, kWarn, kOk, "Unable to delete {path}"},
    {NoticeId::kAddressMemoryUnallocated, E, kErrorCaption, kWarn, kOk, "Unable to allocate memory!"},
    {NoticeId::kExcludeMemoryUnallocated, E, kErrorCaption, kWarn, kOk, "Unable to allocate exclude list memory!"},
    {NoticeId::kChunkMemoryUnallocated, E, kErrorCaption, kWarn, kOk, "Could not allocate 100K memory!"},
    {NoticeId::kDefaultFolderTooLong, E, kErrorCaption, kWarn, kOk, "Folder path is too long: {path}"},
    {NoticeId::kOptionsUnreadable, E, kErrorCaption, kWarn, kOk,
     "Unable to open {path}; the default settings are used and it is not replaced."},
    {NoticeId::kListsBoxUncreated, E, kErrorCaption, kWarn, kOk, "Could not create Lists listbox!"},
    {NoticeId::kExcludeBoxUncreated, E, kErrorCaption, kWarn, kOk, "Could not create Exclude Lists listbox!"},
    {NoticeId::kButtonUncreated, E, kErrorCaption, kWarn, kOk, "Could not create {name} button!"},
    {NoticeId::kAnotherRun, E, kErrorCaption, kWarn, kOk, kAnotherRunMessage},
    {NoticeId::kNoOutputFolder, E, kErrorCaption, kWarn, kOk,
     "No folder to save files to is set in {path}: choose one with Set Options."},
    {NoticeId::kScanFolderTooLong, E, kErrorCaption, kWarn, kOk, "Folder path is too long!"},
    {NoticeId::kSettingsUnwritten, E, kErrorCaption, kWarn, kOk, "Could not write file!"},
    {NoticeId::kScanFolderUnopened, E, kErrorCaption, kWarn, kOk, "Could not open folder to scan {path}"},
    {NoticeId::kInputUnopened, E, kErrorCaption, kWarn, kOk, "Could not open input file {name}"},
    {NoticeId::kInputUnread, E, kErrorCaption, kWarn, kOk, "Could not read input file {name}"},
    {NoticeId::kRejectUnwritten, E, kErrorCaption, kWarn, kOk, "Unable to write {path}"},
    {NoticeId::kTableFull, E, kErrorCaption, kWarn, kOk,
     "The address table is full; {count} addresses were not stored."},
    {NoticeId::kDecodersMissing, E, kErrorCaption, kWarn, kOk,
     "Could not load the decoders of documents and mail: {reason}"},
    {NoticeId::kReportRefused, E, kErrorCaption, kWarn, kOk, "The report cannot be written to {path}: {reason}"},
    {NoticeId::kReportUnwritten, E, kErrorCaption, kWarn, kOk, "Could not write report {path}"},
    {NoticeId::kListUnopened, E, kErrorCaption, kWarn, kOk, "Unable to open {path}"},
    {NoticeId::kListUnread, E, kErrorCaption, kWarn, kOk, "Unable to read {path}"},
    {NoticeId::kListNameTaken, W, kNameTakenCaption, kWarn, kOk,
     "A list named \"{name}\" exists already in {path}; please choose another name."},
    {NoticeId::kListUnsaved, E, kErrorCaption, kWarn, kOk, "Unable to create sorted file!"},
    {NoticeId::kConfirmDelete, Q, kConfirmDeleteCaption, kAsk, kYesNo, "Permanently DELETE the list \"{name}\"?"},
    {NoticeId::kListUndeletable, E, kErrorCaption, kWarn, kOk, "Unable to delete {path}"},
    {NoticeId::kListUnrenamed, E, kErrorCaption, kWarn, kOk, "Unable to rename {path}"},
    {NoticeId::kNoListSelected, E, kErrorCaption, kWarn, kOk, "You need to select a list from the first column."},
    {NoticeId::kMaxPerListBelowOne, E, kErrorCaption, kWarn, kOk, kMaxPerListTooSmall},
    {NoticeId::kCaughtUnopened, E, kErrorCaption, kWarn, kOk, "Unable to open {path}"},
    {NoticeId::kCaughtUnwritten, E, kErrorCaption, kWarn, kOk, "Unable to write {path}"},
    {NoticeId::kOverwriteQuestion, Q, "File Already Exists!", kAsk, kYesNo, "Is it OK to overwrite file {name}?"},
    {NoticeId::kMailingListUnwritten, E, kErrorCaption, kWarn, kOk, "Unable to create file {path}"},
    {NoticeId::kChartRefused, E, kErrorCaption, kWarn, kOk, "The chart cannot be saved to {path}: {reason}"},
    {NoticeId::kChartUnwritten, E, kErrorCaption, kWarn, kOk, "Could not save the chart to {path}"},
    {NoticeId::kQuitQuestion, Q, "Exit", kAsk, kYesNo, "Quit the Program?"},
}};

// Each row stands at its id's place, so that a lookup is an index.
constexpr bool RowsInIdOrder() {
  // The array's size is fixed by kNoticeIdCount, so a forgotten row leaves a zeroed one at the
  // end. Its id is 0, which differs from its index, and the check fails.
  for (std::size_t i = 0; i < kTable.size(); ++i)
    if (static_cast<std::size_t>(kTable[i].id) != i) return false;
  return true;
}
static_assert(RowsInIdOrder(), "a notice id without its row, or rows out of order");

// A box that says "Error" is a failure, whatever else it says.
constexpr bool ErrorCaptionsAreErrors() {
  // The captions are compared as string_view, by content; comparing the pointers would only
  // compare addresses. The rule runs one way: an error may carry another caption.
  for (const CNoticeRow& row : kTable)
    if (std::string_view(row.caption) == kErrorCaption && row.kind != NoticeKind::kError) return false;
  return true;
}
static_assert(ErrorCaptionsAreErrors());

// There is no range check, so the id must be one of the enumerators. The reference stays valid for
// the whole run, as the table is static.
const CNoticeRow& RowOf(NoticeId id) { return kTable[static_cast<std::size_t>(id)]; }

// The text with its placeholders replaced; an argument's own braces are
// never read again.
std::string Fill(std::string_view text, const CNotice& notice) {
  std::string out;
  // Only a first estimate: a count or a reason can still make the string grow.
  out.reserve(text.size() + notice.path.size() + notice.name.size());
  while (!text.empty()) {
    const std::size_t open = text.find('{');
    // With no brace left, open is npos and substr takes the whole rest, which is why the append
    // comes before the break.
    out.append(text.substr(0, open));
    if (open == std::string_view::npos) break;
    text.remove_prefix(open);
    // For "Unable to delete {path}", open is 17; once that prefix is gone, close is 5, field is
    // the 4 characters "path", and 6 characters are removed. A row's text must close each brace it
    // opens.
    const std::size_t close = text.find('}');
    const std::string_view field = text.substr(1, close - 1);
    // A field that matches none of the four names adds nothing, so a misspelt placeholder vanishes
    // from the box.
    if (field == "path") out += notice.path;
    else if (field == "name") out += notice.name;
    else if (field == "count") out += std::to_string(notice.count);
    else if (field == "reason") out += notice.reason;
    text.remove_prefix(close + 1);
  }
  return out;
}

}  // namespace

NoticeKind KindOf(NoticeId id) { return RowOf(id).kind; }

CRenderedNotice RenderNotice(const CNotice& notice) {
  const CNoticeRow& row = RowOf(notice.id);
  return CRenderedNotice{row.caption, Fill(row.text, notice), row.icon, row.buttons};
}

// Replaces a path the caller had set, while id, name and count stay. It suits a notice raised
// without knowing which file failed, as SaveNewList does for kListUnsaved.
CNotice WithNotedFailure(CNotice notice) {
  const FileFailure& failure = LastFileFailure();
  if (failure.path.empty()) return notice;
  notice.path = failure.path;
  notice.error = failure.error;
  notice.reason = failure.reason;
  return notice;
}

CNotice WithNotedFailureOfPath(CNotice notice) {
  const FileFailure& failure = LastFileFailure();
  // The paths are compared as plain strings, so another spelling of the same file does not match.
  // The check for an empty path is needed as well: a notice without a path would otherwise equal a
  // record in which nothing was noted.
  if (failure.path.empty() || failure.path != notice.path) return notice;
  notice.error = failure.error;
  notice.reason = failure.reason;
  return notice;
}

// Any value other than kReadFailed gives kListUnopened. The box's text shows only the path in both
// cases; the error and reason are there for front ends that read the notice.
CNotice ListReadNotice(ListRead how, const std::string& path) {
  return WithNotedFailureOfPath(
      {.id = how == ListRead::kReadFailed ? NoticeId::kListUnread : NoticeId::kListUnopened, .path = path});
}

}  // namespace velnor
