#pragma once

#include <string>

namespace tessaport {

// Common base of the classes that are created by name or checked by class
// name at run time (options, helpers, dictionaries, readers, ...).
class TObject {
public:
    virtual ~TObject() = default;
    // The class's own name without namespace, e.g. "TDB2DBHelper".
    std::string ClassName() const;
};

// The unqualified class name of a type_info name, demangled.
std::string ClassNameOf(const char* mangledName);

}  // namespace tessaport
