// SPDX-License-Identifier: MIT
#pragma once
// One subcommand of velnor-cli: its name, what it does, its options, and the
// work, which drives the program's own steps through a CCliSession.

namespace CLI {
class App;
}

namespace velnor::cli {

class CCliSession;

// Exit statuses: 0 success, 1 when any error message was shown, 2 for a usage
// error (CLI11 reports those before a command runs).
constexpr int kExitOk = 0;
constexpr int kExitError = 1;
constexpr int kExitUsage = 2;

class CCommand {
 public:
  virtual ~CCommand() = default;
  virtual const char* Name() const = 0;
  virtual const char* Description() const = 0;
  // Declares the command's arguments on its CLI11 subcommand.
  virtual void AddOptions(CLI::App& command) = 0;
  // After parsing: the command was asked for --json (one JSON object on
  // stdout in place of the status lines, errors included).
  virtual bool Json() const { return false; }
  // After parsing: the command only reads. Its run then writes, deletes and
  // creates nothing, not even the start folder or options.dat.
  virtual bool ReadOnly() const { return false; }
  // Runs the command; returns its exit status.
  virtual int Execute(CCliSession& session) = 0;
};

}  // namespace velnor::cli
