/*
 * Window-mode start-up. It builds a QApplication subclass that catches exceptions from event
 * delivery, sets the application's name and version, installs the error and batch-file dialogs,
 * shows the main form and runs the event loop until it ends.
 */
#include "workspace/window_app.h"

#include <QApplication>

#include <exception>

#include "app/application.h"
#include "workspace/batch/batch_file_dialog.h"
#include "workspace/error_dialog.h"
#include "workspace/main_form.h"

namespace tessaport {

namespace {

// Routes an error that escapes an event handler to HandleException instead
// of letting the event loop end the process.
class TWindowApplication : public QApplication {
public:
    using QApplication::QApplication;

    bool notify(QObject* receiver, QEvent* event) override {
        try {
            // An exception caught here goes to TApp::HandleException, and the event is reported as
            // not handled (false).
            return QApplication::notify(receiver, event);
        } catch (const std::exception& error) {
            TApp::HandleException(error.what());
        } catch (...) {
            TApp::HandleException("Unknown error.");
        }
        return false;
    }
};

}  // namespace

int RunMainWindow(TDBToDB& app) {
    // QApplication keeps references to argc and argv for its whole lifetime, so both are static.
    // argv holds the program name followed by the terminating null.
    static int argc = 1;
    static std::string programName = app.ApplicationName();
    static char* argv[] = {programName.data(), nullptr};
    TWindowApplication application(argc, argv);
    QApplication::setApplicationName("Tessaport");
    QApplication::setApplicationVersion(TESSAPORT_VERSION);
    InstallErrorDialog();
    InstallBatchFileDialog();
    TMainForm form(app);
    form.show();
    return QApplication::exec();
}

}  // namespace tessaport
