#pragma once

namespace tessaport {

class TDBToDB;

// Window mode: builds the Qt application and the main window on the
// application object's factories and runs the event loop until the window
// closes. Returns the process exit status.
int RunMainWindow(TDBToDB& app);

}  // namespace tessaport
