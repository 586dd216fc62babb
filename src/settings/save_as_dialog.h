// SPDX-License-Identifier: MIT
#pragma once
// The logic of the Save-As dialog: it proposes a free name and hands the
// chosen one back to the waiting save step. It has no way out but "Save
// List": Esc and the window's close do nothing, so a save always gets its
// name.

#include <cstdint>

#include "platform/desktop.h"
#include "platform/file_system.h"
#include "settings/handoff.h"

namespace velnor {

class CSaveAsDlg final : public IDialogLogic {
 public:
  // first_number: where the search for a free "List No. N" begins.
  CSaveAsDlg(IFileSystem& fs, CHandOff& hand_off, std::int32_t first_number)
      : m_fs(fs), m_handOff(hand_off), m_nFirst(first_number) {}
  const char* TemplateName() const override { return "SAVE_AS"; }
  void OnInitDialog(IDialogControls& dialog) override;
  void OnCommand(int command_id, IDialogControls& dialog) override;

 private:
  IFileSystem& m_fs;
  CHandOff& m_handOff;
  std::int32_t m_nFirst;
};

// The first "List No. N" from n upwards that names nothing in folder.
std::string FirstFreeListName(IFileSystem& fs, const std::string& folder, std::int32_t n);

}  // namespace velnor
