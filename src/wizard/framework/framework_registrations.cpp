#include "wizard/framework/convert_ui_package.h"
#include "wizard/framework/wizard_class_registry.h"

namespace tessaport {

// The classes of the whole session: its packages, and the package of an
// area without controls.
void RegisterFrameworkWizardClasses(TWizardClassRegistry& registry) {
    registry.RegisterPackage("TXTo1UIPackage",
                             [](const TWizardContext& context) { return std::make_unique<TXTo1UIPackage>(context); });
    registry.RegisterPackage("TBatchConvertUIPackage", [](const TWizardContext& context) {
        return std::make_unique<TBatchConvertUIPackage>(context);
    });
    registry.RegisterPackage("TPartUIPackage",
                             [](const TWizardContext&) { return std::make_unique<TPartUIPackage>(); });
}

}  // namespace tessaport
