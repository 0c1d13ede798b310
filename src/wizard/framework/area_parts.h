#pragma once

#include <memory>
#include <string>

#include "platform/error.h"
#include "session/data_convert_model.h"
#include "wizard/framework/control_package.h"
#include "wizard/framework/data_convert_controller.h"
#include "wizard/framework/wizard_context.h"

namespace tessaport {

// The item type of the session's source or destination ("Table" for
// "TableSet").
std::string SourceItemType(const TWizardContext& context);
std::string DestItemType(const TWizardContext& context);

// The part a composite package or controller wraps: the class the session
// factory registered for the item type and role, made through the registry.
std::unique_ptr<TUIPackage> NewSourcePartPackage(const TWizardContext& context, const std::string& itemType,
                                                 const std::string& role);
std::unique_ptr<TDataConvertController> NewSourcePartController(const TWizardContext& context,
                                                                const std::string& itemType, const std::string& role);
std::unique_ptr<TUIPackage> NewDestPartPackage(const TWizardContext& context, const std::string& role);
std::unique_ptr<TDataConvertController> NewDestPartController(const TWizardContext& context, const std::string& role);

// The options handed to a controller as the class it edits; none stays none.
template <class T>
T* OptionsAs(TDataConvertModel* options, const char* expected) {
    if (options == nullptr) return nullptr;
    if (auto* typed = dynamic_cast<T*>(options)) return typed;
    throw TError(std::string("Cast Error: TDataConvertModel to ") + expected + ", Real type: " + options->ClassName());
}

// Options a controller cannot work without.
template <class T>
T& Required(T* options, const char* what) {
    if (options == nullptr) throw TError(std::string("No ") + what + " options");
    return *options;
}

}  // namespace tessaport
