#include "wizard/framework/class_makers.h"
#include "wizard/framework/convert_ui_package.h"

namespace tessaport {

// The classes of the whole session: its packages, and the package of an
// area without controls.
void RegisterFrameworkWizardClasses(TWizardClassRegistry& registry) {
    RegisterPackageClass<TXTo1UIPackage>(registry, "TXTo1UIPackage");
    RegisterPackageClass<TBatchConvertUIPackage>(registry, "TBatchConvertUIPackage");
    RegisterPackageClass<TPartUIPackage>(registry, "TPartUIPackage");
}

}  // namespace tessaport
