#include "settings/save_as_dialog.h"

#include <cstdint>
#include <string>

#include "settings/handoff.h"

namespace velnor {

void CSaveAsDlg::OnInitDialog(IDialogControls& dialog) {
  const COptionsRecord rec = ReadDialogOptions(m_fs);
  auto counter = m_fs.Open(kDefaultFile, OpenMode::kReadBinary);
  if (!counter) return;  // no counter: the box stays empty
  std::int32_t n = 0;
  counter->Read(&n, sizeof(n));
  counter->Close();

  // A name left by an interrupted save is offered again.
  char field[kNamedSize];
  if (m_fs.Exists(kNamedFile) && ReadNamedFile(m_fs, kNamedFile, field)) {
    dialog.SetText(kNameBox, field);
    return;
  }
  std::string proposal;
  do {
    proposal = "List No. " + std::to_string(n);
    n = static_cast<std::int32_t>(static_cast<std::uint32_t>(n) + 1u);
  } while (m_fs.Exists(JoinPath(rec.szOutputFolder, proposal)));
  dialog.SetText(kNameBox, proposal);
}

void CSaveAsDlg::OnCommand(int command_id, IDialogControls& dialog) {
  // Esc and the close box (2) do nothing: the waiting save step needs a name.
  if (command_id != 1) return;
  if (HandOverTypedName(m_fs, dialog)) dialog.EndDialog(1);
}

}  // namespace velnor
