// SPDX-License-Identifier: MIT
#pragma once
// Finds and loads the decoders' module (see decode/module.h): it lies in
// the program's private library folder beside its bin/ folder
// (lib/<multiarch>/velnor-extractor/), in the build tree as in an
// installation.

#include <string>

#include "decode/module.h"

namespace velnor {

struct CDecoderModule {
  // The decoders, or nullptr when the module could not be loaded.
  decode::DecodeFileFunction decode_file = nullptr;
  // Why it could not be loaded: the module's path and the reason.
  std::string error;
};

// Where the running program looks for the module.
std::string DecoderModulePath();

// Loads the module at path. A module loaded stays loaded for the life of
// the process.
CDecoderModule LoadDecoderModuleFrom(const std::string& path);

// The module at DecoderModulePath(), loaded by the first call; every later
// call returns that outcome. Safe from any thread.
const CDecoderModule& DecoderModule();

}  // namespace velnor
