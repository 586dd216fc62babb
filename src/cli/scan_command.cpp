// SPDX-License-Identifier: MIT
#include <CLI/CLI.hpp>
#include <algorithm>
#include <cstdint>
#include <exception>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "cli/cli_session.h"
#include "cli/commands.h"
#include "cli/list_names.h"
#include "cli/scan_folder.h"
#include "cli/dialog_ids.h"
#include "cli/file_list.h"
#include "cli/json_summary.h"
#include "cli/user_path.h"
#include "common/text.h"
#include "deep/report_path.h"
#include "deep/parallel_decode.h"
#include "engine/parallel_scan.h"
#include "platform/processors.h"

namespace velnor::cli {
namespace {

// More threads than this only cost memory.
constexpr int kMaxJobs = 1024;

std::string Megabytes(std::uint64_t bytes) {
  return std::to_string((bytes + (std::uint64_t{1} << 19)) >> 20) + " MB";
}

// The bound of the workers as the scans apply it.
std::string JobsHelp(int usable) {
  return "Read and scan with N threads (default: the processors this process may use, here " + std::to_string(usable) +
         "); no more start than those processors, or than " + Megabytes(kWorkerMemoryBudget) + " holds at " +
         Megabytes(ParallelScanWorkerReserve()) + " each (" + Megabytes(DeepScanWorkerReserve(CDeepScanSettings{})) +
         " with --decode, --recursive or --report); every file written is the same as with one";
}

}  // namespace

const char* CScanCommand::Description() const {
  return "Scan the folder to scan and save what it finds as a new list";
}

void CScanCommand::AddOptions(CLI::App& command) {
  command.add_option("FOLDER", folder_,
                     "First make FOLDER the folder to scan (stored in options.dat, as Set Folder to Scan does)");
  command.add_option_function<std::string>(
      "--name", [this](const std::string& name) { name_ = name; },
      "Name of the new list (default: the Save-As dialog's proposal, \"List No. N\")");
  CLI::Option* recursive =
      command.add_flag("--recursive", recursive_, "Scan the files of every sub-folder too (symbolic links to folders are not followed)");
  command.add_flag("--decode", decode_,
                   "Look inside archives, compressed files, PDF documents and mail, and read UTF-16 text");
  command.add_option_function<std::string>(
      "--report", [this](const std::string& path) { report_ = path; },
      "Write FILE.csv: each saved address, how often it was met, and the file and offset where it was first met");
  AddJsonFlag(command, json_);
  command.get_option("FOLDER")->transform(UserPath());
  // "-" is no path, so the list's name is resolved when it is read.
  CLI::Option* files_from =
      command
          .add_option_function<std::string>(
              "--files-from", [this](const std::string& list) { files_from_ = list; },
              "Scan exactly the files named in FILE (- for standard input), one a line, in their order, each once, "
              "relative to the current folder; the folder to scan stays as it is")
          ->type_name("FILE")
          ->excludes("FOLDER")
          ->excludes(recursive);
  command.add_flag("--null", null_, "The names in the --files-from list end with a zero byte, not a line feed")
      ->needs(files_from);
  command.add_option("-j,--jobs", jobs_, JobsHelp(UsableProcessors()))
      ->type_name("N")
      ->check(CLI::Range(1, kMaxJobs));
}

int CScanCommand::Execute(CCliSession& session) {
  if (!session.Construct()) return kExitError;
  if (report_ && report_->empty()) {
    session.Fail(CliError::kReportNameMissing, "The report needs a file name");
    return kExitError;
  }
  // The switches of this command alone, never those the desktop stored.
  CMainFrame& frame = session.frame();
  frame.SetDeepScan(CDeepSettings{recursive_, decode_, decode_, report_.value_or("")});
  std::vector<std::string> files;
  if (files_from_ && !ReadFileList(session, *files_from_, null_, files)) return kExitError;
  std::string folder;
  if (!folder_.empty()) {
    folder = CheckScanFolder(session, folder_);
    if (folder.empty()) return kExitError;
  }
  if (name_) {
    const std::string refusal = RefusalOfListName(session.fs(), session.start_folder(),
                                                    session.OutputFolder(), *name_);
    if (!refusal.empty()) {
      session.Fail(CliError::kListNameRefused, refusal, {.list = *name_});
      return kExitError;
    }
  }
  if (report_) {
    const std::string path = ReportPath(session.start_folder(), *report_);
    const std::string refusal = ReportPathRefusal(session.fs(), session.start_folder(), session.OutputFolder(), path);
    if (!refusal.empty()) {
      session.Fail(NoticeId::kReportRefused, refusal, {.path = path});
      return kExitError;
    }
  }
  // Before the first tick, so that the folder counted is the new one.
  if (!folder.empty() && !ChooseScanFolder(session, folder)) return kExitError;
  if (files_from_) frame.SetScanFiles(FileListSource(*files_from_), TypedFolder(session.start_folder()), std::move(files));
  // A folder to scan that cannot be listed is reported by the preparation;
  // scanning on would only save an empty list.
  if (!session.RunToReady() || session.failed()) return kExitError;

  AnswerSaveAs(session, name_);
  session.frame().OnCreateNewList();
  // A scan that did not start (no output folder) has nothing for threads.
  // Only --jobs 1 asks for the steps: on one processor a worker beside this
  // thread still reads ahead of it, and decodes many files far faster.
  if (jobs_ != 1 && session.frame().View().State() == STATE_NEXT_FILE) {
    // The walk's files on several threads; the save step then runs as ever.
    session.progress().Start();
    try {
      // Without threads to be had, the scan goes on with one.
      const int jobs = jobs_ == 0 ? std::min(UsableProcessors(), kMaxJobs) : jobs_;
      session.frame().ScanRestOfWalk(jobs, [&session] { session.progress().Update(session.frame().View()); });
    } catch (const std::exception& e) {
      // Half a scan saves nothing.
      session.Fail(CliError::kScanStopped, std::string("The scan stopped: ") + e.what());
      return kExitError;
    }
    session.progress().Finish();
  }
  // A folder to scan found gone with nothing found ends the scan there,
  // with no list: its message is the error.
  if (!session.RunUntil([&frame] { return frame.View().State() == STATE_LIST_SAVED || frame.View().State() == STATE_ERROR; },
                        /*show_progress=*/true))
    return kExitError;
  if (frame.View().State() == STATE_ERROR) {
    if (!session.failed()) session.Fail(CliError::kWorkStopped, "The work ended before it was done.");
    return kExitError;
  }
  // What could not be read inside the files, once each; the scan went on.
  for (const std::string& problem : frame.View().DecodeProblems()) session.err() << "Warning: " << EscapeControls(problem) << '\n';
  // A scan that decodes counts them beside its other counts: the report,
  // one row per address, has no place for them.
  const std::size_t warnings = frame.View().DecodeProblems().size();
  if (json_) {
    PutScanSummary(session, decode_ ? std::optional<std::size_t>(warnings) : std::nullopt,
                   report_ ? std::optional<std::string>(ReportPath(session.start_folder(), *report_)) : std::nullopt,
                   files_from_ ? std::optional<std::string>(FileListSource(*files_from_)) : std::nullopt);
  } else {
    session.PrintStatus();
    if (decode_) session.out() << "Warnings: " << warnings << '\n';
  }
  return session.ExitStatus();
}

}  // namespace velnor::cli
