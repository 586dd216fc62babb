// SPDX-License-Identifier: MIT
// velnor-cli: the desktop program's commands from a terminal.

#include <iostream>

#include "cli/cli_app.h"
#include "cli/terminal.h"

int main(int argc, char** argv) {
  std::ios::sync_with_stdio(false);
  velnor::cli::CTerminal terminal = velnor::cli::CTerminal::FromProcess();
  return velnor::cli::RunCli(argc, argv, std::cout, std::cerr, terminal);
}
