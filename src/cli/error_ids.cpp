// SPDX-License-Identifier: MIT
#include "cli/error_ids.h"

namespace velnor::cli {

// Switches without a default: a new id that is not named here is a warning,
// which the build treats as an error.
const char* ErrorName(NoticeId id) {
  // The texts are string literals, so the pointer stays valid for the whole run and the caller
  // frees nothing. They cannot be built from the enumerators at run time, so each new id needs its
  // line here: kHandOffFileUndeletable gives "hand-off-file-undeletable".
  switch (id) {
    case NoticeId::kAcceleratorsUnloaded: return "accelerators-unloaded";
    case NoticeId::kHandOffFileUndeletable: return "hand-off-file-undeletable";
    case NoticeId::kAddressMemoryUnallocated: return "address-memory-unallocated";
    case NoticeId::kExcludeMemoryUnallocated: return "exclude-memory-unallocated";
    case NoticeId::kChunkMemoryUnallocated: return "chunk-memory-unallocated";
    case NoticeId::kDefaultFolderTooLong: return "default-folder-too-long";
    case NoticeId::kOptionsUnreadable: return "options-unreadable";
    case NoticeId::kListsBoxUncreated: return "lists-box-uncreated";
    case NoticeId::kExcludeBoxUncreated: return "exclude-box-uncreated";
    case NoticeId::kButtonUncreated: return "button-uncreated";
    case NoticeId::kAnotherRun: return "another-run";
    case NoticeId::kNoOutputFolder: return "no-output-folder";
    case NoticeId::kScanFolderTooLong: return "scan-folder-too-long";
    case NoticeId::kSettingsUnwritten: return "settings-unwritten";
    case NoticeId::kScanFolderUnopened: return "scan-folder-unopened";
    case NoticeId::kInputUnopened: return "input-unopened";
    case NoticeId::kInputUnread: return "input-unread";
    case NoticeId::kRejectUnwritten: return "reject-unwritten";
    case NoticeId::kTableFull: return "table-full";
    case NoticeId::kDecodersMissing: return "decoders-missing";
    case NoticeId::kReportRefused: return "report-refused";
    case NoticeId::kReportUnwritten: return "report-unwritten";
    // CExportCommand passes this id and kListUnread to Fail itself. The two keep apart a list that
    // never opened, where nothing was printed, from one whose read broke off after part of it had
    // gone out.
    case NoticeId::kListUnopened: return "list-unopened";
    case NoticeId::kListUnread: return "list-unread";
    case NoticeId::kListNameTaken: return "list-name-taken";
    case NoticeId::kListUnsaved: return "list-unsaved";
    case NoticeId::kConfirmDelete: return "confirm-delete";
    case NoticeId::kListUndeletable: return "list-undeletable";
    case NoticeId::kListUnrenamed: return "list-unrenamed";
    case NoticeId::kNoListSelected: return "no-list-selected";
    case NoticeId::kMaxPerListBelowOne: return "max-per-list-below-one";
    case NoticeId::kCaughtUnopened: return "caught-unopened";
    case NoticeId::kCaughtUnwritten: return "caught-unwritten";
    // A question rather than a failure: the policy that CMailingCommand sets recognises it by this
    // id and answers it when --overwrite or --renumber was given.
    case NoticeId::kOverwriteQuestion: return "overwrite-question";
    case NoticeId::kMailingListUnwritten: return "mailing-list-unwritten";
    case NoticeId::kChartRefused: return "chart-refused";
    case NoticeId::kChartUnwritten: return "chart-unwritten";
    case NoticeId::kQuitQuestion: return "quit-question";
  }
  // Reached when id matches no case, as a value cast from an integer can. Without this return,
  // control would run off the end of a function that must return a value, which is undefined
  // behaviour.
  return "unknown-notice";
}

// The argument's type picks the overload. Names from both tables end up in the one id field of
// CCliError, so a new name must differ from those of the other table too, as "list-name-appeared"
// here differs from the notice "list-name-taken".
const char* ErrorName(CliError id) {
  switch (id) {
    case CliError::kUnknownCommand: return "unknown-command";
    case CliError::kUnknownOption: return "unknown-option";
    case CliError::kCommandRequired: return "command-required";
    case CliError::kUnexpectedArgument: return "unexpected-argument";
    case CliError::kMissingArgument: return "missing-argument";
    case CliError::kInvalidValue: return "invalid-value";
    case CliError::kConflictingOptions: return "conflicting-options";
    // An exception to the kebab-case rule: the text adds a word to the enumerator's own, so a
    // script cannot derive it from kUsage.
    case CliError::kUsage: return "usage-error";
    case CliError::kStartFolderUnmade: return "start-folder-unmade";
    case CliError::kNoSuchList: return "no-such-list";
    case CliError::kListNameRefused: return "list-name-refused";
    // AnswerSaveAs reports this while the addresses are being saved under the dialog's proposal.
    // The error's path and list then name the list that was saved, not the one that was asked for.
    case CliError::kListNameAppeared: return "list-name-appeared";
    case CliError::kReportNameMissing: return "report-name-missing";
    case CliError::kScanStopped: return "scan-stopped";
    case CliError::kTooFewLists: return "too-few-lists";
    case CliError::kConfirmationNeeded: return "confirmation-needed";
    case CliError::kDeleteRefused: return "delete-refused";
    case CliError::kListNotRenamed: return "list-not-renamed";
    // Comes from the look-ahead in CMailingCommand, before the split writes anything, whereas
    // kOverwriteQuestion is the program's own question about an existing file.
    case CliError::kMailingListExists: return "mailing-list-exists";
    case CliError::kOutputFolderMissing: return "output-folder-missing";
    case CliError::kProgramEnded: return "program-ended";
    case CliError::kWorkStopped: return "work-stopped";
    case CliError::kDialogUnanswered: return "dialog-unanswered";
    case CliError::kDialogRefused: return "dialog-refused";
    case CliError::kOptionsDialogError: return "options-dialog-error";
    case CliError::kSaveAsError: return "save-as-error";
    case CliError::kRenameError: return "rename-error";
    case CliError::kDialogError: return "dialog-error";
    // ReadFileList tells three stages apart: the path is no regular file or does not open, the
    // reading fails, or SplitFileList rejects the bytes that were read.
    case CliError::kFileListUnopened: return "file-list-unopened";
    case CliError::kFileListUnread: return "file-list-unread";
    case CliError::kFileListMalformed: return "file-list-malformed";
    case CliError::kFailed: return "failed";
  }
  // The same text as kFailed, so a value outside the enumerators reads as the general failure and
  // not as a name that scripts have never met.
  return "failed";
}

// The match is exact and minds upper and lower case. A template renamed elsewhere still compiles,
// but its errors then change from, say, "save-as-error" to "dialog-error", which scripts would
// notice.
CliError DialogError(const std::string& template_name) {
  if (template_name == "OPTIONS_DIALOG") return CliError::kOptionsDialogError;
  if (template_name == "SAVE_AS") return CliError::kSaveAsError;
  if (template_name == "RENAME") return CliError::kRenameError;
  return CliError::kDialogError;
}

}  // namespace velnor::cli
