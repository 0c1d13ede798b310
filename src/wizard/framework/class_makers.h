#pragma once

#include <memory>
#include <type_traits>

#include "wizard/framework/wizard_class_registry.h"

namespace tessaport {

// Registers a class under its name; classes that need the wizard's context
// are made with it.
template <class T, class TBase>
std::unique_ptr<TBase> MakeWithContext(const TWizardContext& context) {
    if constexpr (std::is_constructible_v<T, const TWizardContext&>)
        return std::make_unique<T>(context);
    else
        return std::make_unique<T>();
}

template <class T>
void RegisterPackageClass(TWizardClassRegistry& registry, const char* name) {
    registry.RegisterPackage(name, &MakeWithContext<T, TUIPackage>);
}

template <class T>
void RegisterControllerClass(TWizardClassRegistry& registry, const char* name) {
    registry.RegisterController(name, &MakeWithContext<T, TDataConvertController>);
}

// Pages are children of the main window.
template <class T>
void RegisterPageClass(TWizardClassRegistry& registry, const char* name) {
    registry.RegisterPage(name, [](const TWizardContext& context) -> std::unique_ptr<TWizardDlg> {
        return std::make_unique<T>(context.mainWindow);
    });
}

}  // namespace tessaport
