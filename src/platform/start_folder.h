#pragma once
// The start folder a program is told to work in: the folder is made when
// missing and becomes the process's current folder, where start-up looks for
// options.dat and the hand-off files. Without one the program works in the
// folder it was started from.

#include <string>

namespace velnor {

// The per-user data folder of the desktop program: $XDG_DATA_HOME/velnor-extractor
// when XDG_DATA_HOME is an absolute path, else $HOME/.local/share/velnor-extractor.
// Empty when neither variable gives a folder.
std::string UserDataStartFolder();

// Creates folder (with its missing parents) and makes it the current folder.
// False with a message naming the folder and the system's reason otherwise.
bool EnterStartFolder(const std::string& folder, std::string& error);

// path as the user meant it where they typed it: a relative path is taken
// against invocation_folder; an absolute path or an empty one is kept.
std::string FromInvocationFolder(const std::string& path, const std::string& invocation_folder);

}  // namespace velnor
