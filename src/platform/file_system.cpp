// SPDX-License-Identifier: MIT
// What every file system shares, whatever system it runs on: the record of
// the last failure, the whole-file writes through an atomic file, and the
// joining and splitting of paths.

#include "platform/file_system.h"

#include <cerrno>
#include <cstring>

namespace velnor {

namespace {
#ifdef VELNOR_NO_THREAD_LOCAL_DESTRUCTORS
// Where the toolchain frees a thread's own storage before it destroys what
// lies there (mingw's), the record lives on the heap, one for each thread
// that ever noted a failure, and is never destroyed.
thread_local FileFailure* t_last_failure = nullptr;
FileFailure& LastFailure() {
  if (t_last_failure == nullptr) t_last_failure = new FileFailure;
  return *t_last_failure;
}
#else
thread_local FileFailure t_last_failure;
FileFailure& LastFailure() { return t_last_failure; }
#endif
}  // namespace

const FileFailure& LastFileFailure() { return LastFailure(); }

void NoteFileFailure(const std::string& path, int error, const std::string& reason) {
  LastFailure() = FileFailure{path, error, reason};
}

void ClearFileFailure() { LastFailure() = FileFailure{}; }

std::string FileFailure::Reason() const {
  if (!reason.empty()) return reason;
  return error != 0 ? std::strerror(error) : std::string();
}

std::string FileFailure::Describe() const {
  if (path.empty()) return {};
  const std::string why = Reason();
  return why.empty() ? path : path + ": " + why;
}

bool WriteFileAtomically(IFileSystem& fs, const std::string& path, const void* data, std::size_t size, bool text) {
  auto file = fs.OpenAtomic(path, text);
  if (!file) {
    NoteFileFailure(path, errno);
    return false;
  }
  // Without Close the temporary file is dropped and path stays as it was.
  if (!file->Write(data, size) || !file->Close()) {
    NoteFileFailure(path, file->Error() != 0 ? file->Error() : errno);
    errno = file->Error() != 0 ? file->Error() : errno;
    return false;
  }
  return true;
}

NewFileResult WriteNewFileAtomically(IFileSystem& fs, const std::string& path, const std::string& content,
                                     bool text) {
  if (fs.Exists(path)) return NewFileResult::kExists;
  auto file = fs.OpenAtomicNew(path, text);
  if (!file) {
    NoteFileFailure(path, errno);
    return NewFileResult::kFailed;
  }
  if (file->Write(content.data(), content.size()) && file->Close()) return NewFileResult::kWritten;
  if (file->Error() == EEXIST) return NewFileResult::kExists;
  NoteFileFailure(path, file->Error() != 0 ? file->Error() : errno);
  return NewFileResult::kFailed;
}

std::string JoinPath(const std::string& folder, const std::string& name) {
  std::string path;
  path.reserve(folder.size() + 1 + name.size());
  path += folder;
  path += kPathSeparator;
  path += name;
  return path;
}

SplitPathParts SplitPath(const std::string& path) {
  const std::size_t cut = LastSeparator(path);
  if (cut == std::string::npos) return {std::string(), path};
  // A separator of the root stays with it: the folder of "/b" is "/".
  const std::size_t root = PathRootLength(path);
  return {path.substr(0, cut < root ? root : cut), path.substr(cut + 1)};
}

}  // namespace velnor
