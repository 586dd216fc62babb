// SPDX-License-Identifier: MIT
#include "cli/cli_app.h"

#include <CLI/CLI.hpp>
#include <cerrno>
#include <cstring>
#include <optional>
#include <ostream>
#include <sstream>
#include <string_view>

#include "app/main_frame.h"
#include "app/version.h"
#include "cli/cli_session.h"
#include "cli/commands.h"
#include "cli/error_ids.h"
#include "cli/json_summary.h"
#include "cli/usage.h"
#include "cli/user_path.h"
#include "cli/write_recorder.h"
#include "common/text.h"
#include "platform/start_folder.h"

namespace velnor::cli {
namespace {

constexpr const char* kProgram = "velnor-cli";

// An option of the program itself, as typed before the command.
struct GlobalOption {
  std::string name;  // "-q", "--quiet"
  bool takes_value;
};
using GlobalOptions = std::vector<GlobalOption>;

// The program's own options, read off its CLI11 definition, so that an
// option added there is known here too.
GlobalOptions GlobalOptionsOf(const CLI::App& app) {
  GlobalOptions options;
  for (const CLI::Option* option : app.get_options()) {
    const bool takes_value = option->get_expected_max() > 0;
    for (const std::string& name : option->get_snames()) options.push_back({"-" + name, takes_value});
    for (const std::string& name : option->get_lnames()) options.push_back({"--" + name, takes_value});
  }
  return options;
}

const GlobalOption* FindGlobal(const GlobalOptions& options, const std::string& name) {
  for (const GlobalOption& option : options)
    if (option.name == name) return &option;
  return nullptr;
}

// Combined short flags such as -qV.
bool IsShortFlagGroup(const GlobalOptions& options, const std::string& token) {
  if (token.size() < 3 || token[0] != '-' || token[1] == '-') return false;
  for (char c : token.substr(1)) {
    const GlobalOption* option = FindGlobal(options, std::string("-") + c);
    if (option == nullptr || option->takes_value) return false;
  }
  return true;
}

std::vector<std::string> NamesOf(const GlobalOptions& options) {
  std::vector<std::string> names;
  for (const GlobalOption& o : options) names.push_back(o.name);
  return names;
}

std::vector<std::string> Names(const std::vector<std::unique_ptr<CCommand>>& commands) {
  std::vector<std::string> names;
  for (const auto& command : commands) names.emplace_back(command->Name());
  return names;
}

// Whether --json came among the options: then a usage error is told as a
// JSON object too, whichever command it is for.
bool AsksJson(const std::vector<std::string>& args) {
  for (const std::string& token : args) {
    if (token == "--") break;
    if (token == "--json") return true;
  }
  return false;
}

// Where a failure before any command runs is told.
struct CEarlyOutput {
  std::ostream& out;
  std::ostream& err;
  bool json;  // one JSON object on stdout besides the lines on stderr
};

int FlushOutput(std::ostream& out, std::ostream& err, int status);

// A failure found before the command ran: under --json also the object
// with it as its error. status is returned after stdout is flushed.
int EarlyFailure(const CEarlyOutput& output, CCliError error, int status) {
  if (!output.json) return status;
  CJsonReply().Print(output.out, nullptr, {std::move(error)});
  return FlushOutput(output.out, output.err, status);
}

// The words typed are shown back: a name with control characters (a file
// name the shell expanded, say) shows them escaped.
int UsageError(const CEarlyOutput& output, CliError id, const std::string& text, const std::string& command = {}) {
  output.err << kProgram << ": " << EscapeControls(text) << '\n'
             << "Run '" << kProgram << (command.empty() ? "" : " " + command) << " --help' for more information.\n";
  return EarlyFailure(output, {ErrorName(id), text}, kExitUsage);
}

// The kind of a usage error CLI11 found.
CliError UsageErrorOf(const CLI::ParseError& e) {
  if (dynamic_cast<const CLI::RequiredError*>(&e) != nullptr || dynamic_cast<const CLI::ArgumentMismatch*>(&e) != nullptr)
    return CliError::kMissingArgument;
  if (dynamic_cast<const CLI::ValidationError*>(&e) != nullptr || dynamic_cast<const CLI::ConversionError*>(&e) != nullptr)
    return CliError::kInvalidValue;
  if (dynamic_cast<const CLI::ExcludesError*>(&e) != nullptr || dynamic_cast<const CLI::RequiresError*>(&e) != nullptr)
    return CliError::kConflictingOptions;
  if (dynamic_cast<const CLI::ExtrasError*>(&e) != nullptr) return CliError::kUnexpectedArgument;
  return CliError::kUsage;
}

// What the words before the command and the command word itself say.
struct CommandWord {
  int usage_status = -1;            // >= 0: a usage error, already shown
  bool found = false;               // a known command word came
  bool help_or_version = false;     // -h, --help, -V or --version came before it
  bool start_folder_given = false;  // --start-folder came anywhere
};

// Looks at the words up to the command word, so that an unknown option or
// command is named before CLI11 would file it under "a subcommand is
// required". "help [COMMAND]" becomes "[COMMAND] --help".
CommandWord CheckCommandWord(std::vector<std::string>& args, const std::vector<std::string>& commands,
                             const GlobalOptions& globals, const CEarlyOutput& output) {
  CommandWord result;
  // The start folder may also follow the command; paths are read as typed
  // only once it is known.
  for (const std::string& token : args) {
    if (token == "--") break;
    if (token == "--start-folder" || token.rfind("--start-folder=", 0) == 0) result.start_folder_given = true;
  }
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string token = args[i];
    if (token == "--") break;
    if (token.size() > 1 && token[0] == '-') {
      const std::string name = token.substr(0, token.find('='));
      const GlobalOption* option = FindGlobal(globals, name);
      if (option == nullptr && !IsShortFlagGroup(globals, token)) {
        result.usage_status = UsageError(output, CliError::kUnknownOption, UnknownName("option", name, NamesOf(globals)));
        return result;
      }
      if (option != nullptr && option->takes_value && name == token) ++i;
      const bool short_group = option == nullptr || (token.size() == 2 && token[1] != '-');
      if (token == "--help" || token == "--version" ||
          (short_group && token.find_first_of("hV", 1) != std::string::npos))
        result.help_or_version = true;
      continue;
    }
    if (token == "help") {
      // "help COMMAND" is "COMMAND --help"; "help" alone the program's help.
      args.erase(args.begin() + static_cast<std::ptrdiff_t>(i));
      const bool names_command = i < args.size() && !args[i].empty() && args[i][0] != '-';
      args.insert(args.begin() + static_cast<std::ptrdiff_t>(names_command ? i + 1 : i), "--help");
      if (!names_command) {
        result.help_or_version = true;
        return result;
      }
    }
    const std::string word = args[i];
    for (const std::string& command : commands) {
      if (word == command) {
        result.found = true;
        return result;
      }
    }
    result.usage_status = UsageError(output, CliError::kUnknownCommand, UnknownName("command", word, commands));
    return result;
  }
  return result;
}

// Writes text, a line feed after each line as in text, each line's control
// characters escaped.
void WriteLines(std::ostream& stream, std::string_view text) {
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    stream << EscapeControls(text.substr(0, end));
    if (end == std::string_view::npos) break;
    stream << '\n';
    text.remove_prefix(end + 1);
  }
}

// Flushes stdout: what was printed and did not arrive (a full disk, a closed
// pipe) is a failure, whatever the work did. Otherwise status.
int FlushOutput(std::ostream& out, std::ostream& err, int status) {
  // A stream that failed earlier still holds what it could not write: one
  // more try tells the reason, and the output stays a failure either way.
  const bool failed_before = !out;
  out.clear();
  errno = 0;
  out.flush();
  if (out && !failed_before) return status;
  const int error = errno;
  err << "Error: Unable to write standard output" << (error != 0 ? ": " + std::string(std::strerror(error)) : "")
      << '\n';
  return kExitError;
}

// Names of the options a command knows, as typed on the command line.
std::vector<std::string> OptionNames(const CLI::App& command, const GlobalOptions& globals) {
  std::vector<std::string> names;
  for (const CLI::Option* option : command.get_options()) {
    for (const std::string& name : option->get_lnames()) names.push_back("--" + name);
    for (const std::string& name : option->get_snames()) names.push_back("-" + name);
  }
  for (const GlobalOption& o : globals) names.push_back(o.name);
  return names;
}

}  // namespace

std::vector<std::unique_ptr<CCommand>> MakeCommands() {
  std::vector<std::unique_ptr<CCommand>> commands;
  commands.push_back(std::make_unique<CScanCommand>());
  commands.push_back(std::make_unique<CMailingCommand>());
  commands.push_back(std::make_unique<CMergeCommand>());
  commands.push_back(std::make_unique<CDeleteCommand>());
  commands.push_back(std::make_unique<CRenameCommand>());
  commands.push_back(std::make_unique<CListsCommand>());
  commands.push_back(std::make_unique<CExportCommand>());
  commands.push_back(std::make_unique<CStatsCommand>());
  commands.push_back(std::make_unique<COptionsCommand>());
  return commands;
}

int RunCli(int argc, const char* const* argv, std::ostream& out, std::ostream& err, CTerminal& terminal) {
  return RunCli(argc, argv, out, err, terminal, RealFileSystem(), ProcessCurrentFolder(),
                StartFolderFromEnvironment());
}

int RunCli(int argc, const char* const* argv, std::ostream& out, std::ostream& err, CTerminal& terminal,
           IFileSystem& fs, const std::string& start_folder, const std::string& environment_start_folder) {
  CLI::App app(std::string(kTitleString) +
                   ", command line. Works in the start folder (options.dat, named and default.dat live "
                   "there), exactly as the desktop program does: the current folder unless --start-folder "
                   "or the environment variable VELNOR_START_FOLDER names another.",
               kProgram);
  app.set_version_flag("-V,--version",
                       std::string(kProgram) + " " + VELNOR_UPSTREAM_VERSION + " (" + kVersionText + ")");
  bool quiet = false;
  app.add_flag("-q,--quiet", quiet, "No progress line on the terminal");
  bool wait = false;
  app.add_flag("--wait", wait, "When another run works in this folder, wait for it to end instead of failing");
  std::string start_folder_option;
  app.add_option("--start-folder", start_folder_option,
                 "Work in DIR (created when missing by a command that writes) instead of the current folder "
                 "or VELNOR_START_FOLDER")
      ->type_name("DIR");
  app.require_subcommand(1);
  app.fallthrough();
  app.allow_extras();
  // "/name" is a path on every system, never an option (CLI11's default on Windows).
  app.allow_windows_style_options(false);
  app.footer(std::string("'") + kProgram +
             " help COMMAND' shows the options of a command.\n"
             "Exit status: 0 success, 1 when an error message was shown, 2 for a usage error.");

  std::vector<std::unique_ptr<CCommand>> commands = MakeCommands();
  std::vector<std::string> args(argv + 1, argv + argc);
  const GlobalOptions globals = GlobalOptionsOf(app);
  const CEarlyOutput early{out, err, AsksJson(args)};
  const CommandWord word = CheckCommandWord(args, Names(commands), globals, early);
  if (word.usage_status >= 0) return word.usage_status;
  if (!word.found && !word.help_or_version)
    return UsageError(early, CliError::kCommandRequired, "a command is required");
  // The option names the start folder, else the environment, else it is
  // the folder the command was typed in.
  const bool elsewhere = word.start_folder_given || !environment_start_folder.empty();
  // Relative paths typed on the line stay relative to where they were typed,
  // also when the program works in another start folder.
  SetInvocationFolder(elsewhere ? start_folder : std::string());

  CCommand* chosen = nullptr;
  CLI::App* chosen_app = nullptr;
  for (auto& command : commands) {
    CLI::App* sub = app.add_subcommand(command->Name(), command->Description());
    command->AddOptions(*sub);
    // Left over after parsing: named below rather than in CLI11's words.
    sub->allow_extras();
    sub->callback([&chosen, &chosen_app, raw = command.get(), sub] {
      chosen = raw;
      chosen_app = sub;
    });
  }

  try {
    // CLI11 takes the arguments last first.
    std::vector<std::string> reversed(args.rbegin(), args.rend());
    app.parse(reversed);
  } catch (const CLI::ParseError& e) {
    // CLI11's messages quote the words typed too: each of its lines escaped.
    std::ostringstream help;
    std::ostringstream error;
    const int status = app.exit(e, help, error);
    WriteLines(out, help.str());
    WriteLines(err, error.str());
    if (status == 0) return FlushOutput(out, err, kExitOk);
    if (early.json) return EarlyFailure(early, {ErrorName(UsageErrorOf(e)), e.what()}, kExitUsage);
    return FlushOutput(out, err, kExitUsage);
  }
  if (chosen == nullptr) return UsageError(early, CliError::kCommandRequired, "a command is required");
  std::vector<std::string> extras = chosen_app->remaining();
  for (const std::string& extra : app.remaining()) extras.push_back(extra);
  // Past "--" every word is an argument, however it begins.
  bool options_ended = false;
  for (const std::string& extra : extras) {
    if (extra == "--" && !options_ended) {
      options_ended = true;
      continue;
    }
    if (!options_ended && extra.size() > 1 && extra[0] == '-')
      return UsageError(
          early, CliError::kUnknownOption,
          UnknownName("option", extra.substr(0, extra.find('=')), OptionNames(*chosen_app, globals), chosen->Name()),
          chosen->Name());
    return UsageError(early, CliError::kUnexpectedArgument,
                      "unexpected argument '" + extra + "' for '" + chosen->Name() + "'", chosen->Name());
  }

  const CEarlyOutput failure{out, err, chosen->Json()};
  const bool read_only = chosen->ReadOnly();
  std::string work_folder = start_folder;
  if (elsewhere) {
    work_folder =
        AbsolutePath(start_folder, word.start_folder_given ? start_folder_option : environment_start_folder);
    // A command that only reads makes no folder: a missing one holds no
    // settings, and the defaults serve.
    std::string error;
    if (!(read_only ? CheckStartFolder(fs, work_folder, error) : MakeStartFolder(fs, work_folder, error))) {
      err << "Error: " << EscapeControls(error) << '\n';
      return EarlyFailure(failure, {ErrorName(CliError::kStartFolderUnmade), error, work_folder}, kExitError);
    }
  }
  int status = kExitOk;
  {
    // The --json summaries name the files the command wrote.
    CWriteRecorder recorder(fs);
    CCliSession session(recorder, work_folder, out, err, terminal, quiet);
    session.SetWaitForFolder(wait);
    session.SetReadOnly(read_only);
    std::optional<CJsonReply> reply;
    if (chosen->Json()) reply.emplace();
    session.SetJsonReply(reply ? &*reply : nullptr);
    status = chosen->Execute(session);
    if (reply) {
      std::vector<CCliError> errors = session.errors();
      // Every failure is told with a reason; should one come without, the
      // object still says that the command failed.
      if (status != kExitOk && errors.empty()) errors.push_back({ErrorName(CliError::kFailed), "The command failed."});
      reply->Print(out, &session.told(), errors);
    }
  }
  return FlushOutput(out, err, status);
}

}  // namespace velnor::cli
