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

// Makes a per-user folder together with every missing folder above it (a new
// account may have no ~/.local/share or ~/Documents yet). Missing levels get
// mode 0700, as the XDG base-directory rules ask. True when the path is a
// folder afterwards.
bool MakeUserFolder(const std::string& path);

}  // namespace tessaport
