/*
 * Builds the area packages of a session kind through the class registry. Most class names come
 * from the session factory for an operation and the kind; the row-selection and miscellaneous
 * packages use fixed names. TXTo1UIPackage adds the column-map and preview packages after the base
 * has made its six.
 */
#include "wizard/framework/convert_ui_package.h"

#include "platform/error.h"
#include "session/convert_type_options.h"
#include "session/session_object_factory.h"
#include "wizard/framework/wizard_class_registry.h"

namespace tessaport {

TConvertUIPackage::TConvertUIPackage(const TWizardContext& context) : context_(context) {
    // Make and the registry calls below dereference all three, so an incomplete context fails here
    // before any package is made.
    if (context_.registry == nullptr || context_.sessionFactory == nullptr || context_.typeOptions == nullptr)
        throw TError("TConvertUIPackage: the wizard's context is incomplete");
    source_ = Make("NewSourceAreaUIPackage");
    dest_ = Make("NewDestAreaUIPackage");
    itemMap_ = Make("NewItemMapUIPackage");
    rowsSelect_ = context_.registry->NewPackage("TConvertRowsSelectUIPackage", context_);
    execute_ = Make("NewExecuteUIPackage");
    misc_ = context_.registry->NewPackage("TConvertMiscUIPackage", context_);
}

// The packages are released in the order they were made, source first, not in the reverse order
// that member destruction would use.
TConvertUIPackage::~TConvertUIPackage() {
    source_.reset();
    dest_.reset();
    itemMap_.reset();
    rowsSelect_.reset();
    execute_.reset();
    misc_.reset();
}

std::unique_ptr<TUIPackage> TConvertUIPackage::Make(const std::string& operation) const {
    return context_.registry->NewPackage(context_.sessionFactory->KindClassName(operation, *context_.typeOptions),
                                         context_);
}

TXTo1UIPackage::TXTo1UIPackage(const TWizardContext& context)
    : TConvertUIPackage(context), fieldMap_(Make("NewFieldMapUIPackage")), preview_(Make("NewPreviewUIPackage")) {}

TXTo1UIPackage::~TXTo1UIPackage() = default;

}  // namespace tessaport
