// SPDX-License-Identifier: MIT
// velnor-cli: the desktop program's commands from a terminal.

#include <iostream>

#include "cli/cli_app.h"
#include "cli/terminal.h"
#include "platform/standard_streams.h"
#include "platform/temporary_cleanup.h"

int main(int argc, char** argv) {
  velnor::PrepareStandardStreams();
  // Before any thread or save: ^C, a closed terminal or a kill leave no
  // temporary file of a save behind.
  velnor::InstallTemporaryCleanupOnSignals();
  std::ios::sync_with_stdio(false);
  velnor::cli::CTerminal terminal = velnor::cli::CTerminal::FromProcess();
  return velnor::cli::RunCli(argc, argv, std::cout, std::cerr, terminal);
}
