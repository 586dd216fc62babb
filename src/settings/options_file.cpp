// SPDX-License-Identifier: MIT
// options.dat, the folder rules and ChangeFolder.

#include <cerrno>
#include <cstddef>
#include <cstring>

#include "app/main_frame.h"
#include "settings/options_io.h"

namespace velnor {

bool ReadOptionsFile(IFileSystem& fs, const std::string& path, COptionsRecord& rec) {
  auto file = fs.Open(path, OpenMode::kReadBinary);
  if (!file) return false;
  // A short file fills only the leading bytes it has; a longer one gives its
  // first 1216.
  const std::size_t got = file->Read(&rec, sizeof(rec));
  file->Close();
  TerminateTextFields(rec);
  // A number or the separator the file does not reach whole takes its
  // default: a maximum length or list size of 0 would turn every address
  // away without a word. A text field it does not reach stays as it was,
  // and an empty output folder is then told of by the steps that need one.
  COptionsRecord defaults{};
  ApplyDefaults(defaults, DefaultsKind::kCreation);
  const auto keep_or_default = [got](auto& field, const auto& fallback, std::size_t offset) {
    if (got < offset + sizeof(field)) field = fallback;
  };
  keep_or_default(rec.chSeparator, defaults.chSeparator, offsetof(COptionsRecord, chSeparator));
  keep_or_default(rec.nMaxPerList, defaults.nMaxPerList, offsetof(COptionsRecord, nMaxPerList));
  keep_or_default(rec.nMaxLength, defaults.nMaxLength, offsetof(COptionsRecord, nMaxLength));
  keep_or_default(rec.bCapitals, defaults.bCapitals, offsetof(COptionsRecord, bCapitals));
  return true;
}

bool WriteOptionsFile(IFileSystem& fs, const std::string& path, const COptionsRecord& rec) {
  // Whatever stands at the name and is no regular file (a folder, a socket, a
  // FIFO, a link to nothing) was never read as settings: it is not replaced.
  if (fs.IsNameTaken(path) && !fs.IsRegularFile(path)) {
    NoteFileFailure(path, EEXIST, "it is not a regular file");
    return false;
  }
  // A link stays a link: its target gets the new record.
  const std::string target = fs.WriteTarget(path);
  if (WriteFileAtomically(fs, target, &rec, sizeof(rec), /*text=*/false)) return true;
  NoteFileFailure(target, errno);
  return false;
}

void CMainFrame::LoadOptions() {
  ChangeFolder(m_szStartDir);
  if (ReadOptionsFile(m_fs, m_szOptionsPath, m_options)) return;
  ApplyDefaults(m_options, DefaultsKind::kCreation);
  // A settings file that exists but cannot be read is left alone: writing the
  // defaults over it would lose the user's settings. The user is told, since
  // the work now goes on with the defaults.
  if (m_fs.IsNameTaken(m_szOptionsPath)) {
    const std::int32_t was_busy = m_bBusy;
    m_bBusy = 1;
    ShowMessage("Unable to open " + m_szOptionsPath + "; the default settings are used and it is not replaced.");
    m_bBusy = was_busy;
    return;
  }
  // A cut default names a folder nobody chose; it is not stored.
  if (!DefaultFolderTooLong().empty()) return;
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
  const std::int32_t was_busy = m_bBusy;
  m_bBusy = 1;
  ShowMessage("No folder to save files to is set in " + m_szOptionsPath + ": choose one with Set Options.");
  m_bBusy = was_busy;
  return false;
}

std::string CMainFrame::OutputPath(const std::string& name) const {
  const std::string folder = SettingsFolder(m_options.szOutputFolder);
  return folder.empty() ? std::string() : JoinPath(folder, name);
}

bool CMainFrame::WriteOptions() { return WriteOptionsFile(m_fs, m_szOptionsPath, m_options); }

}  // namespace velnor
