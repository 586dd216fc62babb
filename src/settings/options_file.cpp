// SPDX-License-Identifier: MIT
// Reading and writing options.dat.

#include <cerrno>
#include <cstddef>
#include <cstring>

#include "settings/options_io.h"

namespace velnor {

bool ReadOptionsFile(IFileSystem& fs, const std::string& path, COptionsRecord& rec) {
  auto file = fs.Open(path, OpenMode::kReadBinary);
  if (!file) return false;
  // A short file fills only the leading bytes it has; a longer one gives its
  // first 1216.
  const std::size_t got = file->Read(&rec, sizeof(rec));
  file->Close();
  TerminateTextFields(rec);
  // A number or the separator the file does not reach whole takes its
  // default: a maximum length or list size of 0 would turn every address
  // away without a word. A text field it does not reach stays as it was,
  // and an empty output folder is then told of by the steps that need one.
  COptionsRecord defaults{};
  ApplyDefaults(defaults, DefaultsKind::kCreation);
  const auto keep_or_default = [got](auto& field, const auto& fallback, std::size_t offset) {
    if (got < offset + sizeof(field)) field = fallback;
  };
  keep_or_default(rec.chSeparator, defaults.chSeparator, offsetof(COptionsRecord, chSeparator));
  keep_or_default(rec.nMaxPerList, defaults.nMaxPerList, offsetof(COptionsRecord, nMaxPerList));
  keep_or_default(rec.nMaxLength, defaults.nMaxLength, offsetof(COptionsRecord, nMaxLength));
  keep_or_default(rec.bCapitals, defaults.bCapitals, offsetof(COptionsRecord, bCapitals));
  return true;
}

bool WriteOptionsFile(IFileSystem& fs, const std::string& path, const COptionsRecord& rec) {
  // Whatever stands at the name and is no regular file (a folder, a socket, a
  // FIFO, a link to nothing) was never read as settings: it is not replaced.
  if (fs.IsNameTaken(path) && !fs.IsRegularFile(path)) {
    NoteFileFailure(path, EEXIST, "it is not a regular file");
    return false;
  }
  // A link stays a link: its target gets the new record.
  const std::string target = fs.WriteTarget(path);
  if (WriteFileAtomically(fs, target, &rec, sizeof(rec), /*text=*/false)) return true;
  NoteFileFailure(target, errno);
  return false;
}

}  // namespace velnor
