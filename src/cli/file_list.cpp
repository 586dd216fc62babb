// SPDX-License-Identifier: MIT
#include "cli/file_list.h"

#include <cerrno>
#include <cstring>
#include <iostream>
#include <iterator>

#include "cli/cli_session.h"
#include "cli/user_path.h"

namespace velnor::cli {
namespace {

// The work context holds the name of the file being scanned in a field of
// 350 bytes, and the one-thread steps open it from there: a longer name
// would be cut to another.
constexpr std::size_t kMaxNameBytes = 349;

}  // namespace

// One pass over bytes, cutting at each separator. The last name needs none after it: "a\nb" and
// "a\nb\n" both give a and b. Names are appended without clearing the vector, and after an error
// it still holds those before the bad one.
std::string SplitFileList(std::string_view bytes, bool null_separated, std::vector<std::string>& names) {
  const char separator = null_separated ? '\0' : '\n';
  std::size_t line = 0;
  while (!bytes.empty()) {
    ++line;
    const std::size_t end = bytes.find(separator);
    const std::string_view name = bytes.substr(0, end);
    // With no separator left, end is npos and end + 1 would wrap to 0: nothing would be removed
    // and the loop would never end.
    bytes.remove_prefix(end == std::string_view::npos ? bytes.size() : end + 1);
    if (name.empty()) continue;
    if (!null_separated && name.find('\0') != std::string_view::npos)
      return "line " + std::to_string(line) + " of the file list holds a zero byte (names ended by zero bytes need --null)";
    if (name.size() > kMaxNameBytes)
      return "the file name " + std::string(name.substr(0, 40)) + "... is longer than " + std::to_string(kMaxNameBytes) +
             " bytes";
    names.emplace_back(name);
  }
  return {};
}

bool ReadFileList(CCliSession& session, const std::string& typed, bool null_separated,
                  std::vector<std::string>& names) {
  std::string bytes;
  if (typed == "-") {
    bytes.assign(std::istreambuf_iterator<char>(std::cin), std::istreambuf_iterator<char>());
    if (std::cin.bad()) {
      session.Fail(CliError::kFileListUnread, "Could not read the file list from standard input");
      return false;
    }
  } else {
    const std::string path = AbsolutePath(TypedFolder(session.start_folder()), typed);
    // The check comes before the opening because opening a FIFO can block until something writes
    // to it.
    auto file = session.fs().IsRegularFile(path) ? session.fs().Open(path, OpenMode::kReadBinary) : nullptr;
    if (!file) {
      session.Fail(CliError::kFileListUnopened, "Could not open file list " + path, {.path = path});
      return false;
    }
    char buffer[1 << 16];
    for (;;) {
      const std::size_t n = file->Read(buffer, sizeof(buffer));
      bytes.append(buffer, n);
      // A short read ends the loop at the end of the file and on a failure alike; Error() below
      // tells which it was. A file of exactly 65536 bytes takes a second read, which returns 0.
      if (n < sizeof(buffer)) break;
    }
    if (const int error = file->Error(); error != 0) {
      session.Fail(CliError::kFileListUnread, "Could not read file list " + path + ": " + std::strerror(error), {.path = path});
      return false;
    }
  }
  const std::string error = SplitFileList(bytes, null_separated, names);
  if (!error.empty()) {
    session.Fail(CliError::kFileListMalformed, "In " + FileListSource(typed) + ": " + error);
    return false;
  }
  return true;
}

std::string FileListSource(const std::string& typed) { return typed == "-" ? "standard input" : typed; }

}  // namespace velnor::cli
