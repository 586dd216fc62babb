// SPDX-License-Identifier: MIT
#pragma once
// The folder picker behind "Set Folder to Scan": one use, on the caller's
// stack.

#include <string>

#include "platform/desktop.h"

namespace velnor {

class CFolderPicker {
 public:
  explicit CFolderPicker(IDesktop& desktop) : m_desktop(desktop) {}
  virtual ~CFolderPicker() = default;

  // 1 when a folder was chosen and its full path is in m_strPath, else 0.
  // The chooser starts at the home folder with nothing preselected and
  // accepts only existing folders.
  int Browse();

  std::string m_strPath;
  std::string m_strTitle;

 private:
  IDesktop& m_desktop;
};

}  // namespace velnor
