#pragma once
// The logic of the Save-As dialog: it proposes a free name and hands the
// chosen one to the waiting save step through `named`. It has no way out but
// "Save List": Esc and the window's close do nothing, so a save always gets
// its name.

#include "platform/desktop.h"
#include "platform/file_system.h"

namespace velnor {

class CSaveAsDlg final : public IDialogLogic {
 public:
  explicit CSaveAsDlg(IFileSystem& fs) : m_fs(fs) {}
  const char* TemplateName() const override { return "SAVE_AS"; }
  void OnInitDialog(IDialogControls& dialog) override;
  void OnCommand(int command_id, IDialogControls& dialog) override;

 private:
  IFileSystem& m_fs;
};

}  // namespace velnor
