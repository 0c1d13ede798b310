#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/error.h"
#include "platform/object.h"

namespace tessaport {

// The registry of classes creatable by their unit-qualified name, such as
// "UDB2DBHelper.TDB2DBHelper". Start-up code registers every such class.
class TRttiUtil {
public:
    using TCreator = std::function<std::unique_ptr<TObject>()>;
    // Windows are created with an owner.
    using TComponentCreator = std::function<std::unique_ptr<TObject>(TObject* owner)>;

    static void RegisterClass(const std::string& qualifiedName, TCreator creator);
    static void RegisterComponent(const std::string& qualifiedName, TComponentCreator creator);
    static bool IsRegistered(const std::string& qualifiedName);

    // Unknown names log at error level and raise "Can not find class type: ".
    static std::unique_ptr<TObject> CreateObject(const std::string& qualifiedName);
    static std::unique_ptr<TObject> CreateComponent(const std::string& qualifiedName, TObject* owner);

    // Creates and checks the result against the promised base class.
    template <class T>
    static std::unique_ptr<T> CreateAs(const std::string& qualifiedName, const std::string& baseName) {
        return CheckedOwn<T>(CreateObject(qualifiedName), "TObject", baseName);
    }
    template <class T>
    static std::unique_ptr<T> CreateComponentAs(const std::string& qualifiedName, TObject* owner,
                                                const std::string& baseName) {
        return CheckedOwn<T>(CreateComponent(qualifiedName, owner), "TComponent", baseName);
    }

    // Registers T under "Unit.TClass" with a creator that default-constructs it.
    template <class T>
    static void Register(const std::string& qualifiedName) {
        RegisterClass(qualifiedName, [] { return std::make_unique<T>(); });
    }

private:
    template <class T>
    static std::unique_ptr<T> CheckedOwn(std::unique_ptr<TObject> object, const std::string& from,
                                         const std::string& baseName) {
        if (auto* typed = dynamic_cast<T*>(object.get())) {
            object.release();
            return std::unique_ptr<T>(typed);
        }
        throw TError(CastErrorText(from, baseName, object ? object->ClassName() : std::string("nil")));
    }
    static std::string CastErrorText(const std::string& from, const std::string& to, const std::string& actual);
};

// A checked cast between classes of one family: fails with
// "Cast Error: <base> to <expected>, Real type: <actual>".
template <class T>
T& CheckedCast(TObject& object, const std::string& baseName, const std::string& className) {
    if (auto* typed = dynamic_cast<T*>(&object)) return *typed;
    throw TError("Cast Error: " + baseName + " to " + className + ", Real type: " + object.ClassName());
}

}  // namespace tessaport
