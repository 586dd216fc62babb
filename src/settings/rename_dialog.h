// SPDX-License-Identifier: MIT
#pragma once
// The logic of the Rename dialog: it proposes the list's present name and
// hands the new one, or the cancel marker "^", back to the waiting rename
// step.

#include <string>

#include "platform/desktop.h"
#include "platform/file_system.h"
#include "settings/handoff.h"

namespace velnor {

class CRenameDlg final : public IDialogLogic {
 public:
  CRenameDlg(IFileSystem& fs, CHandOff& hand_off, std::string present_name)
      : m_fs(fs), m_handOff(hand_off), m_strPresent(std::move(present_name)) {}
  const char* TemplateName() const override { return "RENAME"; }
  void OnInitDialog(IDialogControls& dialog) override;
  void OnCommand(int command_id, IDialogControls& dialog) override;

 private:
  // Button 2, Esc, and the end of "Rename List": answers "^" unless a name
  // was given already, then closes.
  void CancelAction(IDialogControls& dialog, int result);

  IFileSystem& m_fs;
  CHandOff& m_handOff;
  std::string m_strPresent;
};

}  // namespace velnor
