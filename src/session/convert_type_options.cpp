/*
 * Stores a session's kind as four strings written to and read from one ini section in a fixed key
 * order, and derives its source and destination types from a convert-type name. Clone relies on
 * CreateByName to fill in missing halves. The three Is* predicates classify the kind only by
 * whether each side's type contains "Set".
 */
#include "session/convert_type_options.h"

#include "platform/ini_file.h"

namespace tessaport {

void TConvertTypeOptions::SaveToFile(TIniFile& file, const std::string& section) {
    file.WriteString(section, "ConvertType", ConvertType);
    file.WriteString(section, "SourceType", SourceType);
    file.WriteString(section, "DestType", DestType);
    file.WriteString(section, "SourceStoreType", SourceStoreType);
}

void TConvertTypeOptions::LoadFromFile(TIniFile& file, const std::string& section) {
    ConvertType = file.ReadString(section, "ConvertType");
    SourceType = file.ReadString(section, "SourceType");
    DestType = file.ReadString(section, "DestType");
    SourceStoreType = file.ReadString(section, "SourceStoreType");
}

bool TConvertTypeOptions::Equals(const TDataConvertModel& other) const {
    // SameClass returns nullptr for an object of any other class, derived ones included, so those
    // compare unequal.
    const auto* o = SameClass(*this, other);
    return o != nullptr && ConvertType == o->ConvertType && SourceType == o->SourceType &&
           DestType == o->DestType && SourceStoreType == o->SourceStoreType;
}

std::unique_ptr<TConvertTypeOptions> TConvertTypeOptions::CreateByName(const std::string& convertType) {
    auto options = std::make_unique<TConvertTypeOptions>();
    options->ConvertType = convertType;
    // The split is at the first "To": "TableSetToTable" gives source "TableSet" and destination
    // "Table". A name with no "To" leaves both types empty.
    const size_t to = convertType.find("To");
    if (to != std::string::npos) {
        options->SourceType = convertType.substr(0, to);
        options->DestType = convertType.substr(to + 2);
    }
    return options;
}

std::unique_ptr<TConvertTypeOptions> TConvertTypeOptions::Clone() const {
    auto copy = std::make_unique<TConvertTypeOptions>(*this);
    // Only an empty type is replaced. A non-empty type is kept even when it disagrees with
    // ConvertType.
    if (copy->SourceType.empty() || copy->DestType.empty()) {
        const auto byName = CreateByName(ConvertType);
        if (copy->SourceType.empty()) copy->SourceType = byName->SourceType;
        if (copy->DestType.empty()) copy->DestType = byName->DestType;
    }
    return copy;
}

std::string TConvertTypeOptions::ToText() const {
    return "ConvertType: " + ConvertType + ", SourceType: " + SourceType + ", DestType: " + DestType +
           ", SourceStoreType: " + SourceStoreType;
}

bool ContainsSet(const std::string& type) {
    return type.find("Set") != std::string::npos;
}

std::string StripSet(const std::string& type) {
    // With no "Set", find returns npos and substr returns the whole string, so "Table" stays
    // "Table".
    return type.substr(0, type.find("Set"));
}

std::string ItemsWord(const std::string& sourceType) {
    // Only an exact "TableSet" gives "tables".
    return sourceType == "TableSet" ? "tables" : "files";
}

// A set source with a single destination is IsNTo1. A single source with a set destination matches
// none of the three predicates.
bool TConvertTypeOptions::Is1To1() const {
    return !ContainsSet(SourceType) && !ContainsSet(DestType);
}

bool TConvertTypeOptions::IsNTo1() const {
    return ContainsSet(SourceType) && !ContainsSet(DestType);
}

bool TConvertTypeOptions::IsNToN() const {
    return ContainsSet(SourceType) && ContainsSet(DestType);
}

}  // namespace tessaport
