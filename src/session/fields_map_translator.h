#pragma once

#include <string>

namespace tessaport {

class TDestOptions;
class TSourceOptions;

// The field map of one source table as text: one entry per source column, in
// column order, joined by "|"; an entry is selected ("-1" or "0"), source
// column name, destination field name, format and flag ("-1" or "0"),
// joined by ";". An unselected column has an empty destination name and
// format and the flag "0".
class TFieldsMapStringTranslator {
public:
    TFieldsMapStringTranslator(TSourceOptions& source, TDestOptions& dest) : source_(&source), dest_(&dest) {}

    void SetOptions(TSourceOptions& source, TDestOptions& dest) {
        source_ = &source;
        dest_ = &dest;
    }

    // From the source columns and their choice, and the destination field
    // infos by position.
    std::string ToFieldsMapString() const;
    // Replaces the source column choice and the destination field infos.
    void FromFieldsMapString(const std::string& text);

private:
    TSourceOptions* source_;
    TDestOptions* dest_;
};

}  // namespace tessaport
