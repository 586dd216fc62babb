// SPDX-License-Identifier: MIT
#include "deep/report_path.h"

#include <vector>

#include "deep/address_report.h"
#include "engine/engine.h"
#include "lists/list_file.h"
#include "settings/deep_settings.h"
#include "platform/name_rules.h"
#include "settings/handoff.h"
#include "settings/options_record.h"

namespace velnor {
namespace {

// A full path taken apart: the folder it lies in and its own name.
struct CPlace {
  std::string folder;
  std::string name;
};

CPlace PlaceOf(const std::string& full) {
  SplitPathParts parts = SplitPath(full);
  if (parts.folder.empty()) return {".", full};
  return {std::move(parts.folder), std::move(parts.name)};
}

// A file the program reads or writes for itself: the settings and the
// hand-off files of the start folder, the reject files and caught.txt of
// the output folder.
bool IsProgramFile(IFileSystem& fs, const CPlace& place, const std::string& start_folder,
                   const std::string& output_folder) {
  for (const char* own : {kOptionsFileName, kDeepSettingsName, kNamedFile, kDefaultFile})
    if (IsSameFileName(place.name, own) && IsSameFolder(fs, place.folder, start_folder)) return true;
  return IsSameFolder(fs, place.folder, output_folder) &&
         IsReservedListName(fs, place.name, output_folder, start_folder);
}

// The first line of the file at path is the report's header, whichever
// line end follows it (or none).
bool StartsAsReport(IFileSystem& fs, const std::string& path) {
  std::unique_ptr<IFile> file = fs.Open(path, OpenMode::kReadBinary);
  if (!file) return false;
  const std::string header = kReportHeader;
  std::string head(header.size() + 2, '\0');
  head.resize(file->Read(head.data(), head.size()));
  file->Close();
  if (head.compare(0, header.size(), header) != 0) return false;
  const std::string rest = head.substr(header.size());
  return rest.empty() || rest[0] == '\n' || rest == "\r\n";
}

}  // namespace

std::string ReportPath(const std::string& start_folder, const std::string& name) {
  return IsAbsolutePath(name) ? name : JoinPath(start_folder, name);
}

std::string ReportPathRefusal(IFileSystem& fs, const std::string& start_folder, const std::string& output_folder,
                              const std::string& path) {
  const std::string reason = ReportPathRefusalReason(fs, start_folder, output_folder, path);
  return reason.empty() ? reason : "The report cannot be written to " + path + ": " + reason;
}

std::string ReportPathRefusalReason(IFileSystem& fs, const std::string& start_folder,
                                    const std::string& output_folder, const std::string& path) {
  return OwnFilePathRefusalReason(fs, start_folder, output_folder, path, StartsAsReport, "a report");
}

bool StartsAsPng(IFileSystem& fs, const std::string& path) {
  static constexpr char kSignature[] = "\x89PNG\r\n\x1a\n";
  std::unique_ptr<IFile> file = fs.Open(path, OpenMode::kReadBinary);
  if (!file) return false;
  std::string head(sizeof(kSignature) - 1, '\0');
  head.resize(file->Read(head.data(), head.size()));
  file->Close();
  return head == std::string(kSignature, sizeof(kSignature) - 1);
}

std::string OwnFilePathRefusalReason(IFileSystem& fs, const std::string& start_folder,
                                     const std::string& output_folder, const std::string& path,
                                     bool (*replaceable)(IFileSystem& fs, const std::string& path), const char* kind) {
  const auto refusal = [](const std::string& reason) { return reason; };
  const bool taken = fs.IsNameTaken(path);
  // A link to nothing or to anything but a regular file included.
  if (taken && !fs.IsRegularFile(path)) return refusal("it is not a regular file");
  // The path as given, and the file a link there leads to.
  std::vector<CPlace> places{PlaceOf(AbsolutePath(start_folder, path))};
  if (taken) {
    const std::string target = fs.WriteTarget(path);
    if (target != path) places.push_back(PlaceOf(AbsolutePath(start_folder, target)));
  }
  for (const CPlace& place : places)
    if (IsProgramFile(fs, place, start_folder, output_folder)) return refusal("it is a file of the program");
  // Every file of the output folder that the file-name rule takes is
  // offered as a list, and would be merged as one.
  for (const CPlace& place : places) {
    if (!IsSameFolder(fs, place.folder, output_folder)) continue;
    if (taken && IsEligibleFile(place.name.c_str()) == 1) return refusal("it is a list");
    return refusal("it lies in the output folder, where it would be taken for a list");
  }
  if (taken && !replaceable(fs, path)) return refusal(std::string("a file that is not ") + kind + " is there");
  return {};
}

bool WriteReportFile(IFileSystem& fs, const std::string& path, const std::string& content) {
  std::unique_ptr<IFile> file = fs.OpenAtomicOverFile(fs.WriteTarget(path), /*text=*/false);
  // Without Close the temporary file is dropped and path stays as it was.
  return file && file->Write(content.data(), content.size()) && file->Close();
}

}  // namespace velnor
