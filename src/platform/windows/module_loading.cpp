// SPDX-License-Identifier: MIT
// Windows has no build of the decoding libraries (archives, PDF, mail,
// office documents) here, so it has no decoders' module to load: a scan
// that needs one is told which decoders this build lacks, and the plain
// scan does not miss them.

#include "platform/module_loading.h"

#include <windows.h>

#include <vector>

#include "platform/file_system.h"
#include "platform/windows/wide_path.h"

namespace velnor {
namespace {

constexpr const char* kNoDecoders =
    "this Windows build has no decoders of archives, compressed files, PDF, mail, office documents or UTF-16 text";

}  // namespace

std::string ProgramFolder() {
  std::vector<wchar_t> self(32768);
  const DWORD n = ::GetModuleFileNameW(nullptr, self.data(), static_cast<DWORD>(self.size()));
  if (n == 0 || n >= self.size()) return {};
  std::string folder = LexicallyNormalPath(windows::Narrow(self.data(), static_cast<int>(n)));
  const std::size_t cut = LastSeparator(folder);
  if (cut == std::string::npos) return {};
  folder.erase(cut + 1);
  return folder;
}

std::string ModuleFileProblem(const std::string& path) { return path + ": " + kNoDecoders; }

void* LoadModule(const std::string& path, std::string& error) {
  error = ModuleFileProblem(path);
  return nullptr;
}

void* ModuleSymbol(void*, const char*) { return nullptr; }

void UnloadModule(void*) {}

}  // namespace velnor
