// SPDX-License-Identifier: MIT
#pragma once
// Paths typed on the command line mean what they meant where the command was
// typed, also when --start-folder moves the program's current folder away.

#include <CLI/CLI.hpp>
#include <string>

namespace velnor::cli {

// The folder relative paths are taken against; empty (the default) leaves
// them as typed, relative to the start folder, which is then that folder.
void SetInvocationFolder(std::string folder);

// The folder the command was typed in, where start_folder is the start
// folder the command works in.
std::string TypedFolder(const std::string& start_folder);

// A CLI11 transform that applies the invocation folder to a path argument.
CLI::Validator UserPath();

}  // namespace velnor::cli
