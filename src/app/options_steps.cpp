// SPDX-License-Identifier: MIT
// The frame's settings steps: loading options.dat, the recorded current
// folder and the names resolved against it.

#include <cerrno>
#include <cstring>

#include "app/main_frame.h"
#include "settings/options_io.h"

namespace velnor {

void CMainFrame::LoadOptions() {
  if (ReadOptionsFile(m_fs, m_szOptionsPath, m_options)) return;
  ApplyDefaults(m_options, DefaultsKind::kCreation);
  // A settings file that exists but cannot be read is left alone: writing the
  // defaults over it would lose the user's settings. The user is told, since
  // the work now goes on with the defaults.
  if (m_fs.IsNameTaken(m_szOptionsPath)) {
    Raise({.id = NoticeId::kOptionsUnreadable, .path = m_szOptionsPath}, {BusyRule::kHeld});
    return;
  }
  // A cut default names a folder nobody chose; it is not stored. A run that
  // only reads keeps the defaults in memory.
  if (m_bReadOnlyStart || !DefaultFolderTooLong().empty()) return;
  WriteOptionsFile(m_fs, m_szOptionsPath, m_options);
}

int CMainFrame::ChangeFolder(const std::string& folder) {
  const std::string full = SettingsFolder(folder.c_str());
  if (full.empty() || !m_fs.IsFolder(full)) return -1;
  m_szCurrentDir = full;
  return 0;
}

std::string CMainFrame::Resolve(const std::string& name) const {
  return IsAbsolutePath(name) ? name : JoinPath(m_szCurrentDir, name);
}

std::string CMainFrame::SettingsFolder(const char* field) const { return AbsolutePath(m_szStartDir, field); }

bool CMainFrame::RequireOutputFolder() {
  if (!SettingsFolder(m_options.szOutputFolder).empty()) return true;
  Raise({.id = NoticeId::kNoOutputFolder, .path = m_szOptionsPath}, {BusyRule::kHeld});
  return false;
}

std::string CMainFrame::OutputPath(const std::string& name) const {
  const std::string folder = SettingsFolder(m_options.szOutputFolder);
  return folder.empty() ? std::string() : JoinPath(folder, name);
}

}  // namespace velnor
