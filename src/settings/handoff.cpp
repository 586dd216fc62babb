// SPDX-License-Identifier: MIT
// The list-name hand-off: the files `named` and `default.dat`, and how a
// dialog's typed name is handed back.

#include "settings/handoff.h"

#include <algorithm>
#include <cstring>

#include "lists/list_file.h"
#include "platform/name_rules.h"
#include "settings/rename_dialog.h"
#include "settings/save_as_dialog.h"

namespace velnor {

bool WriteNamedFile(IFileSystem& fs, const std::string& path, const std::string& text) {
  char field[kNamedSize]{};
  std::memcpy(field, text.data(), std::min<std::size_t>(text.size(), kNamedSize - 1));
  return WriteFileAtomically(fs, path, field, sizeof(field), /*text=*/false);
}

void AnswerHandOff(IFileSystem& fs, CHandOff& hand_off, IDialogControls& dialog, const std::string& text) {
  hand_off.answered = true;
  hand_off.name = text;
  // The record is only a record now: the name has arrived whatever becomes
  // of it, so the dialog closes all the same; the failure is still an error.
  if (hand_off.write_files && !WriteNamedFile(fs, hand_off.NamedPath(), text))
    dialog.MessageBox("Could not write file!", kErrorCaption, Icon::kWarning, Buttons::kOk);
}

const char* RefusalOfTypedName(IFileSystem& fs, const CHandOff& hand_off, const std::string& name) {
  // A list is a file directly in the output folder; an existing name (and the
  // empty one, which names the folder itself) is refused, and so is a name
  // the program keeps for its own files, or one the system gives no file.
  if (hand_off.output_folder.empty()) return kNameRefusedNoFolder;
  if (name.empty()) return kNameRefusedEmpty;
  if (name.find('/') != std::string::npos) return kNameRefusedSlash;
  if (name == "." || name == ".." || IsReservedListName(fs, name, hand_off.output_folder, hand_off.start_folder) ||
      IsNameTheSystemRefuses(name))
    return kNameRefusedReserved;
  if (!IsPlainListName(name)) return kNameRefusedControl;  // what is left of the unplain names
  const std::string path = JoinPath(hand_off.output_folder, name);
  if (fs.IsFolder(path)) return kNameRefusedFolderExists;
  if (fs.Exists(path)) return kNameRefusedListExists;
  return nullptr;
}

bool HandOverTypedName(IFileSystem& fs, CHandOff& hand_off, IDialogControls& dialog) {
  std::string name = dialog.GetText(kNameBox);
  // The name travels as a zero-terminated text: what follows a NUL is not part of it.
  name.resize(std::min({name.find('\0'), name.size(), static_cast<std::size_t>(kMaxListName)}));
  if (const char* refusal = RefusalOfTypedName(fs, hand_off, name)) {
    dialog.SetText(kRefusalLine, refusal);
    return false;
  }
  AnswerHandOff(fs, hand_off, dialog, name);
  return true;
}

}  // namespace velnor
