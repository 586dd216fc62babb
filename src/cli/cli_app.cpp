// SPDX-License-Identifier: MIT
#include "cli/cli_app.h"

#include <CLI/CLI.hpp>
#include <cerrno>
#include <cstring>
#include <ostream>
#include <sstream>
#include <string_view>

#include "app/main_frame.h"
#include "app/version.h"
#include "cli/cli_session.h"
#include "cli/commands.h"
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

// The words typed are shown back: a name with control characters (a file
// name the shell expanded, say) shows them escaped.
int UsageError(std::ostream& err, const std::string& text, const std::string& command = {}) {
  err << kProgram << ": " << EscapeControls(text) << '\n'
      << "Run '" << kProgram << (command.empty() ? "" : " " + command) << " --help' for more information.\n";
  return kExitUsage;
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
                             const GlobalOptions& globals, std::ostream& err) {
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
        result.usage_status = UsageError(err, UnknownName("option", name, NamesOf(globals)));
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
    result.usage_status = UsageError(err, UnknownName("command", word, commands));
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
  commands.push_back(std::make_unique<COptionsCommand>());
  return commands;
}

int RunCli(int argc, const char* const* argv, std::ostream& out, std::ostream& err, CTerminal& terminal) {
  return RunCli(argc, argv, out, err, terminal, RealFileSystem(), ProcessCurrentFolder());
}

int RunCli(int argc, const char* const* argv, std::ostream& out, std::ostream& err, CTerminal& terminal,
           IFileSystem& fs, const std::string& start_folder) {
  CLI::App app(std::string(kTitleString) +
                   ", command line. Works in the start folder (options.dat, named and default.dat live "
                   "there), exactly as the desktop program does: the current folder unless --start-folder "
                   "names another.",
               kProgram);
  app.set_version_flag("-V,--version",
                       std::string(kProgram) + " " + VELNOR_UPSTREAM_VERSION + " (" + kVersionText + ")");
  bool quiet = false;
  app.add_flag("-q,--quiet", quiet, "No progress line on the terminal");
  bool wait = false;
  app.add_flag("--wait", wait, "When another run works in this folder, wait for it to end instead of failing");
  std::string start_folder_option;
  app.add_option("--start-folder", start_folder_option,
                 "Work in DIR (created when missing) instead of the current folder")
      ->type_name("DIR");
  app.require_subcommand(1);
  app.fallthrough();
  app.allow_extras();
  app.footer(std::string("'") + kProgram +
             " help COMMAND' shows the options of a command.\n"
             "Exit status: 0 success, 1 when an error message was shown, 2 for a usage error.");

  std::vector<std::unique_ptr<CCommand>> commands = MakeCommands();
  std::vector<std::string> args(argv + 1, argv + argc);
  const GlobalOptions globals = GlobalOptionsOf(app);
  const CommandWord word = CheckCommandWord(args, Names(commands), globals, err);
  if (word.usage_status >= 0) return word.usage_status;
  if (!word.found && !word.help_or_version) return UsageError(err, "a command is required");
  // Relative paths typed on the line stay relative to where they were typed,
  // also when the program works in another start folder.
  SetInvocationFolder(word.start_folder_given ? start_folder : std::string());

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
    return FlushOutput(out, err, status == 0 ? kExitOk : kExitUsage);
  }
  if (chosen == nullptr) return UsageError(err, "a command is required");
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
          err, UnknownName("option", extra.substr(0, extra.find('=')), OptionNames(*chosen_app, globals), chosen->Name()),
          chosen->Name());
    return UsageError(err, "unexpected argument '" + extra + "' for '" + chosen->Name() + "'", chosen->Name());
  }

  std::string work_folder = start_folder;
  if (word.start_folder_given) {
    work_folder = AbsolutePath(start_folder, start_folder_option);
    std::string error;
    if (!MakeStartFolder(fs, work_folder, error)) {
      err << "Error: " << EscapeControls(error) << '\n';
      return kExitError;
    }
  }
  int status = kExitOk;
  {
    // The --json summaries name the files the command wrote.
    CWriteRecorder recorder(fs);
    CCliSession session(recorder, work_folder, out, err, terminal, quiet);
    session.SetWaitForFolder(wait);
    status = chosen->Execute(session);
  }
  return FlushOutput(out, err, status);
}

}  // namespace velnor::cli
