#pragma once

#include <string>

namespace tessaport {

// What every unit does before the application object exists: the debug log,
// the settings read from config.ini and the settings store, and the classes
// made creatable by name.
void RunStartupRegistrations();

// Shows an error that stopped the application object from being built.
void ShowStartupError(const std::string& message);

}  // namespace tessaport
