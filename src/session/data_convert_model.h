#pragma once

#include <memory>
#include <string>
#include <typeinfo>

#include "platform/object.h"

namespace tessaport {

class TIniFile;

// The base of every options object of a session. Each object saves and loads
// its own keys in one section of a session file; the session hands all of
// them one open file, so a save is a single write and a load a single read.
class TDataConvertModel : public TObject {
public:
    // ---- virtual operations, in slot order
    // Writes this object's keys into the section.
    virtual void SaveToFile(TIniFile& file, const std::string& section) = 0;
    // Reads this object's keys from the section; a missing key yields the
    // object's default.
    virtual void LoadFromFile(TIniFile& file, const std::string& section) = 0;
    // True when the other object (same class) holds the same settings.
    virtual bool Equals(const TDataConvertModel& other) const = 0;
    // Runs right after LoadFromFile.
    virtual void AfterLoad() {}
    // A text for the debug log: "DataConvertModel class " + class name.
    virtual std::string Describe();

    // The same on a file by name (one read or one atomic write).
    void SaveToFileName(const std::string& fileName, const std::string& section);
    void LoadFromFileName(const std::string& fileName, const std::string& section);
};

// The other object as T, or nullptr when it is of another class.
template <class T>
const T* SameClass(const T& self, const TDataConvertModel& other) {
    const T* typed = dynamic_cast<const T*>(&other);
    if (typed == nullptr || typeid(*typed) != typeid(self)) return nullptr;
    return typed;
}

}  // namespace tessaport
