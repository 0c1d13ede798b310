/*
 * Registers the run pages' package, controller and page classes with the wizard's class registry,
 * each under its own class name as the key, so that pages and packages can be asked for by name.
 */
#include "wizard/framework/class_makers.h"
#include "wizard/run/execute_controllers.h"
#include "wizard/run/output_dlgs.h"
#include "wizard/run/run_packages.h"

namespace tessaport {

// The classes of the run pages.
void RegisterRunWizardClasses(TWizardClassRegistry& registry) {
    RegisterPackageClass<TConvertExecuteUIPackage>(registry, "TConvertExecuteUIPackage");
    RegisterPackageClass<TNItemConvertExecuteUIPackage>(registry, "TNItemConvertExecuteUIPackage");
    RegisterControllerClass<TConvertSessionExecuteController>(registry, "TConvertSessionExecuteController");
    RegisterControllerClass<TNItemConvertSessionExecuteController>(registry, "TNItemConvertSessionExecuteController");
    RegisterPageClass<TOutputDlg>(registry, "TOutputDlg");
    RegisterPageClass<TOutputAllDlg>(registry, "TOutputAllDlg");
}

}  // namespace tessaport
