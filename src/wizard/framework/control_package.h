#pragma once

// (Not named ui_*.h: the build takes every such include for a Designer form.)

#include <QWidget>

#include <string>

#include "platform/error.h"
#include "platform/object.h"
#include "workspace/qt_text.h"

namespace tessaport {

// Finds the controls of one area of a wizard page by their object names and
// keeps pointers to them; the page owns the controls.
class TUIPackage : public TObject {
public:
    ~TUIPackage() override = default;
    // Looks up this package's controls on the page. The base has none.
    virtual void InitByForm(QWidget& form) { (void)form; }

    // The page's control of that name; a missing one makes the page unusable.
    template <class T>
    static T* FindControl(QWidget& form, const char* name) {
        T* control = form.findChild<T*>(QString::fromLatin1(name));
        if (control == nullptr)
            throw TError("Can not find '" + std::string(name) + "' in '" + FromQt(form.objectName()) + "'");
        return control;
    }
    // The same for a control some pages do not have: nullptr then.
    template <class T>
    static T* FindOptionalControl(QWidget& form, const char* name) {
        return form.findChild<T*>(QString::fromLatin1(name));
    }
};

// An area with no controls of its own.
class TPartUIPackage : public TUIPackage {};

// The package as the class a controller or view expects, or the failure
// that names both and the real class.
template <class T>
T& PackageAs(TUIPackage& package, const std::string& baseName, const std::string& expectedName) {
    if (T* typed = dynamic_cast<T*>(&package)) return *typed;
    throw TError("Cast Error: " + baseName + " to " + expectedName + ", Real type: " + package.ClassName());
}

}  // namespace tessaport
