// SPDX-License-Identifier: MIT
#pragma once
// A fresh folder per test, made the current folder and the home folder, so
// the program's defaults and hand-off files all land inside it.

#include <string>
#include <vector>

#include "support/system_path.h"

namespace velnor::test {

class TempFolder {
 public:
  TempFolder();
  ~TempFolder();
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  const std::string& path() const { return path_; }
  // name (written with "/") in the folder, as the program joins it.
  std::string operator/(const std::string& name) const { return JoinPath(path_, SystemPath(name)); }

 private:
  std::string path_;
  std::string old_cwd_;
  std::string old_home_;
};

// The variable the system's home folder comes from: HOME, or on Windows
// the user's profile.
#ifdef _WIN32
constexpr const char* kHomeVariable = "USERPROFILE";
#else
constexpr const char* kHomeVariable = "HOME";
#endif
// Sets an environment variable of this process (and of the programs it starts).
void SetEnvironment(const char* name, const std::string& value);

// Whole-file helpers for fixtures and checks.
void WriteFile(const std::string& path, const std::string& bytes);
std::string ReadFile(const std::string& path);
bool FileExists(const std::string& path);
void MakeFolder(const std::string& path);
// Takes away path and everything below it.
void RemoveTree(const std::string& path);
// Names in a folder, sorted, without "." and "..".
std::vector<std::string> ListFolder(const std::string& path);

}  // namespace velnor::test
