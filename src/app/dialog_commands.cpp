// SPDX-License-Identifier: MIT
// Set Options, Set Folder to Scan, About and Help.

#include <cstring>

#include "app/about_dialog.h"
#include "app/main_frame.h"
#include "common/notice_texts.h"
#include "settings/folder_picker.h"
#include "settings/options_dialog.h"
#include "settings/options_io.h"

namespace velnor {

void CMainFrame::OnSetOptions() {
  if (m_bBusy == 1) return;
  if (m_nState == STATE_OPEN_FILE || m_nState == STATE_READ_CHUNK || m_nState == STATE_NEXT_FILE) {
    m_desktop.ShowNote(kCancelScanFirst);  // the scan goes on
    return;
  }
  // Shown without m_bBusy: the cycle is in an end state, whose ticks only
  // repaint. The dialog shows the settings in memory and saves into them.
  const std::string output_before = SettingsFolder(m_options.szOutputFolder);
  COptionsDlg dialog(m_fs, m_szStartDir, m_options);
  m_desktop.RunDialog(dialog);
  // The list boxes show the lists of the output folder, whichever it is now.
  if (SettingsFolder(m_options.szOutputFolder) != output_before) RefillListBoxes();
  m_counts.ZeroScanFigures();
  RequestState(STATE_PREPARE);
}

bool CMainFrame::ApplyOptions(const COptionsRecord& rec) {
  const std::string output_before = SettingsFolder(m_options.szOutputFolder);
  if (!WriteOptionsFile(m_fs, m_szOptionsPath, rec)) return false;
  m_options = rec;
  if (SettingsFolder(m_options.szOutputFolder) != output_before) RefillListBoxes();
  return true;
}

void CMainFrame::OnSetFolder() {
  if (m_bBusy == 1) return;
  m_bBusy = 1;
  RequestState(STATE_SET_FOLDER);
  CFolderPicker picker(m_desktop);
  if (picker.Browse() == 1) TakeScanFolder(picker.m_strPath);
  RequestState(STATE_PREPARE);
  m_bBusy = 0;
}

void CMainFrame::TakeScanFolder(const std::string& path) {
  if (path.size() >= sizeof(m_options.szScanFolder)) {
    // It would not fit the field; a cut path would name another folder.
    Raise({.id = NoticeId::kScanFolderTooLong});
    return;
  }
  // Memory and file change together: a record that could not be written
  // is not taken either.
  COptionsRecord changed = m_options;
  SetField(changed.szScanFolder, path.c_str());
  if (WriteOptionsFile(m_fs, m_szOptionsPath, changed)) m_options = changed;
  else Raise(WithNotedFailure({.id = NoticeId::kSettingsUnwritten}));
}

void CMainFrame::OnDropFolder(const std::string& path) {
  // A drop is a choice made without the picker: taken only when "Set Folder
  // to Scan" could be pressed, and then as that button's choice is.
  if (m_bBusy == 1 || m_nButtonState[BTN_SET_FOLDER] != BUTTON_ENABLED) return;
  if (path.empty()) return;
  m_bBusy = 1;
  RequestState(STATE_SET_FOLDER);
  TakeScanFolder(path);
  RequestState(STATE_PREPARE);
  m_bBusy = 0;
}

void CMainFrame::OnOpenOutputFolder() {
  // The folder the lists are written to, resolved as every list path is.
  const std::string folder = SettingsFolder(m_options.szOutputFolder);
  if (!folder.empty()) m_desktop.OpenFolder(folder);
}

void CMainFrame::OnAbout() {
  m_bBusy = 1;
  CAboutDlg dialog(m_desktop);
  m_desktop.RunDialog(dialog);
  m_bBusy = 0;
}

void CMainFrame::OnHelp() { m_desktop.ShowHelp(); }

}  // namespace velnor
