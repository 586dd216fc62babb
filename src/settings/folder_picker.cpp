// SPDX-License-Identifier: MIT
#include "settings/folder_picker.h"

namespace velnor {

int CFolderPicker::Browse() {
  m_strTitle = "Please select Folder to Scan:";
  // A chooser that reports success but leaves the path empty still counts as cancelled.
  m_strPath.clear();
  return m_desktop.BrowseForFolder(m_strTitle, m_strPath) && !m_strPath.empty() ? 1 : 0;
}

}  // namespace velnor
