// SPDX-License-Identifier: MIT
#include "deep/decoder_module.h"

#include "platform/module_loading.h"

// The build names the module's path relative to the program's folder, or
// links the decoders in (VELNOR_LINKED_DECODERS).
#if !defined(VELNOR_DECODER_MODULE) && !defined(VELNOR_LINKED_DECODERS)
#error "VELNOR_DECODER_MODULE must name the decoders' module relative to bin/"
#endif

namespace velnor {

#ifdef VELNOR_LINKED_DECODERS
std::string DecoderModulePath() { return {}; }
#else
std::string DecoderModulePath() { return ProgramFolder() + VELNOR_DECODER_MODULE; }
#endif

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
#ifdef VELNOR_LINKED_DECODERS
  // What the decoders need is linked in and costs nothing to load.
  static const CDecoderModule module(&decode::DecodeFile);
#else
  static const CDecoderModule module(DecoderModulePath());
#endif
  return module;
}

}  // namespace velnor
