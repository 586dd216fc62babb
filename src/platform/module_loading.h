// SPDX-License-Identifier: MIT
#pragma once
// Loading a shared module while the program runs, and the folder the running
// program lies in, where it finds its own modules.

#include <string>

namespace velnor {

// The folder of the running program's file, with its trailing separator;
// empty when the system cannot tell it.
std::string ProgramFolder();

// Whether a module could be loaded from path at all: "" when a regular file
// is there, else "path: reason".
std::string ModuleFileProblem(const std::string& path);

// Loads the module at path with its symbols kept to itself (no later module
// sees them); nullptr when it cannot be loaded, with the system's reason in
// error.
void* LoadModule(const std::string& path, std::string& error);
// The address of a symbol of a loaded module; nullptr when it has none.
void* ModuleSymbol(void* module, const char* name);
void UnloadModule(void* module);

}  // namespace velnor
