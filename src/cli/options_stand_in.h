#pragma once
// Stands in for the Options dialog's logic while the program has none: what
// it reads when it opens and what "Save Changes" checks and writes.

#include "platform/desktop.h"
#include "platform/file_system.h"

#include <string>

namespace velnor::cli {

class COptionsStandIn final : public IDialogLogic {
 public:
  COptionsStandIn(IFileSystem& fs, std::string options_path) : fs_(fs), path_(std::move(options_path)) {}
  const char* TemplateName() const override { return "OPTIONS_DIALOG"; }
  void OnInitDialog(IDialogControls& dialog) override;
  void OnCommand(int command_id, IDialogControls& dialog) override;

 private:
  void SaveChanges(IDialogControls& dialog);
  IFileSystem& fs_;
  std::string path_;
};

}  // namespace velnor::cli
