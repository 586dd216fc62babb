// The list-name hand-off: the files `named` and `default.dat`, and the two
// openers OnSaveAs and OnRename.

#include "settings/handoff.h"

#include <algorithm>
#include <cstring>

#include "app/main_frame.h"
#include "lists/list_file.h"
#include "settings/options_io.h"
#include "settings/rename_dialog.h"
#include "settings/save_as_dialog.h"

namespace velnor {

bool ReadNamedFile(IFileSystem& fs, const std::string& path, char (&field)[kNamedSize]) {
  std::memset(field, 0, sizeof(field));
  auto file = fs.Open(path, OpenMode::kReadBinary);
  if (!file) return false;
  file->Read(field, sizeof(field));
  file->Close();
  field[kNamedSize - 1] = 0;
  return true;
}

bool WriteNamedFile(IFileSystem& fs, const std::string& path, const std::string& text) {
  char field[kNamedSize]{};
  std::memcpy(field, text.data(), std::min<std::size_t>(text.size(), kNamedSize - 1));
  return WriteFileAtomically(fs, path, field, sizeof(field), /*text=*/false);
}

COptionsRecord ReadDialogOptions(IFileSystem& fs) {
  COptionsRecord rec{};
  if (!ReadOptionsFile(fs, "options.dat", rec)) ApplyDefaults(rec, DefaultsKind::kCreation);
  return rec;
}

bool HandOverTypedName(IFileSystem& fs, IDialogControls& dialog) {
  const COptionsRecord rec = ReadDialogOptions(fs);
  std::string name = dialog.GetText(kNameBox);
  // The name travels as a zero-terminated text: what follows a NUL is not part of it.
  name.resize(std::min({name.find('\0'), name.size(), static_cast<std::size_t>(kMaxListName)}));
  // A list is a file directly in the output folder; an existing name (and the
  // empty one, which names the folder itself) is refused by staying open, and
  // so is a name the program keeps for its own files. The dialog works in the
  // start folder.
  if (!IsPlainListName(name) || fs.Exists(JoinPath(rec.szOutputFolder, name)) ||
      IsReservedListName(name, rec.szOutputFolder, fs.CurrentFolder()))
    return false;
  if (!WriteNamedFile(fs, kNamedFile, name))
    dialog.MessageBox("Could not write file!", "Error", Icon::kWarning, Buttons::kOk);
  return true;
}

void CMainFrame::OnSaveAs() {
  m_bHandOffDialogRan = false;
  ChangeFolder(m_szStartDir);
  const std::int32_t first = m_nSaveAsCount;
  if (!WriteFileAtomically(m_fs, kDefaultFile, &first, sizeof(first), /*text=*/false)) return;
  m_nSaveAsCount = static_cast<std::int32_t>(static_cast<std::uint32_t>(m_nSaveAsCount) + 1u);
  m_bBusy = 1;
  CSaveAsDlg dialog(m_fs);
  m_bHandOffDialogRan = true;
  m_desktop.RunDialog(dialog);
  m_bBusy = 0;
}

void CMainFrame::OnRename() {
  m_bHandOffDialogRan = false;
  ChangeFolder(m_szStartDir);
  const std::vector<int> selection = m_desktop.ListSelection(ID_LISTS_BOX);
  const std::string present = selection.empty() ? std::string() : m_desktop.ListText(ID_LISTS_BOX, selection[0]);
  // A longer present name is cut to what the record holds; it is only the
  // proposal, the rename step takes the old name from the list box.
  char record[kRenameDefaultSize]{};
  std::memcpy(record, present.data(), std::min<std::size_t>(present.size(), kRenameDefaultSize - 1));
  if (!WriteFileAtomically(m_fs, kDefaultFile, record, sizeof(record), /*text=*/false)) return;
  m_bBusy = 1;
  CRenameDlg dialog(m_fs);
  m_bHandOffDialogRan = true;
  m_desktop.RunDialog(dialog);
  m_bBusy = 0;
}

}  // namespace velnor
