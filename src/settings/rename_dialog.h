#pragma once
// The logic of the Rename dialog: it proposes the list's present name and
// hands the new one, or the cancel marker "^", to the waiting rename step
// through `named`.

#include "platform/desktop.h"
#include "platform/file_system.h"

namespace velnor {

class CRenameDlg final : public IDialogLogic {
 public:
  explicit CRenameDlg(IFileSystem& fs) : m_fs(fs) {}
  const char* TemplateName() const override { return "RENAME"; }
  void OnInitDialog(IDialogControls& dialog) override;
  void OnCommand(int command_id, IDialogControls& dialog) override;

 private:
  // Button 2, Esc, and the end of "Rename List": leaves "^" unless a name is
  // there already, then closes.
  void CancelAction(IDialogControls& dialog, int result);

  IFileSystem& m_fs;
};

}  // namespace velnor
