// SPDX-License-Identifier: MIT
#pragma once
// The start folder a program is told to work in, where start-up looks for
// options.dat and the hand-off files: made when missing. Without one the
// program works in the folder it was started from.

#include <string>

#include "platform/file_system.h"

namespace velnor {

// The user's home folder: $HOME when it is set and not empty, else the one
// the user database names, else "/".
std::string UserHomeFolder();

// The folders a first start writes into options.dat, as they are stored.
// On Windows the record's own, whoever runs the program: the drive root
// "c:\" (a lower-case drive letter) and "c:\Lists". A POSIX system has no
// drive to name: the user's home folder and its "/Lists" folder.
std::string DefaultScanFolder();
std::string DefaultOutputFolder();

// The per-user data folder of the desktop program: $XDG_DATA_HOME/velnor-extractor
// when XDG_DATA_HOME is an absolute path, else $HOME/.local/share/velnor-extractor.
// Empty when neither variable gives a folder.
std::string UserDataStartFolder();

// Creates the full path folder with its missing parents, one level at a time.
// False with a message naming the folder otherwise (also when something that
// is not a folder stands in the way).
bool MakeStartFolder(IFileSystem& fs, const std::string& folder, std::string& error);
// The same checks for a run that makes nothing: true when folder is there,
// or missing with nothing but folders in the way; else false with the
// message MakeStartFolder would give.
bool CheckStartFolder(IFileSystem& fs, const std::string& folder, std::string& error);

// The start folder the environment names for every run of a shell
// (VELNOR_START_FOLDER); empty when it names none. An option naming one
// comes first.
std::string StartFolderFromEnvironment();

}  // namespace velnor
