#include "wizard/framework/wizard_class_registry.h"

namespace tessaport {

// The classes of the column and item map pages and the summary pages.
void RegisterMapWizardClasses(TWizardClassRegistry& registry) {
    (void)registry;
}

}  // namespace tessaport
