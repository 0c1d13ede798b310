#pragma once

#include <string>
#include <vector>

#include "app/application.h"

namespace tessaport {

// The window is a program of its own beside the command-line one, so that an
// unattended run does not load the toolkit's libraries. This runner replaces
// the process with that program, given the same arguments (argv[0] included,
// which names the application); it returns only when that fails.
TDBToDB::TWindowRunner WindowProgramRunner(std::vector<std::string> argv, std::string windowProgramName);

}  // namespace tessaport
