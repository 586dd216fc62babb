// SPDX-License-Identifier: MIT
#include <CLI/CLI.hpp>
#include <ostream>

#include "cli/cli_session.h"
#include "cli/commands.h"
#include "cli/dialog_ids.h"
#include "cli/json_summary.h"
#include "cli/scan_folder.h"
#include "cli/user_path.h"
#include "common/text.h"
#include "settings/options_dialog.h"

namespace velnor::cli {
namespace {

// A whole number as typed: optional sign, then digits.
const CLI::Validator kWholeNumber(
    [](std::string& text) -> std::string {
      // Empty text and a lone sign both leave i at the end of the text, so both are refused. "-5"
      // passes, because only the form is tested here and not the range.
      std::size_t i = (!text.empty() && (text[0] == '-' || text[0] == '+')) ? 1 : 0;
      if (i == text.size()) return "must be a whole number";
      for (; i < text.size(); ++i)
        if (text[i] < '0' || text[i] > '9') return "must be a whole number";
      return {};
    },
    "INT");

// The size is counted in bytes, so a character that takes two bytes in UTF-8 is refused. Empty
// text passes and means no separator.
const CLI::Validator kOneCharacter(
    [](std::string& text) -> std::string {
      return text.size() <= 1 ? std::string() : "must be one character (or empty for none)";
    },
    "CHAR");

std::string Quoted(char c) { return c == 0 ? "\"\"" : "\"" + EscapeControls(std::string(1, c)) + "\""; }

}  // namespace

const char* COptionsCommand::Description() const {
  return "Print the settings, or change them with the Options dialog's own checks";
}

void COptionsCommand::AddOptions(CLI::App& command) {
  // Each target stays unset until its flag is met, so a flag given with empty text differs from a
  // flag left out. The callback keeps a reference to the member, so this command object must still
  // exist when the arguments are parsed.
  const auto text = [&command](const char* flag, std::optional<std::string>& target, const char* help) {
    return command.add_option_function<std::string>(
        flag, [&target](const std::string& value) { target = value; }, help);
  };
  text("--scan-folder", scan_folder_, "Folder to scan (as Set Folder to Scan)")->transform(UserPath());
  text("--output-folder", output_folder_, "Save Files to Folder")->transform(UserPath());
  text("--mailing-list-name", mailing_list_name_, "Name for Mailing Lists");
  text("--max-per-list", max_per_list_, "Max E-mail addresses in each Mailing List (at least 1)")
      ->check(kWholeNumber);
  text("--separator", separator_, "Character after each address (empty: a blank)")->check(kOneCharacter);
  text("--max-length", max_length_, "Max E-mail address length in characters (at most 80)")->check(kWholeNumber);
  auto* capitals = command.add_flag("--capitals", capitals_, "Write addresses in CAPITAL LETTERS");
  auto* no_capitals = command.add_flag("--no-capitals", no_capitals_, "Write addresses in lower case");
  capitals->excludes(no_capitals);
  command.add_flag("--create-folder", create_folder_, "Create the output folder when it does not exist");
  AddJsonFlag(command, json_);
}

// Tests whether a value was given, not what it is: --separator "" is an edit. --create-folder is
// left out on purpose, since it only answers a question, so on its own it leads to a plain print.
bool COptionsCommand::Edits() const {
  return scan_folder_ || output_folder_ || mailing_list_name_ || max_per_list_ || separator_ || max_length_ ||
         capitals_ || no_capitals_;
}

void COptionsCommand::Print(CCliSession& session) const {
  if (json_) {
    PutOptionsSummary(session);
    return;
  }
  const COptionsRecord& o = session.frame().View().Settings();
  std::ostream& out = session.out();
  out << "scan-folder: " << EscapeControls(o.szScanFolder) << '\n'
      << "output-folder: " << EscapeControls(o.szOutputFolder) << '\n'
      << "mailing-list-name: " << EscapeControls(o.szMailingListName) << '\n'
      << "max-per-list: " << o.nMaxPerList << '\n'
      << "separator: " << Quoted(o.chSeparator) << '\n'
      << "max-length: " << o.nMaxLength << '\n'
      << "capitals: " << (o.bCapitals != 0 ? "yes" : "no") << '\n';
}

// Queues a script that plays the user, then opens the dialog through the frame, so that the values
// pass the dialog's own checks. The script holds references to the locals refused and folder, so
// it has to run before this method returns. Fields without a flag are not typed into and keep what
// the dialog loaded.
bool COptionsCommand::SaveThroughDialog(CCliSession& session) {
  bool refused = false;
  std::string folder;
  session.desktop().dialog_scripts.push_back([this, &refused, &folder](HeadlessDialog& dialog) {
    if (output_folder_) dialog.Type(IDC_OPTIONS_FOLDER, *output_folder_);
    if (mailing_list_name_) dialog.Type(IDC_OPTIONS_LIST_NAME, *mailing_list_name_);
    if (max_per_list_) dialog.Type(IDC_OPTIONS_MAX_PER_LIST, *max_per_list_);
    if (separator_) dialog.Type(IDC_OPTIONS_SEPARATOR, *separator_);
    if (max_length_) dialog.Type(IDC_OPTIONS_MAX_LENGTH, *max_length_);
    // The two flags exclude each other, so capitals_ alone gives the wanted state: with
    // --no-capitals it is false and the box is cleared. With neither flag the box is left as
    // loaded.
    if (capitals_ || no_capitals_) dialog.SetChecked(IDC_OPTIONS_CAPITALS, capitals_);
    // Read back after the typing, so the error below can name the folder in use even when it came
    // from the stored settings and not from a flag.
    folder = dialog.GetText(IDC_OPTIONS_FOLDER);
    dialog.Press(kOkButton);
    // A dialog still open after OK has refused the values. Cancel then closes it, as no user is
    // there to correct them.
    if (dialog.ended()) return;
    refused = true;
    dialog.Press(kCancelButton);
  });
  const bool create = create_folder_;
  // The one question the Options dialog asks of its own is whether to
  // create the folder.
  session.SetQuestionPolicy([create](const MessageRecord& box, const CNotice* notice) -> std::optional<bool> {
    // Only a box that has an owner and carries no notice is answered here, with yes if
    // --create-folder was given and no otherwise. Other boxes get no answer from this policy.
    if (notice == nullptr && !box.owner.empty()) return create;
    return std::nullopt;
  });

  session.frame().OnSetOptions();
  // A failure already recorded keeps its own message; only a refusal without one is reported as
  // the missing folder.
  if (refused && !session.failed())
    session.Fail(CliError::kOutputFolderMissing,
                 "The folder " + folder + " does not exist: pass --create-folder to create it.",
                 {.path = AbsolutePath(session.frame().View().StartFolder(), folder)});
  return !session.failed();
}

// The scan folder is checked first but stored last. A bad folder therefore ends the command before
// the dialog has written anything, and a refusal by the dialog leaves the scan folder as it was.
// Without edits the settings are printed and nothing is written.
int COptionsCommand::Execute(CCliSession& session) {
  if (!session.Construct()) return kExitError;
  if (!Edits()) {
    Print(session);
    return session.ExitStatus();
  }
  std::string folder;
  if (scan_folder_) {
    folder = CheckScanFolder(session, *scan_folder_);
    if (folder.empty()) return kExitError;
  }
  // Like Edits() but without the scan folder, which the dialog has no field for: with
  // --scan-folder alone the dialog is not opened.
  if (output_folder_ || mailing_list_name_ || max_per_list_ || separator_ || max_length_ || capitals_ ||
      no_capitals_) {
    if (!SaveThroughDialog(session)) return kExitError;
  }
  // Both write the settings in memory and in the file together.
  if (!folder.empty() && !ChooseScanFolder(session, folder)) return kExitError;
  Print(session);
  return session.ExitStatus();
}

}  // namespace velnor::cli
