// SPDX-License-Identifier: MIT
#include "cli/cli_session.h"

#include <cstdlib>
#include <cstring>
#include <ostream>

#include "common/text.h"
#include "lists/list_file.h"

namespace velnor::cli {
namespace {

constexpr const char* kUnreadInputMessage = "Could not read input file ";

// Keeps what painting draws at the status lines' left edge; the two list-box
// labels stand further right.
class CStatusRecorder final : public IDrawingSurface {
 public:
  static constexpr int kStatusX = 20;
  void DrawRectangle(const Rect&, Color) override {}
  void SetTransparentText() override {}
  void SetTextColor(Color) override {}
  void DrawText(int x, int, const char* text, int length) override {
    if (x == kStatusX && length > 0) lines.emplace_back(text, static_cast<std::size_t>(length));
  }
  std::vector<std::string> lines;
};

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
}

CCliSession::~CCliSession() = default;

bool CCliSession::Construct() {
  if (run_lock_.Acquire(start_folder_, wait_) == CRunLock::Outcome::kBusy) {
    Fail(kAnotherRunMessage);
    return false;
  }
  frame_ = std::make_unique<CMainFrame>(desktop_, fs_, kTitleString, start_folder_);
  if (!frame_->View().StartedUp()) return false;
  // Only the one run of this folder works here now: what an earlier, killed
  // run left behind can go. (Only files of the disk are swept: a file system
  // in memory has none.)
  fs_.RemoveStaleTemporaryFiles(start_folder_);
  fs_.RemoveStaleTemporaryFiles(frame_->View().OutputFolder());
  return true;
}

bool CCliSession::RunToReady() { return RunUntilState(STATE_READY); }

void CCliSession::Fail(const std::string& text) {
  progress_.Finish();
  err_ << "Error: " << EscapeControls(text) << '\n';
  failed_ = true;
}

bool CCliSession::OnMessage(const MessageRecord& record, Answer& answer) {
  progress_.Finish();
  std::string line = record.caption + ": " + record.text;
  // The desktop's box says only that a write failed; a terminal can say
  // which file and why.
  if (record.text == "Could not write file!" || record.text == "Unable to create sorted file!") {
    const std::string failure = LastFileFailure().Describe();
    if (!failure.empty()) line += " " + failure;
  }
  // Likewise an input file whose read failed, and a list that could not be
  // opened or read: the reason follows the file's name.
  const FileFailure& failure = LastFileFailure();
  if (failure.error != 0 &&
      (record.text.rfind(kUnreadInputMessage, 0) == 0 ||
       (!failure.path.empty() &&
        (record.text == "Unable to open " + failure.path || record.text == "Unable to read " + failure.path)))) {
    line += ": " + failure.Reason();
  }
  ClearFileFailure();
  told_.push_back(line.substr(record.caption.size() + 2));
  if (record.buttons == Buttons::kOk) {
    err_ << EscapeControls(line) << '\n';
    if (record.kind == MessageKind::kError) failed_ = true;
    answer = Answer::kOk;
    return true;
  }
  std::optional<bool> yes = policy_ ? policy_(record) : std::nullopt;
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
  const std::size_t messages = desktop_.messages.size();
  // The work stopped short after the program said why: that message is the
  // error, and nothing about the machinery behind it is added.
  const auto stopped = [this, messages](const std::string& otherwise) {
    progress_.Finish();
    if (desktop_.messages.size() > messages) failed_ = true;
    else if (!failed_) Fail(otherwise);
  };
  if (show_progress) progress_.Start();
  while (!done()) {
    if (!desktop_.Tick()) {
      progress_.Finish();
      // The program ended itself; its reason was shown already.
      if (!failed_) Fail("The program ended before the work was done.");
      return false;
    }
    if (desktop_.unscripted_dialogs.size() != unscripted) {
      // No one on the command line said what to answer it.
      stopped("The " + desktop_.unscripted_dialogs.back() + " dialog was shown, and the command gives no answer for it.");
      return false;
    }
    if (desktop_.abandoned_dialogs.size() != abandoned) {
      stopped("The " + desktop_.abandoned_dialogs.back() + " dialog refused its answer.");
      return false;
    }
    if (show_progress) progress_.Update(frame_->View());
    // The work has gone as far as it goes without a new command.
    if (!done() && frame_->View().AtRest()) {
      stopped("The work ended before it was done.");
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
  if (index < 0) Fail("There is no list \"" + name + "\" in " + OutputFolder());
  return index;
}

std::vector<std::string> CCliSession::StatusLines() {
  CStatusRecorder recorder;
  frame_->PaintStatus(recorder);
  return recorder.lines;
}

void CCliSession::PrintStatus() {
  // The status area names what the operation meant to write; a terminal is
  // told only what was written.
  bool list_unsaved = false;
  int files_unwritten = 0;
  for (const MessageRecord& record : desktop_.messages) {
    if (record.text == "Unable to create sorted file!") list_unsaved = true;
    if (record.text.rfind("Unable to create file ", 0) == 0) ++files_unwritten;
  }
  for (std::string line : StatusLines()) {
    if (list_unsaved && (line.rfind("New list name: ", 0) == 0 || line.rfind("Merged to new list: ", 0) == 0))
      continue;
    const std::size_t created = line.find(" created: (");
    if (created != std::string::npos && line[0] >= '0' && line[0] <= '9') {
      if (files_unwritten > 0) {
        const int planned = std::stoi(line);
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
