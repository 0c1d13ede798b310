/*
 * Maps class names to maker functions in three separate tables (packages, controllers and pages)
 * and builds objects from them on demand. Registering a name again replaces the earlier maker.
 * Creation tries the exact name, then the name with "T" in front, and throws TError naming the
 * class when neither is found. Instance() fills one registry through each area's registration
 * function on its first call and returns that const registry afterwards.
 */
#include "wizard/framework/wizard_class_registry.h"

namespace tessaport {

namespace {

// The session factory gives some names without their "T" ("TableSourceUIPackage"):
// the exact name first, then the name with "T".
template <class TMaker>
const TMaker& Maker(const std::map<std::string, TMaker>& makers, const std::string& className,
                    const char* what) {
    auto found = makers.find(className);
    // For example "TableSourceUIPackage" misses on the first lookup and is found as
    // "TTableSourceUIPackage". A name that already starts with "T" and misses is retried as
    // "TT..." and then fails.
    if (found == makers.end()) found = makers.find("T" + className);
    if (found == makers.end()) throw TError(std::string("The wizard has no ") + what + " class " + className);
    return found->second;
}

}  // namespace

void TWizardClassRegistry::RegisterPackage(const std::string& className, TPackageMaker maker) {
    packages_[className] = std::move(maker);
}

void TWizardClassRegistry::RegisterController(const std::string& className, TControllerMaker maker) {
    controllers_[className] = std::move(maker);
}

void TWizardClassRegistry::RegisterPage(const std::string& className, TPageMaker maker) {
    pages_[className] = std::move(maker);
}

std::unique_ptr<TUIPackage> TWizardClassRegistry::NewPackage(const std::string& className,
                                                             const TWizardContext& context) const {
    return Maker(packages_, className, "package")(context);
}

std::unique_ptr<TDataConvertController> TWizardClassRegistry::NewController(const std::string& className,
                                                                            const TWizardContext& context) const {
    return Maker(controllers_, className, "controller")(context);
}

std::unique_ptr<TWizardDlg> TWizardClassRegistry::NewPage(const std::string& className,
                                                          const TWizardContext& context) const {
    return Maker(pages_, className, "page")(context);
}

const TWizardClassRegistry& TWizardClassRegistry::Instance() {
    // A function-local static, so the lambda runs once, on the first call, and C++11 makes that
    // initialization thread-safe. The area order only matters when two areas register the same
    // name, and then the later one wins.
    static const TWizardClassRegistry registry = [] {
        TWizardClassRegistry made;
        RegisterFrameworkWizardClasses(made);
        RegisterSourceWizardClasses(made);
        RegisterDestWizardClasses(made);
        RegisterMapWizardClasses(made);
        RegisterRunWizardClasses(made);
        return made;
    }();
    return registry;
}

}  // namespace tessaport
