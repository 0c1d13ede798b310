#include "wizard/framework/wizard_class_registry.h"

namespace tessaport {

// The classes of the source pages.
void RegisterSourceWizardClasses(TWizardClassRegistry& registry) {
    (void)registry;
}

}  // namespace tessaport
