// SPDX-License-Identifier: MIT
#include "lists/list_file.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "common/text.h"
#include "platform/name_rules.h"

namespace velnor {

// Turns table slots into list-file text, reads such files back line by line, and decides how a
// build is cut into files and which names a list may take. FormatListEntries only returns a string
// and PlanMailingLists only names slot ranges; writing is left to the caller. Reading goes through
// CListReader: Next returns nullptr both at the end and on a failure, so End must follow to tell
// the two apart, as ReadListFile does.
char WrittenSeparator(char separator) { return separator == ' ' || separator == 0 ? ' ' : separator; }

std::string FormatListEntries(const CAddressTable& table, int first, int end, const CListFormat& format) {
  std::string out;
  if (end <= first) return out;
  out.reserve(static_cast<std::size_t>(end - first) * 24);
  const char separator = WrittenSeparator(format.separator);
  for (int i = first; i < end; ++i) {
    const char* entry = table.slots[i];
    // A skipped entry adds no separator either, so when the last slot is skipped the text ends
    // with the previous entry's separator and line feed.
    if (BoundedLength(entry) <= format.longer_than) continue;
    const std::size_t start = out.size();
    out.append(entry, std::strlen(entry));
    if (i < end - 1) {
      out += separator;
      out += '\n';
    }
    // start is an offset, not a pointer, because the appends may move the string's storage;
    // beginning there avoids walking the earlier entries again.
    if (!format.capitals) ToLowerInPlace(out.data() + start);
  }
  return out;
}

int CountRealEntries(const CAddressTable& table, int n) {
  int count = 0;
  for (int i = 0; i < n && i < kTableSlots; ++i)
    if (BoundedLength(table.slots[i]) > 2) ++count;
  return count;
}

std::int64_t MailingListFileCount(int count, std::int32_t max_per_list) {
  const std::int64_t max = max_per_list;
  // The remainder adds one part-filled file: 10 entries at 4 each give 2 + 1 = 3 files, 8 give 2,
  // and 0 give none.
  return count / max + (count % max != 0 ? 1 : 0);
}

std::string MailingListFileName(const std::string& base, std::int64_t number) {
  return base + std::to_string(number) + ".txt";
}

std::vector<CMailingListFile> PlanMailingLists(int count, std::int32_t max_per_list, const std::string& base,
                                               const std::function<bool(const std::string&)>& exists) {
  std::vector<CMailingListFile> files;
  const std::int64_t max = max_per_list;
  const std::int64_t n = MailingListFileCount(count, max_per_list);
  for (std::int64_t k = 0; k < n; ++k) {
    CMailingListFile file;
    file.name = MailingListFileName(base, k);
    file.first = static_cast<int>(k * max);
    // With count 10 and max 4 the ranges are [0,4), [4,8) and [8,10). The product stays 64-bit
    // because it can pass the range of int before min cuts it to count.
    file.end = static_cast<int>(std::min<std::int64_t>((k + 1) * max, count));
    file.exists = exists(file.name);
    files.push_back(std::move(file));
  }
  return files;
}

std::unique_ptr<IFile> OpenListFile(IFileSystem& fs, const std::string& path) {
  auto file = fs.Open(path, OpenMode::kReadText);
  if (file) return file;
  // Saved first, since the file system calls below may overwrite errno.
  const int error = errno;
  // The system's word for a FIFO, a device or a folder says little.
  if (fs.Exists(path) && !fs.IsRegularFile(path)) NoteFileFailure(path, error, "it is not a regular file");
  else NoteFileFailure(path, error);
  return file;
}

CListReader::CListReader(IFileSystem& fs, const std::string& path, Letters letters)
    : path_(path), letters_(letters), file_(OpenListFile(fs, path)) {}

const char* CListReader::Next() {
  if (!file_) return nullptr;
  std::memset(line_, 0, sizeof(line_));
  // A longer line is not dropped: its remainder comes back from the next call as an entry of its
  // own.
  if (!file_->ReadLine(line_, kMaxSlotText)) return nullptr;
  if (letters_ == Letters::kUpperCase) NormaliseListLine(line_);
  else TrimListLine(line_);
  return line_;
}

ListRead CListReader::End() {
  if (!file_) return ListRead::kNotOpened;
  // The error must be taken before the file is released. With file_ reset, a second End returns
  // kNotOpened.
  const int error = file_->Error();
  file_->Close();
  file_.reset();
  if (error == 0) return ListRead::kWhole;
  NoteFileFailure(path_, error);
  return ListRead::kReadFailed;
}

ListRead ReadListFile(IFileSystem& fs, const std::string& path, const std::function<void(const char* line)>& take) {
  CListReader reader(fs, path);
  while (const char* line = reader.Next()) take(line);
  return reader.End();
}

bool IsPlainListName(const std::string& name) {
  if (name.empty() || name == "." || name == "..") return false;
  // The cast keeps bytes above 127, negative where char is signed, from passing as control
  // characters.
  for (const char c : name)
    if (c == '/' || static_cast<unsigned char>(c) < 32 || c == 127) return false;
  return true;
}

bool IsReservedListName(IFileSystem& fs, const std::string& name, const std::string& output_folder,
                        const std::string& start_folder) {
  // Names compare as the file system compares them: on Windows "Rejected.TXT"
  // is the reject file.
  for (const char* own : {"rejected.txt", "too_shrt.txt", "too_long.txt", kCaughtFile})
    if (IsSameFileName(name, own)) return true;
  // The folders are compared only once a name matches, which spares other names the file system
  // query.
  for (const char* start_file : {"named", "default.dat", "options.dat"})
    if (IsSameFileName(name, start_file)) return IsSameFolder(fs, output_folder, start_folder);
  return false;
}

bool IsSameFolder(IFileSystem& fs, const std::string& a, const std::string& b) {
  return IsSameFileName(LexicallyNormalPath(a), LexicallyNormalPath(b)) || fs.IsSameFile(a, b);
}

}  // namespace velnor
