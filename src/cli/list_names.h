// SPDX-License-Identifier: MIT
#pragma once
// The names the Save-As and Rename dialogs take, checked before any work so
// that a command never stops at a dialog that stays open.

#include <optional>
#include <string>

#include "platform/file_system.h"

namespace velnor::cli {

// Why the dialogs would refuse name for a new list in output_folder; empty
// when they take it. They refuse an empty name, a name that exists in the
// output folder or that the program keeps for its own files there (or the
// system for its devices), one
// containing "/" or a control character, "." and "..", and cut a longer name
// to 248 characters, which the command line refuses rather than cut.
std::string RefusalOfListName(IFileSystem& fs, const std::string& start_folder, const std::string& output_folder,
                              const std::string& name);

// The name of the file at path when it lies directly in folder (as a list
// lies in the output folder); empty otherwise.
std::string NameDirectlyIn(const std::string& folder, const std::string& path);

class CCliSession;

// Answers the Save-As dialog of the coming save with name (none: its
// proposal). Should the name be taken by the time the list is written, the
// dialog comes again: the command then saves under the dialog's proposal,
// the next free "List No. N", names both and fails, so no addresses are
// lost and the exit status tells.
void AnswerSaveAs(CCliSession& session, const std::optional<std::string>& name);

}  // namespace velnor::cli
