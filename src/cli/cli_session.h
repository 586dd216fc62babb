// SPDX-License-Identifier: MIT
#pragma once
// One run of the program behind the command line: the headless desktop and
// the CMainFrame in its start folder, on the file system it is given, the
// ticks driven
// back to back, every message box shown as a line on stderr, questions
// answered by the command's policy or by the person at the terminal.

#include <functional>
#include <iosfwd>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/main_frame.h"
#include "cli/error_ids.h"
#include "cli/progress.h"
#include "cli/terminal.h"
#include "platform/headless/headless_desktop.h"
#include "platform/run_lock.h"

namespace velnor::cli {

class CJsonReply;

// What a failure is about, for --json: a file or folder, a list.
struct CErrorSubject {
  std::string path{};
  std::string list{};
};

// A box as the command line told it: its caption, its text with the reason
// a terminal adds, and the notice it showed (none for a dialog's own box).
struct CToldBox {
  std::string caption;
  std::string text;
  std::optional<CNotice> notice;
  std::string owner{};  // the dialog's template; "" for the main window
};

class CCliSession final : private INoticeListener {
 public:
  // fs: every file the run reads or writes; start_folder: where it works
  // (options.dat, named and default.dat).
  CCliSession(IFileSystem& fs, std::string start_folder, std::ostream& out, std::ostream& err,
              CTerminal& terminal, bool quiet);
  ~CCliSession() override;
  CCliSession(const CCliSession&) = delete;
  CCliSession& operator=(const CCliSession&) = delete;

  // Starts the program exactly as the desktop does, up to its first tick;
  // false when start-up failed (its message is shown), also when another run
  // works in this folder and the session is not to wait for it.
  bool Construct();
  // The folder the run works in (options.dat, named and default.dat).
  const std::string& start_folder() const { return start_folder_; }
  // Construct waits for another run in this folder to end instead of failing.
  void SetWaitForFolder(bool wait) { wait_ = wait; }
  // Construct starts a run that only reads: it writes, deletes and sweeps
  // nothing (the defaults stay in memory).
  void SetReadOnly(bool read_only) { read_only_ = read_only; }
  // Where a command run with --json puts its summary; nullptr without --json.
  void SetJsonReply(CJsonReply* reply) { json_ = reply; }
  CJsonReply* json() { return json_; }
  // Runs the ticks until preparation is done (STATE_READY).
  bool RunToReady();

  CMainFrame& frame() { return *frame_; }
  HeadlessDesktop& desktop() { return desktop_; }
  IFileSystem& fs() { return fs_; }
  std::ostream& out() { return out_; }
  std::ostream& err() { return err_; }
  CTerminal& terminal() { return terminal_; }
  CProgress& progress() { return progress_; }

  // A failure the command line finds itself, shown like the program's own
  // error boxes: "Error: text" on stderr. id names it for --json: one of the
  // command line's own, or the notice whose box it stands in for.
  void Fail(CliError id, const std::string& text, CErrorSubject about = {});
  void Fail(NoticeId id, const std::string& text, CErrorSubject about = {});
  // Each message box shown, in order, as the command line told it.
  const std::vector<CToldBox>& told() const { return told_; }
  // Each error told, in order: the error boxes and the failures of Fail.
  const std::vector<CCliError>& errors() const { return errors_; }
  // Every notice the program raised, in order.
  const std::vector<CNotice>& notices() const { return notices_; }
  // An error notice was raised, a dialog showed an error box, or Fail told
  // of a failure.
  bool failed() const { return failed_; }
  int ExitStatus() const { return failed_ ? 1 : 0; }

  // Answers the Yes/No questions of the current command: true Yes, false No,
  // nullopt to ask the person at the terminal (No when there is none). The
  // notice is the program's question; a dialog's own question has none.
  using QuestionPolicy = std::function<std::optional<bool>(const MessageRecord& box, const CNotice* notice)>;
  void SetQuestionPolicy(QuestionPolicy policy) { policy_ = std::move(policy); }

  // Ticks until done() holds; false when the program quit, the work stopped
  // moving or a dialog was left open (each reported as an error).
  bool RunUntil(const std::function<bool()>& done, bool show_progress = false);
  bool RunUntilState(int state, bool show_progress = false);

  // The index of name in a list box; -1 and an error when it is not there.
  int FindList(int box, const std::string& name);

  // Writes the lines the status area shows now to stdout, one per line, as
  // far as they tell what was written.
  void PrintStatus();

  // The output folder as the settings give it now.
  std::string OutputFolder() const;

 private:
  void OnNotice(const CNotice& notice) override;
  bool OnMessage(const MessageRecord& record, Answer& answer);
  void Fail(std::string id, const std::string& text, CErrorSubject about);
  // The work stopped after a box that was no error: that box is the failure.
  void FailWithLastBox();

  IFileSystem& fs_;
  std::string start_folder_;
  std::ostream& out_;
  std::ostream& err_;
  CTerminal& terminal_;
  HeadlessDesktop desktop_;
  CRunLock run_lock_;  // before the frame: released after it is gone
  std::unique_ptr<CMainFrame> frame_;
  CProgress progress_;
  QuestionPolicy policy_;
  // Every notice the program raised, in order, and the one whose box is due.
  std::vector<CNotice> notices_;
  std::optional<CNotice> due_;
  std::vector<CToldBox> told_;
  std::vector<CCliError> errors_;
  CJsonReply* json_ = nullptr;
  bool failed_ = false;
  bool wait_ = false;
  bool read_only_ = false;
};

}  // namespace velnor::cli
