#pragma once

#include <memory>
#include <string>

#include "session/data_convert_model.h"

namespace tessaport {

// The kind of a session: a convert type such as "TableToTable", split at its
// first "To" into a source type and a destination type. Keys of the same
// names, written in this order.
class TConvertTypeOptions : public TDataConvertModel {
public:
    std::string ConvertType;
    std::string SourceType;
    std::string DestType;
    std::string SourceStoreType;

    void SaveToFile(TIniFile& file, const std::string& section) override;
    void LoadFromFile(TIniFile& file, const std::string& section) override;
    bool Equals(const TDataConvertModel& other) const override;

    // New type options for a convert type: the source type is its text
    // before the first "To", the destination type the text after it.
    static std::unique_ptr<TConvertTypeOptions> CreateByName(const std::string& convertType);
    // A copy; an empty source or destination type is recomputed from the
    // convert type.
    std::unique_ptr<TConvertTypeOptions> Clone() const;
    // "ConvertType: %s, SourceType: %s, DestType: %s, SourceStoreType: %s".
    std::string ToText() const;

    // Neither type contains "Set".
    bool Is1To1() const;
    // The source type contains "Set", the destination type does not.
    bool IsNTo1() const;
    // Both types contain "Set".
    bool IsNToN() const;
};

// A type's text before its first "Set" ("TableSet" gives "Table").
std::string StripSet(const std::string& type);
bool ContainsSet(const std::string& type);
// The item noun of a source type: "tables" for "TableSet", else "files".
std::string ItemsWord(const std::string& sourceType);

}  // namespace tessaport
