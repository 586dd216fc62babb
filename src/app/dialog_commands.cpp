// Set Options, Set Folder to Scan, About and Help.

#include <cstring>

#include "app/about_dialog.h"
#include "app/main_frame.h"
#include "settings/folder_picker.h"
#include "settings/options_dialog.h"
#include "settings/options_io.h"

namespace velnor {

void CMainFrame::OnSetOptions() {
  if (m_bBusy == 1) return;
  if (m_nState == STATE_OPEN_FILE || m_nState == STATE_READ_CHUNK || m_nState == STATE_NEXT_FILE) return;
  // Shown without m_bBusy: the cycle is in an end state, whose ticks only
  // repaint. The dialog shows the settings in memory and saves into them.
  const std::string output_before = SettingsFolder(m_options.szOutputFolder);
  COptionsDlg dialog(m_fs, m_szStartDir, m_options);
  m_desktop.RunDialog(dialog);
  // The list boxes show the lists of the output folder, whichever it is now.
  if (SettingsFolder(m_options.szOutputFolder) != output_before) RefillListBoxes();
  m_nFilesFound = 0;
  m_nFilesProcessed = 0;
  m_nUnique = 0;
  RequestState(STATE_PREPARE);
}

void CMainFrame::OnSetFolder() {
  if (m_bBusy == 1) return;
  m_bBusy = 1;
  RequestState(STATE_SET_FOLDER);
  CFolderPicker picker(m_desktop);
  if (picker.Browse() == 1) {
    if (picker.m_strPath.size() >= sizeof(m_options.szScanFolder)) {
      // It would not fit the field; a cut path would name another folder.
      ShowMessage("Folder path is too long!");
    } else {
      // Memory and file change together: a record that could not be written
      // is not taken either.
      COptionsRecord changed = m_options;
      SetField(changed.szScanFolder, picker.m_strPath.c_str());
      if (WriteOptionsFile(m_fs, m_szOptionsPath, changed)) m_options = changed;
      else ShowMessage("Could not write file!");
    }
  }
  RequestState(STATE_PREPARE);
  m_bBusy = 0;
}

void CMainFrame::OnAbout() {
  m_bBusy = 1;
  CAboutDlg dialog(m_desktop);
  m_desktop.RunDialog(dialog);
  m_bBusy = 0;
}

void CMainFrame::OnHelp() { m_desktop.ShowHelp(); }

}  // namespace velnor
