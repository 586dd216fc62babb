// SPDX-License-Identifier: MIT
#pragma once
// The stable names --json gives errors: the program's notices by their id,
// and the command line's own failures and usage errors. Scripts compare
// them, so a name once given is never changed or reused; docs/json.md lists
// them all.

#include <string>

#include "app/notices.h"

namespace velnor::cli {

// The command line's own errors: what it refuses or finds before or around
// the program's steps.
enum class CliError {
  // usage errors (exit status 2)
  kUnknownCommand,
  kUnknownOption,
  kCommandRequired,
  kUnexpectedArgument,
  kMissingArgument,
  kInvalidValue,
  kConflictingOptions,
  kUsage,  // any other malformed command line
  // failures (exit status 1)
  kStartFolderUnmade,
  kNoSuchList,
  kListNameRefused,
  kListNameAppeared,
  kReportNameMissing,
  kScanStopped,
  kTooFewLists,
  kConfirmationNeeded,
  kDeleteRefused,
  kListNotRenamed,
  kMailingListExists,
  kOutputFolderMissing,
  kProgramEnded,
  kWorkStopped,
  kDialogUnanswered,
  kDialogRefused,
  kOptionsDialogError,
  kSaveAsError,
  kRenameError,
  kDialogError,
  kFileListUnopened,
  kFileListUnread,
  kFileListMalformed,
  kFailed,  // an exit status of 1 that no message explained
};

// "list-unopened" for kListUnopened: the id's words in kebab case.
const char* ErrorName(NoticeId id);
const char* ErrorName(CliError id);
// The error an error box of the dialog with this template shows.
CliError DialogError(const std::string& template_name);

// One error as --json gives it: its name, the text standard error shows
// after the caption, and the file or folder and the list it is about (empty
// when it names none).
struct CCliError {
  std::string id;
  std::string message;
  std::string path{};
  std::string list{};
};

}  // namespace velnor::cli
