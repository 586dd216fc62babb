// SPDX-License-Identifier: MIT
#pragma once
// Runs the real velnor-cli in the current folder (the test's start folder)
// with no terminal: stdin from /dev/null, stdout and stderr captured.

#include <map>
#include <string>
#include <vector>

namespace velnor {
class IFileSystem;
}

namespace velnor::test {

struct CliResult {
  int status = -1;
  std::string out;
  std::string err;
};

CliResult RunVelnorCli(const std::vector<std::string>& args);
// The same with stdout going to the file at stdout_path (which must exist).
CliResult RunVelnorCliTo(const std::string& stdout_path, const std::vector<std::string>& args);
// The same started in folder (the current folder when empty), leaving the
// caller's current folder alone: safe from several threads at once.
CliResult RunVelnorCliIn(const std::string& folder, const std::vector<std::string>& args,
                         const std::string& stdout_path = {});
// The same with the environment's NAME=value words added (run through env).
// Without them the program never sees VELNOR_START_FOLDER, whatever the
// tests were started with.
CliResult RunVelnorCliWith(const std::string& folder, const std::vector<std::string>& environment,
                           const std::vector<std::string>& args);
// The same as a user whom access rights bind: as nobody (through runuser)
// when the test runs as root, which passes every check, else as itself.
// The files the run needs must be nobody's (GiveToNobody).
CliResult RunVelnorCliBound(const std::string& folder, const std::vector<std::string>& args);
// Makes folder and everything below it nobody's when the test runs as root.
void GiveToNobody(const std::string& folder);
// Whether RunVelnorCliBound can start the program at all: not where the
// build lies in a folder only its owner may enter (a clone in mktemp -d).
bool BoundRunsCanStart();

// Runs the command line inside this process on fs, in the start folder
// start, with no terminal: args without the program's name.
CliResult RunCliOn(IFileSystem& fs, const std::string& start, std::vector<const char*> args);

// Every file below folder with its bytes, by path relative to folder; folders
// appear with the text "<folder>". Two snapshots compare equal when nothing
// was written, created or removed.
std::map<std::string, std::string> Snapshot(const std::string& folder);

// The settings a test starts from, written byte by byte at the record's
// offsets (not through the program's own record type). The reserved fields
// hold "reserved one", "reserved two" and "D:\\", bytes 1201 to 1203 "xyz",
// and every text field is filled with '#' after its terminator.
struct Settings {
  std::string scan_folder;
  std::string output_folder;
  std::string mailing_list_name = "Promo-";
  char separator = ';';
  int max_per_list = 2;
  int max_length = 40;
  int capitals = 0;
};
std::string OptionsBytes(const Settings& settings);
// Stores value little-endian at offset.
void PutInt(std::string& record, std::size_t offset, int value);

}  // namespace velnor::test
