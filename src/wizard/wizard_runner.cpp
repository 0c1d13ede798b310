/*
 * Connects the main form to the conversion wizards by installing the two callbacks that TMainForm
 * uses: one runs a wizard for a given kind, either new or on a session file, and one verifies a
 * session file. WizardContextOf gathers what a wizard needs from the form and the application,
 * including the schema and table currently chosen in the source view. InstallConversionWizards has
 * to run before the form calls either callback.
 */
#include "wizard/wizard_runner.h"

#include "app/application.h"
#include "batch/batch_file_creator.h"
#include "convert/convert_global_store.h"
#include "platform/error.h"
#include "session/session_object_factory.h"
#include "wizard/convert_wizard.h"
#include "wizard/framework/wizard_class_registry.h"
#include "wizard/framework/wizard_context.h"
#include "wizard/run/verify_session_dlg.h"
#include "wizard/session_manager.h"
#include "workspace/db_object_view.h"
#include "workspace/main_form.h"

namespace tessaport {

// A fresh context is built for each run, so the chosen schema and table match the source view's
// selection at that moment.
TWizardContext WizardContextOf(TMainForm& form) {
    TWizardContext context;
    context.sourceFactory = form.App().SourceDBObjectFactory();
    context.targetFactory = form.App().TargetDBObjectFactory();
    // The session factory must be the conversion kind, and anything else makes the run throw
    // TError before a wizard is created.
    context.sessionFactory = dynamic_cast<TConvertSessionObjectFactory*>(form.App().GetSessionObjectFactory());
    if (context.sessionFactory == nullptr) throw TError("The application has no conversion session factory");
    context.registry = &TWizardClassRegistry::Instance();
    context.chosenSourceSchema = form.SourceView().CurrentSchema();
    context.chosenSourceTable = form.SourceView().SelectedTable();
    context.mainWindow = &form;
    return context;
}

void InstallConversionWizards() {
    TMainForm::SetWizardRunner([](TMainForm& form, const std::string& kind, const std::string& sessionFile) {
        TSessionManager manager(form.App().GetBatchFileCreator());
        std::unique_ptr<TConvertWizard> wizard = NewConvertWizard(WizardContextOf(form), kind, manager);
        // An empty sessionFile starts a new session; otherwise the wizard shows the session stored
        // in that file.
        if (sessionFile.empty())
            wizard->RunNew();
        else
            wizard->ShowSessionFile(sessionFile);
    });
    TMainForm::SetSessionVerifier([](TMainForm& form, const std::string& sessionFile) {
        TSessionObjectFactory* sessions = form.App().GetSessionObjectFactory();
        if (sessions == nullptr) throw TError("The application has no session factory");
        TVerifySessionDlg dialog(*sessions, sessionFile, &form);
        // The dialog is shown before Verify, so it is visible while verification runs. exec then
        // keeps it modal until the user closes it.
        dialog.show();
        dialog.Verify();
        dialog.exec();
    });
}

}  // namespace tessaport
