// options.dat, the folder rules and ChangeFolder.

#include <cstring>

#include "app/main_frame.h"
#include "settings/options_io.h"

namespace velnor {

bool ReadOptionsFile(IFileSystem& fs, const std::string& path, COptionsRecord& rec) {
  auto file = fs.Open(path, OpenMode::kReadBinary);
  if (!file) return false;
  // A short file fills only the leading bytes it has; a longer one gives its
  // first 1216.
  file->Read(&rec, sizeof(rec));
  file->Close();
  TerminateTextFields(rec);
  return true;
}

bool WriteOptionsFile(IFileSystem& fs, const std::string& path, const COptionsRecord& rec) {
  return WriteFileAtomically(fs, path, &rec, sizeof(rec), /*text=*/false);
}

void CMainFrame::LoadOptions() {
  ChangeFolder(m_szStartDir);
  if (ReadOptionsFile(m_fs, m_szOptionsPath, m_options)) return;
  ApplyDefaults(m_options, DefaultsKind::kCreation);
  // A settings file that exists but cannot be read is left alone: writing the
  // defaults over it would lose the user's settings.
  if (m_fs.Exists(m_szOptionsPath)) return;
  // A cut default names a folder nobody chose; it is not stored.
  if (!DefaultFolderTooLong().empty()) return;
  WriteOptionsFile(m_fs, m_szOptionsPath, m_options);
}

int CMainFrame::ChangeFolder(const std::string& folder) { return m_fs.ChangeFolder(folder) ? 0 : -1; }

bool CMainFrame::WriteOptions() { return WriteOptionsFile(m_fs, m_szOptionsPath, m_options); }

}  // namespace velnor
