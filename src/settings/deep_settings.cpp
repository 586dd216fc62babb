// SPDX-License-Identifier: MIT
#include "settings/deep_settings.h"

#include "common/ini_text.h"

namespace velnor {

CDeepSettings ParseDeepSettings(const std::string& text) {
  CDeepSettings settings;
  // A line the parser cannot read leaves what it could read.
  ReadIniText(text, [&settings](std::string_view section, std::string_view name, std::string_view value) {
    if (section != "deep") return;
    const bool on = value == "1";
    if (name == "subfolders") settings.subfolders = on;
    if (name == "documents") settings.documents = on;
    if (name == "mail") settings.mail = on;
    if (name == "report") settings.report = value;
  });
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
