#pragma once

#include <string>
#include <string_view>

#include "platform/locale_info.h"

namespace tessaport {

// The notation of a number value.
enum class TNumberFormat : unsigned char {
    nfUndefined,   // not yet detected
    nfNethedland,  // decimal comma: "." groups of three digits, one ",", an optional trailing "-"
    nfBoolean,     // true/false, y/n, yes/no, 是/否
    nfHex,         // hexadecimal digits with at least one letter A-F, when no decimal
    nfDollar,      // a leading "$"
    nfNumberInt,   // NumberInt(...)
    nfNumberLong,  // NumberLong(...)
    nfNormal,      // plain or scientific decimal, "," groups of three digits
};

// "nfNethedland" and so on.
const char* NumberFormatName(TNumberFormat format);

// Recognises the notation of a number text and rewrites it into a canonical
// number text: for the target "DB" the form of statement parameters (full
// stop as decimal separator, no digit groups), for any other target ("SQL")
// the same with the locale's decimal separator.
//
// A text is read in a notation only when it is well formed in it, so a
// value is never scaled by a power of ten or read in another base: "1,234.56"
// is 1234.56, "1E5" is 100000, "1.234,56" is 1234.56, and "FF" is 255 only
// because it is no decimal number.
class TNumberFormatParser {
public:
    // The user's decimal separator.
    TNumberFormatParser();
    explicit TNumberFormatParser(char decimalSeparator);
    explicit TNumberFormatParser(const TLocaleInfo& locale);

    char DecimalSeparator() const { return decimalSeparator_; }

    // The notation of a column's first value, never nfUndefined. A text that
    // both decimal notations read, differently ("1,250"), is in the notation
    // of the locale's decimal separator; a text no notation reads is
    // nfNormal (reading it then fails).
    TNumberFormat DetectFormat(std::string_view value) const;

    // Reads a value with a column's notation as the hint: in the hint when
    // the text is well formed in it, otherwise in its own notation when only
    // one notation reads it (or several read it alike). Appends the
    // canonical number text to `out` and gives the notation that read it;
    // nfUndefined, with `out` as it was, when no notation reads the text or
    // two read it differently and the hint reads it in neither. Blanks
    // around the text and quotes around it are no part of the number.
    TNumberFormat Read(std::string_view value, TNumberFormat hint, std::string& out) const;
    // Why Read gave nfUndefined, for the user: "" when no notation reads the
    // value, otherwise how the notations read it ("1250 in nfNormal, 1.250 in
    // nfNethedland").
    std::string Readings(std::string_view value) const;

    // The value read as Read does with the notation as the hint, for the
    // target. A text that Read cannot read comes back trimmed and without
    // its quotes, otherwise unchanged.
    std::string Normalize(std::string_view value, TNumberFormat format, std::string_view target) const;

private:
    bool ReadIn(std::string_view text, TNumberFormat notation, std::string& out) const;

    char decimalSeparator_;
};

}  // namespace tessaport
