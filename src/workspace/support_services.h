#pragma once

#include <string>

class QWidget;

namespace tessaport {

// The about box: program version, Qt, SQLite and the CLI library in use.
void ShowAboutBox(QWidget* parent);
std::string AboutText();
// The folder of the help pages: beside the program ("help/"), else the
// installed share folder.
std::string HelpFolder();
// Opens a help page (such as "logon/db2_logon.html") in the desktop's
// browser; says so when it is not installed.
void OpenHelpTopic(QWidget* parent, const std::string& topic);
// Hands an address to the desktop (browser or mail program); says so when
// none is configured. The program itself never connects anywhere.
void OpenConfiguredAddress(QWidget* parent, const std::string& address, const std::string& what);
// "Check Update": the installed version, then the release page if any.
void ShowCheckUpdate(QWidget* parent);

}  // namespace tessaport
