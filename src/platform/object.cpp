/*
 * Turns a type_info name into a bare class name: __cxa_demangle gives the full name, and
 * everything up to the last "::" is dropped.
 */
#include "platform/object.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>
#include <typeinfo>

namespace tessaport {

std::string ClassNameOf(const char* mangledName) {
    int status = 0;
    // __cxa_demangle allocates its result with malloc, so the owner frees it with std::free.
    std::unique_ptr<char, void (*)(void*)> demangled(abi::__cxa_demangle(mangledName, nullptr, nullptr, &status),
                                                     std::free);
    // When demangling fails, the mangled text is used as it is.
    std::string name = (status == 0 && demangled) ? demangled.get() : mangledName;
    const size_t colon = name.rfind("::");
    // For example, "tessaport::TObject" becomes "TObject".
    return colon == std::string::npos ? name : name.substr(colon + 2);
}

std::string TObject::ClassName() const {
    return ClassNameOf(typeid(*this).name());
}

}  // namespace tessaport
