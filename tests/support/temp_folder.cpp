// SPDX-License-Identifier: MIT
#include "support/temp_folder.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <stdexcept>

#include "platform/file_system.h"

namespace velnor::test {

namespace {

#ifdef _WIN32
// Windows has neither mkdtemp nor setenv.
char* mkdtemp(char* templ) {
  // Start of the six characters to replace: 12 for "velnor-test-XXXXXX" alone. A shorter template
  // than six would wrap around.
  const std::size_t x = std::strlen(templ) - 6;
  for (int attempt = 0; attempt < 100; ++attempt) {
    // Seeded once per process; later calls go on in the same sequence.
    static std::mt19937_64 rng(std::random_device{}());
    for (std::size_t i = 0; i < 6; ++i) templ[x + i] = "abcdefghijklmnopqrstuvwxyz0123456789"[rng() % 36];
    std::error_code ec;
    // True only if this call made the folder. A name already taken gives false, and the next
    // attempt draws another.
    if (std::filesystem::create_directory(templ, ec)) return templ;
  }
  return nullptr;
}

// _putenv_s overwrites in any case, and an empty value removes the variable.
void setenv(const char* name, const char* value, int) { ::_putenv_s(name, value); }

// In the normal form the program gives its paths, and no separator at the
// end.
std::string TempRoot() { return velnor::LexicallyNormalPath(std::filesystem::temp_directory_path().string()); }
#else
using ::mkdtemp;
using ::setenv;

std::string TempRoot() { return std::filesystem::temp_directory_path().string(); }
#endif

}  // namespace

// Changes the current folder and the home variable of the whole process, so two of these may nest
// but not overlap otherwise.
TempFolder::TempFolder() {
  std::string templ = JoinPath(TempRoot(), "velnor-test-XXXXXX");
  // mkdtemp writes the final name into templ's own buffer, so path_ is taken only afterwards.
  if (mkdtemp(templ.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  path_ = templ;
  old_cwd_ = std::filesystem::current_path().string();
  // getenv gives null for an unset variable, which a string must not be assigned from.
  if (const char* home = std::getenv(kHomeVariable)) old_home_ = home;
  SetEnvironment(kHomeVariable, path_);
  std::filesystem::current_path(path_);
}

TempFolder::~TempFolder() {
  std::error_code ec;
  // Left before it is removed, since Windows does not delete a current folder. The error_code
  // forms keep the destructor from throwing.
  std::filesystem::current_path(old_cwd_, ec);
  SetEnvironment(kHomeVariable, old_home_);
  std::filesystem::remove_all(path_, ec);
}

void SetEnvironment(const char* name, const std::string& value) { setenv(name, value.c_str(), 1); }

void WriteFile(const std::string& path, const std::string& bytes) {
  // Binary, so that "\n" and "\r\n" reach the disk unchanged on Windows too.
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
  if (!out) throw std::runtime_error("cannot write " + path);
}

// A file that cannot be opened reads as empty; FileExists tells the two apart.
std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// Follows links: false for a dangling one, true for a folder.
bool FileExists(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0;
}

void MakeFolder(const std::string& path) { std::filesystem::create_directories(path); }

void RemoveTree(const std::string& path) { std::filesystem::remove_all(path); }

std::vector<std::string> ListFolder(const std::string& path) {
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(path)) names.push_back(e.path().filename().string());
  // The iterator's order is unspecified.
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace velnor::test
