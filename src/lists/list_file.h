// SPDX-License-Identifier: MIT
#pragma once
// The list-file format, writer and reader side by side. A list file holds one
// entry per line: the entry, the separator and a line end (CR LF on disk),
// except after the entry of the range's last slot, which ends the file bare.
// Entries are written in lower case unless capitals are on. Every reader opens
// the file for reading only, in text mode (a read-only list is a list like any
// other), reads at most 79 characters per line and normalises each line, so a
// written file reads back as its entries in upper case.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "lists/address_table.h"
#include "platform/file_system.h"

namespace velnor {

// How entries are written.
struct CListFormat {
  char separator = ',';   // chSeparator; a blank or NUL is written as a blank
  bool capitals = false;  // bCapitals: write the table's upper case as it is
  int longer_than = 7;    // only entries whose BoundedLength exceeds this
};

// The character written after an entry: the separator, or a blank in place of
// a blank or NUL separator.
char WrittenSeparator(char separator);

// The text of slots [first, end) of table in the list-file format, with "\n"
// for each line end (text mode turns it into CR LF). The last-slot rule looks
// at slot end - 1 whether or not its entry is long enough to be written.
std::string FormatListEntries(const CAddressTable& table, int first, int end, const CListFormat& format);

// Slots among the first n whose BoundedLength exceeds 2: what a merge counts
// and a mailing-list build cuts into files.
int CountRealEntries(const CAddressTable& table, int n);

// How many mailing-list files count entries make at max_per_list (>= 1) each.
std::int64_t MailingListFileCount(int count, std::int32_t max_per_list);

// The name of mailing-list file number: base, the number, ".txt".
std::string MailingListFileName(const std::string& base, std::int64_t number);

// One mailing-list file of a build: its name, the slots [first, end) of the
// sorted table it holds, and whether something is at its name now.
struct CMailingListFile {
  std::string name;
  int first = 0;
  int end = 0;
  bool exists = false;
};

// The plan of a build of count entries, max_per_list (>= 1) to a file, the
// files named from base: every file in order. exists(name) tells whether
// something is at a name in the output folder; the plan asks nothing else,
// so the build and a look-ahead before it agree file by file.
std::vector<CMailingListFile> PlanMailingLists(int count, std::int32_t max_per_list, const std::string& base,
                                               const std::function<bool(const std::string&)>& exists);

// Opens a list by the reading rule; nullptr when it cannot be opened, the
// reason noted (NoteFileFailure) for the message that names the file.
std::unique_ptr<IFile> OpenListFile(IFileSystem& fs, const std::string& path);

// How reading a whole list ended.
enum class ListRead { kWhole, kNotOpened, kReadFailed };

// The one reader of list lines: the list opened by the reading rule, each
// line (at most 79 characters up to and including the line feed) trimmed to
// its entry and, unless the letters are kept as written, put in upper case.
class CListReader {
 public:
  enum class Letters { kUpperCase, kAsWritten };
  // Opens the list at path; when it cannot be opened, opened() is false and
  // the reason is noted.
  CListReader(IFileSystem& fs, const std::string& path, Letters letters = Letters::kUpperCase);
  bool opened() const { return file_ != nullptr; }
  // The next line, good until the next call (a buffer of 80 bytes and more,
  // zero beyond the text); nullptr when nothing was left or a read failed.
  const char* Next();
  // Closes the list and tells how its reading ended; anything but kWhole
  // has its reason noted for the message that names the file.
  ListRead End();

 private:
  std::string path_;
  Letters letters_;
  std::unique_ptr<IFile> file_;
  char line_[100]{};
};

// Reads the whole list at path, calling take(line) for each line as
// CListReader gives it; the lines before a failed read have been taken.
ListRead ReadListFile(IFileSystem& fs, const std::string& path, const std::function<void(const char* line)>& take);

// A list name names a file directly in the output folder: not empty, no
// path separator, not "." or "..", and no control character (below 32, or
// 127), which would reach a terminal raw wherever the name is printed.
bool IsPlainListName(const std::string& name);

// The log of the addresses a mailing-list build left out.
constexpr const char* kCaughtFile = "caught.txt";

// A name the program keeps for its own files in the output folder: the
// reject files and caught.txt always (a list of that name would be appended
// to), and named, default.dat and options.dat when the output folder is the
// start folder (the next start would delete or misread it).
bool IsReservedListName(IFileSystem& fs, const std::string& name, const std::string& output_folder,
                        const std::string& start_folder);

// Whether two folder paths name the same folder: the same path once "." and
// ".." and doubled or trailing separators are taken out, or one folder on fs
// (reached through a link or a mount).
bool IsSameFolder(IFileSystem& fs, const std::string& a, const std::string& b);

}  // namespace velnor
