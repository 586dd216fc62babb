// SPDX-License-Identifier: MIT
#include "support/report_path_cases.h"

#include "support/posix_calls.h"
#include "support/temp_folder.h"

namespace velnor::test {
namespace {

constexpr const char* kNotRegular = "it is not a regular file";
constexpr const char* kProgramFile = "it is a file of the program";
constexpr const char* kList = "it is a list";
constexpr const char* kInOutput = "it lies in the output folder, where it would be taken for a list";
constexpr const char* kNotReport = "a file that is not a report is there";

// Header line plus one row, with CRLF ends. The cases below turn on that first line: the same text
// with LF ends still counts as a report, while one more column after first_offset does not.
const std::string kEarlierReport = "address,count,first_file,first_offset\r\nold@example.com,1,old.txt,0\r\n";

// Nothing is written until the returned function runs. It holds its own copies of path and bytes,
// and a failed write leaves it as WriteFile's exception, not as false.
std::function<bool()> File(const std::string& path, const std::string& bytes) {
  return [path, bytes] {
    WriteFile(path, bytes);
    return true;
  };
}

// The target is stored as given, so a relative one such as "nowhere" is looked up from the link's
// own folder. False when symlink fails, for instance because something already stands at path.
std::function<bool()> Link(const std::string& target, const std::string& path) {
  return [target, path] { return ::symlink(target.c_str(), path.c_str()) == 0; };
}

}  // namespace

// Only builds the table; the disk is touched when a case's arrange is called. Most cases put
// something at the same where.csv, and mkfifo, mkdir and symlink fail on a name in use, so each
// case needs fresh folders. The lambdas copy the places, so p need not outlive the call.
std::vector<ReportPathCase> ReportPathCases(const ReportPlaces& p) {
  const auto nothing = [] { return true; };
  const std::string in_start = p.start + "/where.csv";
  return {
      {"nothing there", "where.csv", nothing, ""},
      {"a full path elsewhere", p.elsewhere + "/where.csv", nothing, ""},
      {"an earlier report", "where.csv", File(in_start, kEarlierReport), ""},
      {"an earlier report with LF line ends", "where.csv",
       File(in_start, "address,count,first_file,first_offset\nold@example.com,1,old.txt,0\n"), ""},
      {"a link to an earlier report", "where.csv",
       [=] { return File(p.elsewhere + "/old.csv", kEarlierReport)() && Link(p.elsewhere + "/old.csv", in_start)(); },
       ""},
      {"another regular file", "where.csv", File(in_start, "notes\r\n"), kNotReport},
      {"an empty file", "where.csv", File(in_start, ""), kNotReport},
      {"the header and more on its line", "where.csv",
       File(in_start, "address,count,first_file,first_offset,more\r\n"), kNotReport},
      {"a FIFO", "where.csv", [=] { return ::mkfifo(in_start.c_str(), 0666) == 0; }, kNotRegular},
      {"a device node", "where.csv",
       [=] { return ::mknod(in_start.c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0; }, kNotRegular},
      {"a folder", "where.csv", [=] { return ::mkdir(in_start.c_str(), 0777) == 0; }, kNotRegular},
      {"a dangling link", "where.csv", Link("nowhere", in_start), kNotRegular},
      {"a link to a folder", "where.csv", Link(p.elsewhere, in_start), kNotRegular},
      {"the output folder", p.output, nothing, kNotRegular},
      {"options.dat", "options.dat", nothing, kProgramFile},
      {"deep.ini", "deep.ini", nothing, kProgramFile},
      {"named", "named", nothing, kProgramFile},
      {"default.dat", "default.dat", nothing, kProgramFile},
      {"a link to options.dat", "where.csv", Link(p.start + "/options.dat", in_start), kProgramFile},
      {"a reject file", p.output + "/rejected.txt", nothing, kProgramFile},
      {"caught.txt", p.output + "/caught.txt", nothing, kProgramFile},
      {"a list", p.output + "/old", nothing, kList},
      {"a link to a list", "where.csv", Link(p.output + "/old", in_start), kList},
      {"a new name in the output folder", p.output + "/where.csv", nothing, kInOutput},
      {"a file of the output folder no list is named like", p.output + "/notes.exe", File(p.output + "/notes.exe", ""),
       kInOutput},
  };
}

// "nothing" stands for any failure of the stat call, a missing parent folder included.
std::string WhatIsAt(const std::string& path) {
#ifdef _WIN32
  // No links, FIFOs or devices are made there.
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return "nothing";
#else
  struct stat st {};
  // With stat a dangling link would look like "nothing" and a link to a folder like "folder".
  if (::lstat(path.c_str(), &st) != 0) return "nothing";
  if (S_ISLNK(st.st_mode)) {
    char target[4096];
    // readlink adds no terminating null, so the length comes from n: a link to "nowhere" gives 7
    // and "link:nowhere". A failed call gives "link:" alone.
    const ssize_t n = ::readlink(path.c_str(), target, sizeof(target));
    return "link:" + std::string(target, n > 0 ? static_cast<std::size_t>(n) : 0);
  }
#endif
  // The bytes are part of the answer, so comparing it before and after a run also shows a changed
  // content.
  if (S_ISREG(st.st_mode)) return "file:" + ReadFile(path);
  if (S_ISFIFO(st.st_mode)) return "fifo";
  if (S_ISCHR(st.st_mode)) return "char device";
  if (S_ISDIR(st.st_mode)) return "folder";
  return "other";
}

}  // namespace velnor::test
