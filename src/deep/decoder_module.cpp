// SPDX-License-Identifier: MIT
#include "deep/decoder_module.h"

#include <dlfcn.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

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

bool CDecoderModule::Present(std::string* why) const {
  if (linked_) return true;
  struct stat st {};
  if (::stat(path_.c_str(), &st) != 0) {
    if (why != nullptr) *why = path_ + ": " + std::strerror(errno);
    return false;
  }
  if (!S_ISREG(st.st_mode)) {
    if (why != nullptr) *why = path_ + ": not a regular file";
    return false;
  }
  return true;
}

decode::DecodeFileFunction CDecoderModule::Get() const {
  if (linked_) return decode_file_;
  std::call_once(once_, [this] {
    // RTLD_LOCAL: the decoding libraries' symbols are the module's alone.
    void* handle = ::dlopen(path_.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
      const char* why = ::dlerror();
      error_ = why != nullptr ? why : path_ + ": cannot be loaded";
      return;
    }
    const auto entry_function =
        reinterpret_cast<decode::ModuleEntryFunction>(::dlsym(handle, decode::kModuleEntrySymbol));
    const decode::CModuleEntry* entry = entry_function != nullptr ? entry_function() : nullptr;
    if (entry == nullptr || entry->version != decode::kModuleVersion ||
        entry->options_size != sizeof(decode::CDecodeOptions) || entry->decode_file == nullptr) {
      ::dlclose(handle);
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
