/*
 * Registers the package, controller and page classes of the source pages in the wizard class
 * registry, each under its own class name. Classes are then created by these names, so a key
 * changed here must also change wherever that name is looked up. Registration has to run before
 * any wizard asks the registry for one of these classes.
 */
#include "wizard/framework/wizard_class_registry.h"
#include "wizard/framework/class_makers.h"
#include "wizard/source/source_controllers.h"
#include "wizard/source/source_packages.h"
#include "wizard/source/source_pages.h"

namespace tessaport {

// The classes of the source pages.
void RegisterSourceWizardClasses(TWizardClassRegistry& registry) {
    // Packages come first, then controllers, then pages. Each template call ties one string key to
    // the maker of its class.
    RegisterPackageClass<TShowDataSourceUIPackage>(registry, "TShowDataSourceUIPackage");
    RegisterPackageClass<TTableSourceUIPackage>(registry, "TTableSourceUIPackage");
    RegisterPackageClass<TQuerySourceUIPackage>(registry, "TQuerySourceUIPackage");
    RegisterPackageClass<TSchemaChoiceUIPackage>(registry, "TSchemaChoiceUIPackage");
    RegisterPackageClass<TNItemSourceSetUIPackage>(registry, "TNItemSourceSetUIPackage");
    RegisterControllerClass<T1ItemSourceSetController>(registry, "T1ItemSourceSetController");
    RegisterControllerClass<TNItemSourceSetController>(registry, "TNItemSourceSetController");
    RegisterControllerClass<TShowDataSourceController>(registry, "TShowDataSourceController");
    RegisterControllerClass<TTableSourceController>(registry, "TTableSourceController");
    RegisterControllerClass<TQuerySourceController>(registry, "TQuerySourceController");
    RegisterControllerClass<TSchemaChoiceController>(registry, "TSchemaChoiceController");
    RegisterPageClass<TOpenTableDlg>(registry, "TOpenTableDlg");
    RegisterPageClass<TOpenQueryDlg>(registry, "TOpenQueryDlg");
    RegisterPageClass<TSelectSourceDBSchemaDlg>(registry, "TSelectSourceDBSchemaDlg");
}

}  // namespace tessaport
