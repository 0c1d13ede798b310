#pragma once

#include <string>

namespace tessaport {

class TTaskSession;

// The file-name rules of the session save dialog, given the name as
// entered and the kind's default extension (without the dot):
// - a blank name fails with "Please choose or enter a session file.";
// - a name without a folder has its blanks turned into underscores and goes
//   into the "Tessaport" folder of the user's documents (created when
//   missing);
// - a name without an extension gets "." and the default extension;
// - a file that does not exist is created (one empty line, readable by the
//   owner only); when that fails: "Can not create Session file "<name>":
//   <reason>, please select another file."
// Returns the file name to save to.
std::string PrepareSessionFileName(const std::string& entered, const std::string& defaultExtension);

// The save dialog's label: "Save Session (" + the caption with every CR LF
// as two blanks + ")".
std::string SessionSaveLabel(const TTaskSession& session);

// Whether closing asks to save: the session is not blank and is modified.
bool SessionNeedsSave(const TTaskSession& session);
// "Save changed session now?" + CR LF + the caption.
std::string SaveQuestionText(const TTaskSession& session);

}  // namespace tessaport
