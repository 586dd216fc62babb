// SPDX-License-Identifier: MIT
#pragma once
// Finds and loads the decoders' module (see decode/module.h): it lies in
// the program's private library folder beside its bin/ folder
// (lib/<multiarch>/velnor-extractor/), in the build tree as in an
// installation.

#include <mutex>
#include <string>

#include "decode/module.h"

namespace velnor {

// The decoders' module at one path, loaded by the first scan worker that
// meets a file which needs it, so that a scan of files that need none never
// pays for the libraries. Safe from any thread.
class CDecoderModule {
 public:
  explicit CDecoderModule(std::string path) : path_(std::move(path)) {}
  // Decoders linked into the program itself (its tests, and the Windows
  // build, whose decoders need only zlib): nothing to load.
  explicit CDecoderModule(decode::DecodeFileFunction linked) : decode_file_(linked), linked_(true) {}
  CDecoderModule(const CDecoderModule&) = delete;
  CDecoderModule& operator=(const CDecoderModule&) = delete;

  const std::string& path() const { return path_; }
  // Whether a module can be loaded from the path at all: a regular file is
  // there. Loads nothing; the reason in *why when not.
  bool Present(std::string* why) const;
  // The decoders, loaded at the first call; nullptr when they cannot be,
  // and error() then says why (the module's path and the reason). A module
  // loaded stays loaded for the life of the process.
  decode::DecodeFileFunction Get() const;
  const std::string& error() const;

 private:
  std::string path_;
  mutable std::once_flag once_;
  mutable decode::DecodeFileFunction decode_file_ = nullptr;
  mutable std::string error_;
  bool linked_ = false;
};

// Where the running program looks for the module; empty in a build that
// links its decoders in.
std::string DecoderModulePath();

// The module at DecoderModulePath(), or the decoders linked in, one for the
// process.
const CDecoderModule& DecoderModule();

}  // namespace velnor
