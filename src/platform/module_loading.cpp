// SPDX-License-Identifier: MIT
#include "platform/module_loading.h"

#include <dlfcn.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace velnor {

std::string ProgramFolder() {
  char self[PATH_MAX];
  // One byte less than the buffer, though readlink adds no closing zero; the string below
  // therefore takes its length from n.
  const ssize_t n = ::readlink("/proc/self/exe", self, sizeof(self) - 1);
  if (n <= 0) return {};
  std::string folder(self, static_cast<std::size_t>(n));
  // Keeps the slash itself: "/opt/app/run" becomes "/opt/app/".
  folder.erase(folder.rfind('/') + 1);
  return folder;
}

std::string ModuleFileProblem(const std::string& path) {
  struct stat st {};
  // stat follows links, so a link to a regular file passes.
  if (::stat(path.c_str(), &st) != 0) return path + ": " + std::strerror(errno);
  if (!S_ISREG(st.st_mode)) return path + ": not a regular file";
  return {};
}

void* LoadModule(const std::string& path, std::string& error) {
  // RTLD_NOW binds every function at once, so an unresolved one fails here and not at its first
  // call.
  void* module = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (module == nullptr) {
    // Reading dlerror clears it, so it is asked once and kept.
    const char* why = ::dlerror();
    error = why != nullptr ? why : path + ": cannot be loaded";
  }
  return module;
}

void* ModuleSymbol(void* module, const char* name) { return ::dlsym(module, name); }

void UnloadModule(void* module) { ::dlclose(module); }

}  // namespace velnor
