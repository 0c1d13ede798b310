#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>

#include "wizard/wizard_dlg.h"
#include "wizard/framework/data_convert_controller.h"
#include "wizard/framework/control_package.h"
#include "wizard/framework/wizard_context.h"

namespace tessaport {

// Makes the window's classes from the names the session factory gives for
// a kind ("TTableSourceUIPackage", "TOpenTableDlg", ...). Each area
// registers its own classes; names may be given with or without the "T".
class TWizardClassRegistry {
public:
    using TPackageMaker = std::function<std::unique_ptr<TUIPackage>(const TWizardContext&)>;
    using TControllerMaker = std::function<std::unique_ptr<TDataConvertController>(const TWizardContext&)>;
    using TPageMaker = std::function<std::unique_ptr<TWizardDlg>(const TWizardContext&)>;

    void RegisterPackage(const std::string& className, TPackageMaker maker);
    void RegisterController(const std::string& className, TControllerMaker maker);
    void RegisterPage(const std::string& className, TPageMaker maker);

    // A missing class fails with a message naming it.
    std::unique_ptr<TUIPackage> NewPackage(const std::string& className, const TWizardContext& context) const;
    std::unique_ptr<TDataConvertController> NewController(const std::string& className,
                                                          const TWizardContext& context) const;
    std::unique_ptr<TWizardDlg> NewPage(const std::string& className, const TWizardContext& context) const;

    // The same, as the class the caller needs ("Cast Error: ..." otherwise).
    template <class T>
    std::unique_ptr<T> NewControllerAs(const std::string& className, const TWizardContext& context) const {
        std::unique_ptr<TDataConvertController> made = NewController(className, context);
        if (dynamic_cast<T*>(made.get()) == nullptr)
            throw TError("Cast Error: TDataConvertController to " + ClassNameOf(typeid(T).name()) +
                         ", Real type: " + made->ClassName());
        return std::unique_ptr<T>(static_cast<T*>(made.release()));
    }

    // The registry of this program's wizard classes, filled on first use.
    static const TWizardClassRegistry& Instance();

private:
    std::map<std::string, TPackageMaker> packages_;
    std::map<std::string, TControllerMaker> controllers_;
    std::map<std::string, TPageMaker> pages_;
};

// Each area's registrations; Instance() runs them all.
void RegisterFrameworkWizardClasses(TWizardClassRegistry& registry);
void RegisterSourceWizardClasses(TWizardClassRegistry& registry);
void RegisterDestWizardClasses(TWizardClassRegistry& registry);
void RegisterMapWizardClasses(TWizardClassRegistry& registry);
void RegisterRunWizardClasses(TWizardClassRegistry& registry);

}  // namespace tessaport
