#include "cli/cli_app.h"

#include <CLI/CLI.hpp>
#include <cerrno>
#include <cstring>
#include <ostream>

#include "app/main_frame.h"
#include "cli/cli_session.h"
#include "cli/commands.h"

namespace velnor::cli {

std::vector<std::unique_ptr<CCommand>> MakeCommands() {
  std::vector<std::unique_ptr<CCommand>> commands;
  commands.push_back(std::make_unique<CScanCommand>());
  commands.push_back(std::make_unique<CMailingCommand>());
  commands.push_back(std::make_unique<CMergeCommand>());
  commands.push_back(std::make_unique<CDeleteCommand>());
  commands.push_back(std::make_unique<CRenameCommand>());
  commands.push_back(std::make_unique<CListsCommand>());
  commands.push_back(std::make_unique<COptionsCommand>());
  return commands;
}

int RunCli(int argc, const char* const* argv, std::ostream& out, std::ostream& err, CTerminal& terminal) {
  return RunCli(argc, argv, out, err, terminal, RealFileSystem(), ProcessCurrentFolder());
}

int RunCli(int argc, const char* const* argv, std::ostream& out, std::ostream& err, CTerminal& terminal,
           IFileSystem& fs, const std::string& start_folder) {
  CLI::App app(std::string(kTitleString) +
                   ", command line. Works in the current folder (options.dat, named and default.dat live "
                   "there), exactly as the desktop program does.",
               "velnor-cli");
  app.set_version_flag("--version", kTitleString);
  bool quiet = false;
  app.add_flag("-q,--quiet", quiet, "No progress line on the terminal");
  bool wait = false;
  app.add_flag("--wait", wait, "When another run works in this folder, wait for it to end instead of failing");
  app.require_subcommand(1);
  app.fallthrough();
  app.footer("Exit status: 0 success, 1 when an error message was shown, 2 for a usage error.");

  std::vector<std::unique_ptr<CCommand>> commands = MakeCommands();
  CCommand* chosen = nullptr;
  for (auto& command : commands) {
    CLI::App* sub = app.add_subcommand(command->Name(), command->Description());
    command->AddOptions(*sub);
    sub->callback([&chosen, raw = command.get()] { chosen = raw; });
  }

  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    const int status = app.exit(e, out, err);
    return status == 0 ? kExitOk : kExitUsage;
  }
  if (chosen == nullptr) return kExitUsage;
  CCliSession session(fs, start_folder, out, err, terminal, quiet);
  session.SetWaitForFolder(wait);
  const int status = chosen->Execute(session);
  errno = 0;
  out.flush();
  if (!out) {
    // What was printed did not arrive: that is a failure, whatever the work did.
    const int error = errno;
    err << "Error: Unable to write standard output" << (error != 0 ? ": " + std::string(std::strerror(error)) : "")
        << '\n';
    return kExitError;
  }
  return status;
}

}  // namespace velnor::cli
