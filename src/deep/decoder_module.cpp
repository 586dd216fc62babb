// SPDX-License-Identifier: MIT
#include "deep/decoder_module.h"

#include "platform/module_loading.h"

// The build names the module's path relative to the program's folder.
#ifndef VELNOR_DECODER_MODULE
#error "VELNOR_DECODER_MODULE must name the decoders' module relative to bin/"
#endif

namespace velnor {

std::string DecoderModulePath() { return ProgramFolder() + VELNOR_DECODER_MODULE; }

bool CDecoderModule::Present(std::string* why) const {
  if (linked_) return true;
  std::string problem = ModuleFileProblem(path_);
  if (problem.empty()) return true;
  if (why != nullptr) *why = std::move(problem);
  return false;
}

decode::DecodeFileFunction CDecoderModule::Get() const {
  if (linked_) return decode_file_;
  std::call_once(once_, [this] {
    // Its own symbols: the decoding libraries' are the module's alone.
    void* module = LoadModule(path_, error_);
    if (module == nullptr) return;
    const auto entry_function =
        reinterpret_cast<decode::ModuleEntryFunction>(ModuleSymbol(module, decode::kModuleEntrySymbol));
    const decode::CModuleEntry* entry = entry_function != nullptr ? entry_function() : nullptr;
    if (entry == nullptr || entry->version != decode::kModuleVersion ||
        entry->options_size != sizeof(decode::CDecodeOptions) || entry->decode_file == nullptr) {
      UnloadModule(module);
      error_ = path_ + ": not the decoders of this program";
      return;
    }
    decode_file_ = entry->decode_file;
  });
  return decode_file_;
}

const std::string& CDecoderModule::error() const { return error_; }

const CDecoderModule& DecoderModule() {
  static const CDecoderModule module(DecoderModulePath());
  return module;
}

}  // namespace velnor
