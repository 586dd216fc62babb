// SPDX-License-Identifier: MIT
#pragma once
// The list-name hand-off. The opener hands a dialog its data (the Save-As
// counter, or the list's present name) and the dialog hands the chosen name,
// or the cancel marker "^", back through a CHandOff that the opener owns: a
// name never comes from a file that someone else may have left or replaced.
// The files of the start folder are still written as records of the
// conversation: `default.dat` (the 4-byte counter of Save-As or the 120-byte
// present name of Rename) and `named` (a 250-byte record holding the name or
// the cancel marker); the waiting step deletes `named` once it has the name.

#include <cstdint>
#include <string>

#include "common/notice_texts.h"
#include "platform/desktop.h"
#include "platform/file_system.h"
#include "settings/options_record.h"

namespace velnor {

constexpr int kNamedSize = 250;
constexpr int kMaxListName = 248;
constexpr int kRenameDefaultSize = 120;
constexpr int kNameBox = 1023;
constexpr const char* kNamedFile = "named";
constexpr const char* kDefaultFile = "default.dat";
constexpr const char* kCancelMarker = "^";
// The caption of the notice that a new list's name was taken meanwhile.
constexpr const char* kNameTakenCaption = "List Already Exists!";

// The line inside Save List As and Rename List that says why a typed name was
// refused (the kNameRefused texts); typing clears it.
constexpr int kRefusalLine = 1050;

// One conversation between an opener and its dialog.
struct CHandOff {
  std::string start_folder;   // where `named` and `default.dat` are written
  std::string output_folder;  // full path; names are tested against it
  // False once start-up found a hand-off file it could not delete: such a
  // folder's hand-off files are neither written nor trusted.
  bool write_files = true;

  // Set by the dialog: it closed with a name (or the cancel marker).
  bool answered = false;
  std::string name;

  std::string NamedPath() const { return JoinPath(start_folder, kNamedFile); }
  std::string DefaultPath() const { return JoinPath(start_folder, kDefaultFile); }
};

// Writes text as the 250-byte name field of `named`.
bool WriteNamedFile(IFileSystem& fs, const std::string& path, const std::string& text);

// Hands text (a name or the cancel marker) back: into hand_off, and into
// `named` when the hand-off files are written, telling the user when that
// write fails.
void AnswerHandOff(IFileSystem& fs, CHandOff& hand_off, IDialogControls& dialog, const std::string& text);

// Why a name typed into Save List As or Rename List is refused (a kNameRefused
// text), or nullptr when it names nothing yet in the output folder.
const char* RefusalOfTypedName(IFileSystem& fs, const CHandOff& hand_off, const std::string& name);

// The "Save List" / "Rename List" check and hand-off: takes the text of the
// name box (cut to 248 characters), refuses a name that is not a plain file
// name or that exists in the output folder (false: the dialog stays open and
// its refusal line says why), otherwise answers with it (true: the dialog
// goes on to close).
bool HandOverTypedName(IFileSystem& fs, CHandOff& hand_off, IDialogControls& dialog);

}  // namespace velnor
