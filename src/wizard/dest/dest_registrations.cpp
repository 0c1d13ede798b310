#include "wizard/framework/wizard_class_registry.h"

namespace tessaport {

// The classes of the destination pages.
void RegisterDestWizardClasses(TWizardClassRegistry& registry) {
    (void)registry;
}

}  // namespace tessaport
