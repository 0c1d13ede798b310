#pragma once

#include <string>
#include <string_view>

#include "platform/locale_info.h"

namespace tessaport {

// The notation of a number value.
enum class TNumberFormat : unsigned char {
    nfUndefined,   // not yet detected
    nfNethedland,  // digit groups with "." and a decimal ","; a trailing "-"
    nfBoolean,     // true/false, y/n, yes/no, 是/否
    nfHex,         // hexadecimal digits with at least one letter A-F
    nfDollar,      // a leading "$"
    nfNumberInt,   // NumberInt(...)
    nfNumberLong,  // NumberLong(...)
    nfNormal,
};

// "nfNethedland" and so on.
const char* NumberFormatName(TNumberFormat format);

// Recognises the notation of a number text and rewrites it into a canonical
// number text: for the target "DB" the form of statement parameters (full
// stop as decimal separator), for any other target ("SQL") the locale form.
class TNumberFormatParser {
public:
    // The user's decimal separator.
    TNumberFormatParser();
    explicit TNumberFormatParser(char decimalSeparator);
    explicit TNumberFormatParser(const TLocaleInfo& locale);

    char DecimalSeparator() const { return decimalSeparator_; }

    // Never nfUndefined.
    TNumberFormat DetectFormat(std::string_view value) const;
    // Raises TError for a hexadecimal text beyond 64 bits.
    std::string Normalize(std::string_view value, TNumberFormat format, std::string_view target) const;

private:
    char decimalSeparator_;
};

}  // namespace tessaport
