/*
 * Registers the destination area's packages, controllers and pages under their class names, which
 * are the strings the registry looks up when it makes them.
 */
#include "wizard/dest/dest_controllers.h"
#include "wizard/dest/dest_packages.h"
#include "wizard/dest/dest_pages.h"
#include "wizard/framework/wizard_class_registry.h"
#include "wizard/framework/class_makers.h"

namespace tessaport {

// The classes of the destination pages.
void RegisterDestWizardClasses(TWizardClassRegistry& registry) {
    // Names keep the leading "T" because RegisteredClass in area_parts.cpp adds it to the names
    // the session factory answers.
    RegisterPackageClass<TTableDestUIPackage>(registry, "TTableDestUIPackage");
    RegisterPackageClass<TNItemDestSetUIPackage>(registry, "TNItemDestSetUIPackage");
    RegisterPackageClass<TSchemaContainUIPackage>(registry, "TSchemaContainUIPackage");
    RegisterControllerClass<T1ItemDestSetController>(registry, "T1ItemDestSetController");
    RegisterControllerClass<TNItemDestSetController>(registry, "TNItemDestSetController");
    RegisterControllerClass<TTableDestController>(registry, "TTableDestController");
    RegisterControllerClass<TSchemaContainController>(registry, "TSchemaContainController");
    // Pages are made with context.mainWindow as their parent.
    RegisterPageClass<TSetTableDlg>(registry, "TSetTableDlg");
    RegisterPageClass<TSelectDestDBSchemaDlg>(registry, "TSelectDestDBSchemaDlg");
}

}  // namespace tessaport
