#include "wizard/framework/wizard_class_registry.h"

namespace tessaport {

// The classes of the run pages.
void RegisterRunWizardClasses(TWizardClassRegistry& registry) {
    (void)registry;
}

}  // namespace tessaport
