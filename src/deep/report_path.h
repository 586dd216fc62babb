// SPDX-License-Identifier: MIT
#pragma once
// Where the report of a scan may be written. A report replaces only an
// earlier report: whatever else is at its path stays, and a path where the
// program keeps its own files, or where the report would be taken for a list,
// is refused. Both front ends ask before a scan starts, and the frame asks
// again just before it writes.

#include <string>

#include "platform/file_system.h"

namespace velnor {

// The report's full path: name itself when absolute, else in start_folder.
std::string ReportPath(const std::string& start_folder, const std::string& name);

// Why the report cannot be written to path (a full path), as the message to
// show: "The report cannot be written to PATH: REASON". Empty when it can:
// nothing is there, or a regular file whose first line is the report's
// header. A symbolic link is judged by what it leads to and is written
// through (the link stays); one that leads to no regular file is refused.
// start_folder holds options.dat, deep.ini and the hand-off files;
// output_folder the lists and the reject files.
std::string ReportPathRefusal(IFileSystem& fs, const std::string& start_folder, const std::string& output_folder,
                              const std::string& path);
// The REASON alone; empty when the report can be written there.
std::string ReportPathRefusalReason(IFileSystem& fs, const std::string& start_folder,
                                    const std::string& output_folder, const std::string& path);

// The same rule for another file the program writes where the user says
// (a chart): `replaceable` tells whether a regular file at path is an
// earlier one of its kind, and `kind` names that kind in the reason ("a
// report", "a PNG picture").
std::string OwnFilePathRefusalReason(IFileSystem& fs, const std::string& start_folder,
                                     const std::string& output_folder, const std::string& path,
                                     bool (*replaceable)(IFileSystem& fs, const std::string& path), const char* kind);
// Whether the file at path begins as a PNG picture does.
bool StartsAsPng(IFileSystem& fs, const std::string& path);

// Writes content as the report at path through OpenAtomicOverFile: a link
// to a regular file is written through, and a path where anything but a
// regular file stands by then is left as it is. False when anything failed.
bool WriteReportFile(IFileSystem& fs, const std::string& path, const std::string& content);

}  // namespace velnor
