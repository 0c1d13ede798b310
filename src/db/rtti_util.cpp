/*
 * Keeps two registries of creators keyed by qualified name, one for plain classes and one for
 * components that receive an owner, in a single function-local static. Registering a name again
 * replaces its creator. CreateObject and CreateComponent each search only their own map; an
 * unknown name is logged and raised through NotFound.
 */
#include "db/rtti_util.h"

#include <map>

#include "log/log.h"

namespace tessaport {

namespace {

struct TRegistry {
    std::map<std::string, TRttiUtil::TCreator> classes;
    std::map<std::string, TRttiUtil::TComponentCreator> components;
};

// A function-local static is built on first use, so registration from other static initialisers
// finds it ready whatever the initialisation order is.
TRegistry& Registry() {
    static TRegistry registry;
    return registry;
}

// Logging comes before the throw, so the failure is recorded even where a caller swallows the
// exception.
[[noreturn]] void NotFound(const std::string& qualifiedName) {
    const std::string message = "Can not find class type: " + qualifiedName;
    TLog::GetGlobalLogger().Error(message);
    throw TError(message);
}

}  // namespace

void TRttiUtil::RegisterClass(const std::string& qualifiedName, TCreator creator) {
    // std::map::operator[] overwrites an earlier creator under the same exact name, since the
    // default comparison is case-sensitive.
    Registry().classes[qualifiedName] = std::move(creator);
}

void TRttiUtil::RegisterComponent(const std::string& qualifiedName, TComponentCreator creator) {
    Registry().components[qualifiedName] = std::move(creator);
}

bool TRttiUtil::IsRegistered(const std::string& qualifiedName) {
    // A name counts as registered if it is in either map, although each Create method searches
    // only one of them.
    return Registry().classes.contains(qualifiedName) || Registry().components.contains(qualifiedName);
}

std::unique_ptr<TObject> TRttiUtil::CreateObject(const std::string& qualifiedName) {
    const auto found = Registry().classes.find(qualifiedName);
    if (found == Registry().classes.end()) NotFound(qualifiedName);
    // The creator is called on every request, so each call returns a new object.
    return found->second();
}

std::unique_ptr<TObject> TRttiUtil::CreateComponent(const std::string& qualifiedName, TObject* owner) {
    const auto found = Registry().components.find(qualifiedName);
    if (found == Registry().components.end()) NotFound(qualifiedName);
    return found->second(owner);
}

std::string TRttiUtil::CastErrorText(const std::string& from, const std::string& to, const std::string& actual) {
    return "Cast Error: " + from + " to " + to + ", Real type: " + actual;
}

}  // namespace tessaport
