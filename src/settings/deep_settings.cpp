// SPDX-License-Identifier: MIT
#include "settings/deep_settings.h"

#include <ini.h>

#include <cstring>

namespace velnor {
namespace {

int TakeValue(void* user, const char* section, const char* name, const char* value) {
  auto* settings = static_cast<CDeepSettings*>(user);
  if (std::strcmp(section, "deep") != 0) return 1;
  const bool on = std::strcmp(value, "1") == 0;
  if (std::strcmp(name, "subfolders") == 0) settings->subfolders = on;
  if (std::strcmp(name, "documents") == 0) settings->documents = on;
  if (std::strcmp(name, "mail") == 0) settings->mail = on;
  if (std::strcmp(name, "report") == 0) settings->report = value;
  return 1;
}

}  // namespace

CDeepSettings ParseDeepSettings(const std::string& text) {
  CDeepSettings settings;
  // A line the parser cannot read leaves what it could read.
  ini_parse_string(text.c_str(), TakeValue, &settings);
  return settings;
}

std::string FormatDeepSettings(const CDeepSettings& settings) {
  std::string text = "[deep]\n";
  text += std::string("subfolders = ") + (settings.subfolders ? "1" : "0") + "\n";
  text += std::string("documents = ") + (settings.documents ? "1" : "0") + "\n";
  text += std::string("mail = ") + (settings.mail ? "1" : "0") + "\n";
  text += "report = " + settings.report + "\n";
  return text;
}

CDeepSettings LoadDeepSettings(IFileSystem& fs, const std::string& path) {
  std::unique_ptr<IFile> file = fs.Open(path, OpenMode::kReadBinary);
  if (!file) return {};
  std::string text;
  char buffer[4096];
  // The file is small; anything past 64 KB is no settings file of ours.
  while (text.size() < 65536) {
    const std::size_t n = file->Read(buffer, sizeof(buffer));
    if (n == 0) break;
    text.append(buffer, n);
  }
  file->Close();
  return ParseDeepSettings(text);
}

bool SaveDeepSettings(IFileSystem& fs, const std::string& path, const CDeepSettings& settings) {
  // Only what reads back the same is stored: a name the file cannot hold
  // (a line end, spaces at its ends, a comment mark, a line too long for
  // the parser) is refused, never cut.
  const std::string text = FormatDeepSettings(settings);
  if (!(ParseDeepSettings(text) == settings)) return false;
  return WriteFileAtomically(fs, path, text, /*text=*/false);
}

}  // namespace velnor
