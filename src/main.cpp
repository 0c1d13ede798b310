/*
 * Answers a lone --help or --version itself; otherwise it runs the start-up registrations,
 * installs a window runner when the build has one, runs the application instance and returns its
 * status. A std::exception raised during setup or the run is shown through ShowStartupError and
 * ends the program with status 1.
 */
#include <clocale>
#include <iostream>
#include <string>
#include <vector>

#include "app/application.h"
#include "app/cmdline_processor.h"
#include "app/startup.h"
#include "app/window_program.h"
#ifdef TESSAPORT_WITH_WINDOW
#include "wizard/wizard_runner.h"
#include "workspace/window_app.h"
#endif

int main(int argc, char** argv) {
    using namespace tessaport;
    // Takes the locale from the user's environment before any other work.
    std::setlocale(LC_ALL, "");
    const std::string program = argc > 0 ? argv[0] : "tessaport";
    std::vector<std::string> args(argv + 1, argv + argc);

    // Only a single argument is answered here; "--help" among other arguments goes on to the
    // application.
    if (args.size() == 1 && (args[0] == "--help" || args[0] == "-h")) {
        std::cout << UsageText(ApplicationNameOf(program));
        return 0;
    }
    if (args.size() == 1 && args[0] == "--version") {
        std::cout << "Tessaport " << TESSAPORT_VERSION << std::endl;
        return 0;
    }

    try {
        RunStartupRegistrations();
#if defined(TESSAPORT_WITH_WINDOW)
        TDBToDB::SetWindowRunner(RunMainWindow);
        InstallConversionWizards();
#elif defined(TESSAPORT_WINDOW_PROGRAM)
        TDBToDB::SetWindowRunner(
            WindowProgramRunner(std::vector<std::string>(argv, argv + argc), TESSAPORT_WINDOW_PROGRAM));
#endif
        TTessaport& app = TTessaport::GetInstance(program, args);
        const int status = app.Run();
        TConvertApp::FreeInstance();
        return status;
    } catch (const std::exception& error) {
        ShowStartupError(error.what());
        return 1;
    }
}
