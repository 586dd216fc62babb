// SPDX-License-Identifier: MIT
#pragma once
// The subcommands of velnor-cli, one small class each.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "cli/command.h"
#include "platform/file_system.h"

namespace velnor::cli {

// Every subcommand, in the order --help lists them.
std::vector<std::unique_ptr<CCommand>> MakeCommands();

class CScanCommand final : public CCommand {
 public:
  const char* Name() const override { return "scan"; }
  const char* Description() const override;
  void AddOptions(CLI::App& command) override;
  int Execute(CCliSession& session) override;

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

 private:
  std::string name_;
  std::vector<std::string> lists_;
};

class CDeleteCommand final : public CCommand {
 public:
  const char* Name() const override { return "delete"; }
  const char* Description() const override;
  void AddOptions(CLI::App& command) override;
  int Execute(CCliSession& session) override;

 private:
  std::vector<std::string> lists_;
  bool yes_ = false;
};

class CRenameCommand final : public CCommand {
 public:
  const char* Name() const override { return "rename"; }
  const char* Description() const override;
  void AddOptions(CLI::App& command) override;
  int Execute(CCliSession& session) override;

 private:
  std::string old_name_;
  std::string new_name_;
};

class CListsCommand final : public CCommand {
 public:
  const char* Name() const override { return "lists"; }
  const char* Description() const override;
  void AddOptions(CLI::App& command) override;
  int Execute(CCliSession& session) override;
};

class CExportCommand final : public CCommand {
 public:
  const char* Name() const override { return "export"; }
  const char* Description() const override;
  void AddOptions(CLI::App& command) override;
  int Execute(CCliSession& session) override;

 private:
  // The next entry of file, its letters as the file has them; false at the
  // end.
  static bool NextEntry(IFile& file, std::string& entry);

  std::string list_;
  std::string format_ = "lines";
};

class COptionsCommand final : public CCommand {
 public:
  const char* Name() const override { return "options"; }
  const char* Description() const override;
  void AddOptions(CLI::App& command) override;
  int Execute(CCliSession& session) override;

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
};

}  // namespace velnor::cli
