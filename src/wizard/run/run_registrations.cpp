#include "wizard/framework/wizard_class_registry.h"
#include "wizard/run/execute_controllers.h"
#include "wizard/run/output_dlgs.h"
#include "wizard/run/run_packages.h"

namespace tessaport {

// The classes of the run pages.
void RegisterRunWizardClasses(TWizardClassRegistry& registry) {
    registry.RegisterPackage("TConvertExecuteUIPackage",
                             [](const TWizardContext&) { return std::make_unique<TConvertExecuteUIPackage>(); });
    registry.RegisterPackage("TNItemConvertExecuteUIPackage",
                             [](const TWizardContext&) { return std::make_unique<TNItemConvertExecuteUIPackage>(); });
    registry.RegisterController("TConvertSessionExecuteController", [](const TWizardContext& context) {
        return std::make_unique<TConvertSessionExecuteController>(context);
    });
    registry.RegisterController("TNItemConvertSessionExecuteController", [](const TWizardContext& context) {
        return std::make_unique<TNItemConvertSessionExecuteController>(context);
    });
    registry.RegisterPage("TOutputDlg",
                          [](const TWizardContext& context) { return std::make_unique<TOutputDlg>(context.mainWindow); });
    registry.RegisterPage("TOutputAllDlg", [](const TWizardContext& context) {
        return std::make_unique<TOutputAllDlg>(context.mainWindow);
    });
}

}  // namespace tessaport
