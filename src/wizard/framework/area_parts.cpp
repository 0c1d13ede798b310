/*
 * Creates the parts that composite packages and controllers wrap. The context's session kind gives
 * the item type, the session factory names the class registered for that type and role, and the
 * registry makes that class with the context. Source parts take their item type from the caller,
 * while destination parts always use the session's destination item type. A missing session kind,
 * factory or registry raises TError instead of being dereferenced.
 */
#include "wizard/framework/area_parts.h"

#include "session/convert_type_options.h"
#include "session/session_object_factory.h"
#include "wizard/framework/wizard_class_registry.h"

namespace tessaport {

namespace {

const TConvertTypeOptions& Kind(const TWizardContext& context) {
    // Throws instead of dereferencing a missing session kind.
    if (context.typeOptions == nullptr) throw TError("The wizard has no session kind");
    return *context.typeOptions;
}

// The factory registers names without the "T" the classes carry; the
// registry cannot tell "TableSourceUIPackage" from a name with its "T".
std::string RegisteredClass(const TWizardContext& context, const std::string& role, bool source,
                            const std::string& itemType) {
    if (context.sessionFactory == nullptr || context.registry == nullptr)
        throw TError("The wizard has no session factory for " + role);
    // The factory's answer only gains a prefix. For example, "TableDestUIPackage" becomes
    // "TTableDestUIPackage", the name registered in RegisterDestWizardClasses.
    return "T" + (source ? context.sessionFactory->GetSourceTypeClass(itemType, role)
                         : context.sessionFactory->GetDestTypeClass(itemType, role));
}

}  // namespace

std::string SourceItemType(const TWizardContext& context) {
    return StripSet(Kind(context).SourceType);
}

std::string DestItemType(const TWizardContext& context) {
    return StripSet(Kind(context).DestType);
}

std::unique_ptr<TUIPackage> NewSourcePartPackage(const TWizardContext& context, const std::string& itemType,
                                                 const std::string& role) {
    // The item type comes from the caller, so a source part can be made for a type other than the
    // session's own.
    return context.registry->NewPackage(RegisteredClass(context, role, true, itemType), context);
}

std::unique_ptr<TDataConvertController> NewSourcePartController(const TWizardContext& context,
                                                                const std::string& itemType, const std::string& role) {
    return context.registry->NewController(RegisteredClass(context, role, true, itemType), context);
}

std::unique_ptr<TUIPackage> NewDestPartPackage(const TWizardContext& context, const std::string& role) {
    // The item type is always the session's destination item type, derived through Kind and
    // StripSet.
    return context.registry->NewPackage(RegisteredClass(context, role, false, DestItemType(context)), context);
}

std::unique_ptr<TDataConvertController> NewDestPartController(const TWizardContext& context, const std::string& role) {
    return context.registry->NewController(RegisteredClass(context, role, false, DestItemType(context)), context);
}

}  // namespace tessaport
