#pragma once

#include <string>

namespace tessaport {

// The per-user folders of the XDG base-directory conventions. Each is read
// from the environment on every call (so tests can point them at temporary
// folders by setting the variables), returned without a trailing separator,
// and not created. A variable that is unset, empty or not an absolute path
// counts as unset.

// $HOME, else the password database's home folder, else "/".
std::string HomeFolder();
// $XDG_CONFIG_HOME, default ~/.config.
std::string ConfigHomeFolder();
// The application-data folder: $XDG_DATA_HOME, default ~/.local/share.
std::string AppDataBaseFolder();
// The documents folder: $XDG_DOCUMENTS_DIR; else the XDG_DOCUMENTS_DIR line
// of $XDG_CONFIG_HOME/user-dirs.dirs ("$HOME/..." or an absolute path);
// else ~/Documents.
std::string DocumentsFolder();

// The product's own sub-folder name in the application-data and documents
// folders.
inline constexpr const char* kProductFolderName = "Tessaport";

// <application-data folder>/Tessaport/config.ini (not created).
std::string ConfigIniPath();

}  // namespace tessaport
