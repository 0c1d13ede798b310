// The W row of bench/run: a saved session run through the wizard's run page
// as a user would, offscreen: the wizard opens on the session file (its
// summary page), Next starts the run, and the program ends when the run
// page is done. Logon parameters as on the command line.
//
//   tessaport_wizard_bench SESSION db2_server=... sqlite_database=... ...
//
// Prints the run page's output; exit status 0 when the run ended with every
// item converted.

#include <QApplication>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>

#include <cstdlib>
#include <exception>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "app/application.h"
#include "app/startup.h"
#include "db/db_logon.h"
#include "db/db_object_factory.h"
#include "platform/name_value_list.h"
#include "session/session_object_factory.h"
#include "wizard/convert_wizard.h"
#include "wizard/framework/view_configuration.h"
#include "wizard/framework/wizard_class_registry.h"
#include "wizard/run/convert_dlg.h"
#include "wizard/session_manager.h"

namespace {

using namespace tessaport;

int Run(TTessaport& app, const std::string& sessionFile, const TNameValueList& params) {
    for (TDBObjectFactory* factory : {app.SourceDBObjectFactory(), app.TargetDBObjectFactory()}) {
        if (!factory->GetLogon().LoginFromCmd(params) || !factory->GetLogon().IsConnected()) {
            std::cerr << "tessaport_wizard_bench: logon to " << factory->GetLogon().Kind() << " failed\n";
            return 1;
        }
    }
    TWizardContext context;
    context.sourceFactory = app.SourceDBObjectFactory();
    context.targetFactory = app.TargetDBObjectFactory();
    context.sessionFactory = dynamic_cast<TConvertSessionObjectFactory*>(app.GetSessionObjectFactory());
    context.registry = &TWizardClassRegistry::Instance();
    const std::string kind = context.sessionFactory->GetConvertTypeByExt(std::filesystem::path(sessionFile).extension().string());
    TSessionManager manager(nullptr);
    auto wizard = NewConvertWizard(context, kind, manager);

    std::string output;
    bool ran = false;
    QTimer::singleShot(0, [&] {
        wizard->SummaryPage().findChild<QPushButton*>("btnNext")->click();  // returns when the run has ended
        ran = true;
        output = wizard->RunPage().findChild<QPlainTextEdit*>("memOutput")->toPlainText().toStdString();
        // The window's close box: ends the wizard without offering to save.
        wizard->RunPage().close();
    });
    wizard->ShowSessionFile(sessionFile);
    std::cout << output << std::endl;
    const bool complete = ran && output.find("End Convert") != std::string::npos &&
                          output.find("Convert Failed") == std::string::npos;
    return complete ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::cerr << "usage: tessaport_wizard_bench SESSION [logon parameters]\n";
        return 2;
    }
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    const std::vector<std::string> texts(argv + 2, argv + argc);
    try {
        RunStartupRegistrations();
        TTessaport& app = TTessaport::GetInstance(argv[0], {});
        int status = 1;
        {
            QApplication application(argc, argv);
            try {
                status = Run(app, argv[1], TNameValueList::FromTexts(texts));
            } catch (const std::exception& error) {
                std::cerr << "tessaport_wizard_bench: " << error.what() << "\n";
            }
        }
        TConvertApp::FreeInstance();
        return status;
    } catch (const std::exception& error) {
        std::cerr << "tessaport_wizard_bench: " << error.what() << "\n";
        return 1;
    }
}
