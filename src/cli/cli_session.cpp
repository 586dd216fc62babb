// SPDX-License-Identifier: MIT
#include "cli/cli_session.h"

#include <cstdlib>
#include <cstring>
#include <ostream>

#include "cli/list_names.h"
#include "common/text.h"
#include "lists/list_file.h"

namespace velnor::cli {
namespace {

// What a terminal adds to a notice's box: the file and why, which the
// desktop's box leaves out.
std::string AddedReason(const CNotice& notice) {
  const FileFailure failure{notice.path, notice.error, notice.reason};
  switch (notice.id) {
    case NoticeId::kSettingsUnwritten:
    case NoticeId::kListUnsaved: {
      const std::string described = failure.Describe();
      return described.empty() ? described : " " + described;
    }
    case NoticeId::kInputUnread:
    case NoticeId::kListUnopened:
    case NoticeId::kListUnread:
    case NoticeId::kCaughtUnopened:
      return notice.error != 0 ? ": " + failure.Reason() : std::string();
    default:
      return {};
  }
}

// The error a box stands for under --json; output_folder, when known, tells
// which files are lists.
CCliError ErrorOfBox(const CToldBox& box, const std::string& output_folder) {
  if (!box.notice) return {ErrorName(DialogError(box.owner)), box.text};
  const CNotice& notice = *box.notice;
  CCliError error{ErrorName(notice.id), box.text, notice.path};
  switch (notice.id) {
    case NoticeId::kListNameTaken:
      // The one notice that names a list rather than a file.
      error.list = notice.name;
      break;
    case NoticeId::kListUnopened:
    case NoticeId::kListUnread:
    case NoticeId::kListUndeletable:
    case NoticeId::kListUnrenamed:
      // A list is a file directly in the output folder (an exclude list too).
      error.list = NameDirectlyIn(output_folder, notice.path);
      break;
    default:
      break;
  }
  return error;
}

// The result line of a mailing-list build for the files it wrote; "" when
// they are the numbers 0 on that the status area names. A file an overwrite
// prompt answered No moved to a later number, after an existing file that
// may lie between two written ones: then each name is given.
std::string WrittenFilesLine(const std::vector<std::string>& written, const std::string& base) {
  // Whether the files are numbered from first on, one after the other.
  const auto numbered_from = [&](std::int64_t first) {
    for (std::size_t k = 0; k < written.size(); ++k)
      if (written[k] != MailingListFileName(base, first + static_cast<std::int64_t>(k))) return false;
    return true;
  };
  if (numbered_from(0)) return {};
  if (written.size() == 1) return "1 list created: (" + written[0] + ")";
  const bool in_a_row = numbered_from(std::strtoll(written.front().c_str() + base.size(), nullptr, 10));
  std::string names;
  if (in_a_row) {
    names = written.front() + " - " + written.back();
  } else {
    for (const std::string& name : written) names += (names.empty() ? "" : ", ") + name;
  }
  return std::to_string(written.size()) + " lists created: (" + names + ")";
}

}  // namespace

CCliSession::CCliSession(IFileSystem& fs, std::string start_folder, std::ostream& out, std::ostream& err,
                         CTerminal& terminal, bool quiet)
    : fs_(fs),
      start_folder_(std::move(start_folder)),
      out_(out),
      err_(err),
      terminal_(terminal),
      progress_(err, terminal.progress() && !quiet, terminal.escapes()) {
  desktop_.unscripted_dialogs_refused = true;
  desktop_.on_message = [this](const MessageRecord& record, Answer& answer) {
    return OnMessage(record, answer);
  };
  // A dialog's error box tells of what failed inside the dialog, never of
  // a failure noted before it opened.
  desktop_.on_dialog = [](const char*) { ClearFileFailure(); };
}

CCliSession::~CCliSession() = default;

bool CCliSession::Construct() {
  if (run_lock_.Acquire(start_folder_, wait_) == CRunLock::Outcome::kBusy) {
    Fail(NoticeId::kAnotherRun, kAnotherRunMessage, {.path = start_folder_});
    return false;
  }
  frame_ = std::make_unique<CMainFrame>(desktop_, fs_, kTitleString, start_folder_, nullptr,
                                        static_cast<INoticeListener*>(this),
                                        read_only_ ? StartUpWrites::kNone : StartUpWrites::kAsDesktop);
  if (!frame_->View().StartedUp()) return false;
  // A run that only reads leaves even the leftovers of another alone.
  if (read_only_) return true;
  // Only the one run of this folder works here now: what an earlier, killed
  // run left behind can go. (Only files of the disk are swept: a file system
  // in memory has none.)
  fs_.RemoveStaleTemporaryFiles(start_folder_);
  fs_.RemoveStaleTemporaryFiles(frame_->View().OutputFolder());
  return true;
}

bool CCliSession::RunToReady() { return RunUntilState(STATE_READY); }

void CCliSession::Fail(CliError id, const std::string& text, CErrorSubject about) {
  Fail(ErrorName(id), text, std::move(about));
}

void CCliSession::Fail(NoticeId id, const std::string& text, CErrorSubject about) {
  Fail(ErrorName(id), text, std::move(about));
}

void CCliSession::Fail(std::string id, const std::string& text, CErrorSubject about) {
  progress_.Finish();
  err_ << "Error: " << EscapeControls(text) << '\n';
  errors_.push_back({std::move(id), text, std::move(about.path), std::move(about.list)});
  failed_ = true;
}

void CCliSession::FailWithLastBox() {
  failed_ = true;
  errors_.push_back(ErrorOfBox(told_.back(), frame_ ? OutputFolder() : std::string()));
}

void CCliSession::OnNotice(const CNotice& notice) {
  notices_.push_back(notice);
  due_ = notice;
}

bool CCliSession::OnMessage(const MessageRecord& record, Answer& answer) {
  progress_.Finish();
  // A box of the main window shows the notice just raised; a dialog's own
  // boxes show none.
  std::optional<CNotice> notice;
  if (record.owner.empty()) notice.swap(due_);
  due_.reset();
  std::string line = record.caption + ": " + record.text;
  if (notice) {
    line += AddedReason(*notice);
  } else if (record.kind == MessageKind::kError) {
    // What failed inside the dialog: a write whose box says only that it failed.
    const std::string failure = LastFileFailure().Describe();
    if (!failure.empty()) line += " " + failure;
  }
  ClearFileFailure();
  told_.push_back(CToldBox{record.caption, line.substr(record.caption.size() + 2), notice, record.owner});
  if (record.buttons == Buttons::kOk) {
    err_ << EscapeControls(line) << '\n';
    const bool error = notice ? KindOf(notice->id) == NoticeKind::kError : record.kind == MessageKind::kError;
    if (error) {
      failed_ = true;
      errors_.push_back(ErrorOfBox(told_.back(), frame_ ? OutputFolder() : std::string()));
    }
    answer = Answer::kOk;
    return true;
  }
  std::optional<bool> yes = policy_ ? policy_(record, notice ? &*notice : nullptr) : std::nullopt;
  if (!yes && terminal_.interactive()) {
    yes = terminal_.AskYesNo(line);
  } else {
    if (!yes) yes = false;
    // A transcript of the answer given on the user's behalf.
    err_ << EscapeControls(line) << (*yes ? " yes" : " no") << '\n';
  }
  answer = *yes ? Answer::kYes : Answer::kNo;
  return true;
}

bool CCliSession::RunUntil(const std::function<bool()>& done, bool show_progress) {
  const std::size_t abandoned = desktop_.abandoned_dialogs.size();
  const std::size_t unscripted = desktop_.unscripted_dialogs.size();
  const std::size_t boxes = told_.size();
  // The work stopped short after the program said why: that message is the
  // error, and nothing about the machinery behind it is added.
  const std::size_t errors = errors_.size();
  const auto stopped = [this, boxes, errors](CliError id, const std::string& otherwise) {
    progress_.Finish();
    if (told_.size() > boxes) {
      if (errors_.size() == errors) FailWithLastBox();
    } else if (!failed_) {
      Fail(id, otherwise);
    }
  };
  if (show_progress) progress_.Start();
  while (!done()) {
    if (!desktop_.Tick()) {
      progress_.Finish();
      // The program ended itself; its reason was shown already.
      if (!failed_) Fail(CliError::kProgramEnded, "The program ended before the work was done.");
      return false;
    }
    if (desktop_.unscripted_dialogs.size() != unscripted) {
      // No one on the command line said what to answer it.
      stopped(CliError::kDialogUnanswered,
              "The " + desktop_.unscripted_dialogs.back() + " dialog was shown, and the command gives no answer for it.");
      return false;
    }
    if (desktop_.abandoned_dialogs.size() != abandoned) {
      stopped(CliError::kDialogRefused, "The " + desktop_.abandoned_dialogs.back() + " dialog refused its answer.");
      return false;
    }
    if (show_progress) progress_.Update(frame_->View());
    // The work has gone as far as it goes without a new command.
    if (!done() && frame_->View().AtRest()) {
      stopped(CliError::kWorkStopped, "The work ended before it was done.");
      return false;
    }
  }
  progress_.Finish();
  return true;
}

bool CCliSession::RunUntilState(int state, bool show_progress) {
  return RunUntil([this, state] { return frame_->View().State() == state; }, show_progress);
}

int CCliSession::FindList(int box, const std::string& name) {
  const int index = desktop_.ListFindExact(box, name);
  if (index < 0)
    Fail(CliError::kNoSuchList, "There is no list \"" + name + "\" in " + OutputFolder(),
         {.path = OutputFolder(), .list = name});
  return index;
}

void CCliSession::PrintStatus() {
  // The status area names what the operation meant to write; a terminal is
  // told only what was written.
  bool list_unsaved = false;
  std::int64_t files_unwritten = 0;
  for (const CNotice& notice : notices_) {
    if (notice.id == NoticeId::kListUnsaved) list_unsaved = true;
    if (notice.id == NoticeId::kMailingListUnwritten) ++files_unwritten;
  }
  const CStatusArea status = frame_->View().Status();
  for (int i = 0; i < kStatusLines; ++i) {
    const StatusLine what = status.At(i);
    if (list_unsaved && (what == StatusLine::kNewListName || what == StatusLine::kMergedTo)) continue;
    std::string line = status.Line(i);
    if (line.empty()) continue;
    if (what == StatusLine::kListsCreated) {
      const std::int64_t planned = status.lists_created;
      if (files_unwritten > 0) {
        line = std::to_string(planned - files_unwritten) + " of " + std::to_string(planned) + " lists created";
      } else if (const std::string written = WrittenFilesLine(frame_->View().MailingListsWritten(),
                                                              frame_->View().Settings().szMailingListName);
                 !written.empty()) {
        line = written;
      }
    }
    out_ << EscapeControls(line) << '\n';
  }
}

std::string CCliSession::OutputFolder() const { return frame_->View().OutputFolder(); }

}  // namespace velnor::cli
