// SPDX-License-Identifier: MIT
#include "deep/decoder_module.h"

#include <dlfcn.h>
#include <limits.h>
#include <unistd.h>

#include <mutex>

// The build names the module's path relative to the program's folder.
#ifndef VELNOR_DECODER_MODULE
#error "VELNOR_DECODER_MODULE must name the decoders' module relative to bin/"
#endif

namespace velnor {

std::string DecoderModulePath() {
  char self[PATH_MAX];
  const ssize_t n = ::readlink("/proc/self/exe", self, sizeof(self) - 1);
  if (n <= 0) return VELNOR_DECODER_MODULE;
  std::string folder(self, static_cast<std::size_t>(n));
  folder.erase(folder.rfind('/') + 1);
  return folder + VELNOR_DECODER_MODULE;
}

CDecoderModule LoadDecoderModuleFrom(const std::string& path) {
  CDecoderModule module;
  // RTLD_LOCAL: the decoding libraries' symbols are the module's alone.
  void* handle = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (handle == nullptr) {
    const char* why = ::dlerror();
    module.error = why != nullptr ? why : path + ": cannot be loaded";
    return module;
  }
  const auto entry_function =
      reinterpret_cast<decode::ModuleEntryFunction>(::dlsym(handle, decode::kModuleEntrySymbol));
  const decode::CModuleEntry* entry = entry_function != nullptr ? entry_function() : nullptr;
  if (entry == nullptr || entry->version != decode::kModuleVersion ||
      entry->options_size != sizeof(decode::CDecodeOptions) || entry->decode_file == nullptr) {
    ::dlclose(handle);
    module.error = path + ": not the decoders of this program";
    return module;
  }
  module.decode_file = entry->decode_file;
  return module;
}

const CDecoderModule& DecoderModule() {
  static std::once_flag once;
  static CDecoderModule module;
  std::call_once(once, [] { module = LoadDecoderModuleFrom(DecoderModulePath()); });
  return module;
}

}  // namespace velnor
