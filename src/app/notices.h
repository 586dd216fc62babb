// SPDX-License-Identifier: MIT
#pragma once
// What the work context tells its front ends: one typed notice per event
// (an id, its arguments and its kind), and the one table that renders each
// id to the caption and text of its box. Front ends that need a fact (the
// command line's exit status, its reasons and counts) read the notice, never
// the text.

#include <cstdint>
#include <string>

#include "platform/desktop.h"

namespace velnor {

enum class ListRead;

enum class NoticeId {
  // start-up
  kAcceleratorsUnloaded,
  kHandOffFileUndeletable,     // path
  kAddressMemoryUnallocated,
  kExcludeMemoryUnallocated,
  kChunkMemoryUnallocated,
  kDefaultFolderTooLong,       // path
  kOptionsUnreadable,          // path
  kListsBoxUncreated,
  kExcludeBoxUncreated,
  kButtonUncreated,            // name: how the box names the button
  kAnotherRun,
  // settings
  kNoOutputFolder,             // path: the settings file
  kScanFolderTooLong,
  kSettingsUnwritten,          // path, error, reason: the failed write, when noted
  // scan
  kScanFolderUnopened,         // path: the folder as the settings or the walk name it
  kInputUnopened,              // name: the file as the status area shows it
  kInputUnread,                // name, path, error
  kRejectUnwritten,            // path
  kTableFull,                  // count: the addresses not stored
  kDecodersMissing,            // reason
  kReportRefused,              // path, reason
  kReportUnwritten,            // path
  // lists
  kListUnopened,               // path; error, reason when noted for it
  kListUnread,                 // path; error, reason when noted for it
  kListNameTaken,              // name, path: the output folder
  kListUnsaved,                // path, error, reason: the failed write, when noted
  kConfirmDelete,              // name
  kListUndeletable,            // path
  kListUnrenamed,              // path: the list's present file
  // mailing lists
  kNoListSelected,
  kMaxPerListBelowOne,
  kCaughtUnopened,             // path; error, reason when noted for it
  kCaughtUnwritten,            // path
  kOverwriteQuestion,          // name
  kMailingListUnwritten,       // path
  // a list's details
  kChartRefused,               // path, reason
  kChartUnwritten,             // path; error, reason when noted for it
  // the end
  kQuitQuestion,
};
// One past the last id: the table has a row for each id below it.
constexpr int kNoticeIdCount = static_cast<int>(NoticeId::kQuitQuestion) + 1;

// A failure says something went wrong and the work could not do what was
// asked; a warning asks for another choice; a question waits for Yes or No.
enum class NoticeKind { kError, kWarning, kQuestion, kInformation };

struct CNotice {
  NoticeId id = NoticeId::kAcceleratorsUnloaded;
  std::string path{};   // the file or folder it is about
  std::string name{};   // a list, file or button as the user knows it
  std::int64_t count = 0;
  int error = 0;        // the errno of the failure, 0 when there is none
  std::string reason{}; // why, in words, where a library or a check gave them
};

// A notice as its box shows it.
struct CRenderedNotice {
  std::string caption;
  std::string text;
  Icon icon = Icon::kWarning;
  Buttons buttons = Buttons::kOk;
};

NoticeKind KindOf(NoticeId id);
CRenderedNotice RenderNotice(const CNotice& notice);

// The notice with the failure the file system noted last in this thread:
// its path, error and reason; the notice as it is when none was noted.
CNotice WithNotedFailure(CNotice notice);
// The same, only when that failure names the notice's path.
CNotice WithNotedFailureOfPath(CNotice notice);
// A list at path that could not be read whole (how is not kWhole), with
// the reason noted for it.
CNotice ListReadNotice(ListRead how, const std::string& path);

// A front end's ear on the notices: told of each as it is raised, before its
// box is shown.
class INoticeListener {
 public:
  virtual ~INoticeListener() = default;
  virtual void OnNotice(const CNotice& notice) = 0;
};

// The step's rule for the buttons behind a box: what the busy flag is while
// the box is up and after it, and a state requested before it is shown.
enum class BusyRule {
  kAsItStands,    // the step set it already, or needs none
  kHeld,          // busy while the box is up, then as it was
  kHeldThenFree,  // busy while the box is up, then free
  kFreedFirst,    // free before the box
};
struct CBoxRule {
  BusyRule busy = BusyRule::kAsItStands;
  int next_state = -1;  // requested before the box when not -1
};

}  // namespace velnor
