#include "wizard/framework/wizard_class_registry.h"

namespace tessaport {

// The classes of the whole session: its packages and view configurations.
void RegisterFrameworkWizardClasses(TWizardClassRegistry& registry) {
    (void)registry;
}

}  // namespace tessaport
