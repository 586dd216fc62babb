// SPDX-License-Identifier: MIT
#pragma once
// The subcommands of velnor-cli, one small class each.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "cli/command.h"
#include "platform/file_system.h"
#include "platform/list_details.h"

namespace velnor {
class CListReader;  // lists/list_file.h
}

namespace velnor::cli {

// Every subcommand, in the order --help lists them.
std::vector<std::unique_ptr<CCommand>> MakeCommands();

class CScanCommand final : public CCommand {
 public:
  const char* Name() const override { return "scan"; }
  const char* Description() const override;
  void AddOptions(CLI::App& command) override;
  int Execute(CCliSession& session) override;
  bool Json() const override { return json_; }

 private:
  std::string folder_;
  std::optional<std::string> name_;
  bool recursive_ = false;
  bool decode_ = false;
  std::optional<std::string> report_;
  bool json_ = false;
  int jobs_ = 0;  // 0: not given, the usable processors
  std::optional<std::string> files_from_;  // as typed; "-" is standard input
  bool null_ = false;
};

class CMailingCommand final : public CCommand {
 public:
  const char* Name() const override { return "mailing"; }
  const char* Description() const override;
  void AddOptions(CLI::App& command) override;
  int Execute(CCliSession& session) override;
  bool Json() const override { return json_; }

 private:
  // Refuses the build when a mailing-list file it would write exists and no
  // one said what to do with it; run before the split, so nothing is written.
  bool RefuseExistingFiles(CCliSession& session);

  std::string list_;
  std::vector<std::string> excludes_;
  bool overwrite_ = false;
  bool renumber_ = false;
  bool json_ = false;
};

class CMergeCommand final : public CCommand {
 public:
  const char* Name() const override { return "merge"; }
  const char* Description() const override;
  void AddOptions(CLI::App& command) override;
  int Execute(CCliSession& session) override;
  bool Json() const override { return json_; }

 private:
  std::string name_;
  std::vector<std::string> lists_;
  bool json_ = false;
};

class CDeleteCommand final : public CCommand {
 public:
  const char* Name() const override { return "delete"; }
  const char* Description() const override;
  void AddOptions(CLI::App& command) override;
  int Execute(CCliSession& session) override;
  bool Json() const override { return json_; }

 private:
  std::vector<std::string> lists_;
  bool yes_ = false;
  bool json_ = false;
};

class CRenameCommand final : public CCommand {
 public:
  const char* Name() const override { return "rename"; }
  const char* Description() const override;
  void AddOptions(CLI::App& command) override;
  int Execute(CCliSession& session) override;
  bool Json() const override { return json_; }

 private:
  std::string old_name_;
  std::string new_name_;
  bool json_ = false;
};

class CListsCommand final : public CCommand {
 public:
  const char* Name() const override { return "lists"; }
  const char* Description() const override;
  void AddOptions(CLI::App& command) override;
  int Execute(CCliSession& session) override;
  bool Json() const override { return json_; }
  bool ReadOnly() const override { return true; }

 private:
  bool json_ = false;
};

class CExportCommand final : public CCommand {
 public:
  const char* Name() const override { return "export"; }
  const char* Description() const override;
  void AddOptions(CLI::App& command) override;
  int Execute(CCliSession& session) override;
  bool ReadOnly() const override { return true; }

 private:
  // The next entry of the list, its letters as the file has them; false at
  // the end.
  static bool NextEntry(CListReader& reader, std::string& entry);

  std::string list_;
  std::string format_ = "lines";
};

class CStatsCommand final : public CCommand {
 public:
  const char* Name() const override { return "stats"; }
  const char* Description() const override;
  void AddOptions(CLI::App& command) override;
  int Execute(CCliSession& session) override;
  bool Json() const override { return json_; }
  bool ReadOnly() const override { return true; }

 private:
  std::string list_;
  int top_ = kTopDomains;
  bool json_ = false;
};

class COptionsCommand final : public CCommand {
 public:
  const char* Name() const override { return "options"; }
  const char* Description() const override;
  void AddOptions(CLI::App& command) override;
  int Execute(CCliSession& session) override;
  bool Json() const override { return json_; }
  bool ReadOnly() const override { return !Edits(); }

 private:
  bool Edits() const;
  void Print(CCliSession& session) const;
  // Runs the Options dialog with the given values typed in; false when it
  // refused them (the reason is shown).
  bool SaveThroughDialog(CCliSession& session);

  std::optional<std::string> scan_folder_;
  std::optional<std::string> output_folder_;
  std::optional<std::string> mailing_list_name_;
  std::optional<std::string> max_per_list_;
  std::optional<std::string> separator_;
  std::optional<std::string> max_length_;
  bool capitals_ = false;
  bool no_capitals_ = false;
  bool create_folder_ = false;
  bool json_ = false;
};

}  // namespace velnor::cli
