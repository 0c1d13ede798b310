/*
 * Recognises numbers written in several notations and rewrites them as plain digits with '.' as
 * the point: plain, decimal comma with '.' groups, a leading '$', NumberInt/NumberLong wrappers,
 * yes/no words and upper-case hexadecimal. Each Read helper appends its reading to `out` and, on
 * failure, resizes `out` back so a failed try leaves nothing behind. ReadIn picks the helper for a
 * notation. DetectFormat, Read and Readings try the notations in kEveryNotation order after
 * stripping blanks and quotes. The locale's decimal separator settles values that the plain and
 * comma notations read differently, and Normalize also uses it for output.
 */
#include "values/number_format_parser.h"

#include <cstdint>

#include "values/value_text.h"

namespace tessaport {

namespace {

bool IsDigit(char c) {
    // The unsigned conversion makes bytes below '0' wrap to large values, so one comparison checks
    // both ends.
    return static_cast<unsigned char>(c - '0') <= 9;
}

bool IsHexLetter(char c) {
    // Only upper-case letters count, so "ff" is not hexadecimal.
    return c >= 'A' && c <= 'F';
}

// ASCII letters compared without regard to case, other bytes exactly.
bool SameWord(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        // Only `a` is lower-cased, so `b` must be given in lower case, as the words in ReadBoolean
        // are.
        const char x = a[i] >= 'A' && a[i] <= 'Z' ? static_cast<char>(a[i] - 'A' + 'a') : a[i];
        if (x != b[i]) return false;
    }
    return true;
}

// The text without the blanks around it and without one pair of quotes
// around that.
std::string_view Bare(std::string_view value) {
    std::string_view text = TrimmedView(value);
    // Single quotes are tried before double ones: "'\"5\"'" loses both pairs, while "\"'5'\""
    // loses only the double quotes and keeps '5'.
    for (const char quote : {'\'', '"'}) {
        if (text.size() >= 2 && text.front() == quote && text.back() == quote)
            text = TrimmedView(text.substr(1, text.size() - 2));
    }
    return text;
}

// The whole part of a decimal from `at`: a run of digits, or groups of
// exactly three digits after a first group of one to three that does not
// begin with 0, each group after the separator. Appends the digits; gives
// the position after them, or npos for groups that are not well formed.
size_t ReadWholeDigits(std::string_view text, size_t at, char groupSeparator, std::string& out) {
    // "1,234,567" with ',' appends "1234567" and returns 9. "12,34", "1234,567", "0,123" and
    // "1,2345" give npos.
    const size_t start = at;
    while (at < text.size() && IsDigit(text[at])) ++at;
    out.append(text.substr(start, at - start));
    // A run with no separator after it is taken as it is, leading zeros included; the caller
    // checks what follows.
    if (at == text.size() || text[at] != groupSeparator) return at;
    const size_t head = at - start;
    // The first group must have one to three digits and must not begin with 0.
    if (head == 0 || head > 3 || text[start] == '0') return std::string_view::npos;
    while (at < text.size() && text[at] == groupSeparator) {
        // Each group needs exactly three digits after the separator, with no fourth digit straight
        // after them.
        if (at + 3 >= text.size() || !IsDigit(text[at + 1]) || !IsDigit(text[at + 2]) || !IsDigit(text[at + 3]) ||
            (at + 4 < text.size() && IsDigit(text[at + 4])))
            return std::string_view::npos;
        out.append(text.substr(at + 1, 3));
        at += 4;
    }
    return at;
}

// Optional sign, digits with optional "," groups, optional "." fraction,
// optional exponent; at least one digit before the exponent.
bool ReadNormal(std::string_view text, std::string& out) {
    const size_t start = out.size();
    const auto fail = [&out, start] {
        out.resize(start);
        return false;
    };
    // A '+' sign is accepted but not copied.
    size_t at = 0;
    if (at < text.size() && (text[at] == '+' || text[at] == '-')) {
        if (text[at] == '-') out += '-';
        ++at;
    }
    const size_t wholeStart = out.size();
    at = ReadWholeDigits(text, at, ',', out);
    if (at == std::string_view::npos) return fail();
    // Either the whole or the fraction part may supply the required digit, so ".5" and "5." read
    // but "." does not.
    bool digits = out.size() > wholeStart;
    if (at < text.size() && text[at] == '.') {
        out += '.';
        const size_t fraction = ++at;
        while (at < text.size() && IsDigit(text[at])) ++at;
        out.append(text.substr(fraction, at - fraction));
        digits = digits || at > fraction;
    }
    if (!digits) return fail();
    if (at < text.size() && (text[at] == 'e' || text[at] == 'E')) {
        // The exponent letter is always written as lower-case 'e'.
        out += 'e';
        ++at;
        if (at < text.size() && (text[at] == '+' || text[at] == '-')) out += text[at++];
        const size_t exponent = at;
        while (at < text.size() && IsDigit(text[at])) ++at;
        if (at == exponent) return fail();
        out.append(text.substr(exponent, at - exponent));
    }
    return at == text.size() ? true : fail();
}

// Optional leading sign or trailing "-", digits with optional "." groups,
// optional "," and fraction digits.
bool ReadDecimalComma(std::string_view text, std::string& out) {
    const size_t start = out.size();
    const auto fail = [&out, start] {
        out.resize(start);
        return false;
    };
    bool negative = false;
    // Only one sign is taken, and a leading sign is checked first, so "-5-" keeps its trailing '-'
    // and fails.
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    } else if (!text.empty() && text.back() == '-') {
        negative = true;
        text.remove_suffix(1);
    }
    if (negative) out += '-';
    const size_t wholeStart = out.size();
    size_t at = ReadWholeDigits(text, 0, '.', out);
    // Unlike ReadNormal, whole digits are required: ",5" fails.
    if (at == std::string_view::npos || out.size() == wholeStart) return fail();
    if (at < text.size() && text[at] == ',') {
        // "1.234,5-" becomes "-1234.5".
        out += '.';
        const size_t fraction = ++at;
        while (at < text.size() && IsDigit(text[at])) ++at;
        if (at == fraction) return fail();
        out.append(text.substr(fraction, at - fraction));
    }
    return at == text.size() ? true : fail();
}

// Hexadecimal digits with at least one letter, as a 64-bit integer (two's
// complement, as written) in decimal digits; a text that is a decimal
// number is none.
bool ReadHex(std::string_view text, std::string& out) {
    bool letter = false;
    for (const char c : text) {
        if (IsHexLetter(c)) letter = true;
        else if (!IsDigit(c)) return false;
    }
    if (!letter) return false;
    const size_t start = out.size();
    // Texts that read as plain numbers are not hex: "1E5" has only hex characters but means 1e5.
    if (ReadNormal(text, out)) {
        out.resize(start);
        return false;
    }
    while (text.size() > 1 && text.front() == '0') text.remove_prefix(1);
    // After leading zeros are removed, more than 16 hex digits would not fit in 64 bits.
    if (text.size() > 16) return false;
    uint64_t number = 0;
    for (const char c : text) number = number * 16 + static_cast<uint64_t>(IsDigit(c) ? c - '0' : c - 'A' + 10);
    // The cast reads the bits as signed, so "FFFFFFFFFFFFFFFF" gives "-1".
    out += std::to_string(static_cast<int64_t>(number));
    return true;
}

bool ReadBoolean(std::string_view text, std::string& out) {
    // Words match in any ASCII letter case; the non-ASCII words must match byte for byte.
    for (const std::string_view word : {"true", "y", "yes", "是"}) {
        if (SameWord(text, word)) {
            out += '1';
            return true;
        }
    }
    for (const std::string_view word : {"false", "n", "no", "否"}) {
        if (SameWord(text, word)) {
            out += '0';
            return true;
        }
    }
    return false;
}

// head, an optional "(", the number, an optional ")".
bool ReadWrapped(std::string_view text, std::string_view head, std::string& out) {
    // The head is case-sensitive, and each parenthesis is optional on its own, so "NumberLong(5"
    // and "NumberLong5)" both read as 5.
    if (!text.starts_with(head)) return false;
    text.remove_prefix(head.size());
    if (!text.empty() && text.front() == '(') text.remove_prefix(1);
    if (!text.empty() && text.back() == ')') text.remove_suffix(1);
    return ReadNormal(TrimmedView(text), out);
}

// The order in which DetectFormat, Read and Readings try the notations.
constexpr TNumberFormat kEveryNotation[] = {TNumberFormat::nfNormal,    TNumberFormat::nfNethedland,
                                            TNumberFormat::nfDollar,    TNumberFormat::nfNumberInt,
                                            TNumberFormat::nfNumberLong, TNumberFormat::nfBoolean,
                                            TNumberFormat::nfHex};

}  // namespace

const char* NumberFormatName(TNumberFormat format) {
    switch (format) {
        case TNumberFormat::nfUndefined: return "nfUndefined";
        case TNumberFormat::nfNethedland: return "nfNethedland";
        case TNumberFormat::nfBoolean: return "nfBoolean";
        case TNumberFormat::nfHex: return "nfHex";
        case TNumberFormat::nfDollar: return "nfDollar";
        case TNumberFormat::nfNumberInt: return "nfNumberInt";
        case TNumberFormat::nfNumberLong: return "nfNumberLong";
        case TNumberFormat::nfNormal: return "nfNormal";
    }
    return "nfUndefined";
}

TNumberFormatParser::TNumberFormatParser() : TNumberFormatParser(SystemLocaleInfo()) {}

TNumberFormatParser::TNumberFormatParser(char decimalSeparator) : decimalSeparator_(decimalSeparator) {}

TNumberFormatParser::TNumberFormatParser(const TLocaleInfo& locale)
    : decimalSeparator_(locale.DecimalSeparatorChar()) {}

bool TNumberFormatParser::ReadIn(std::string_view text, TNumberFormat notation, std::string& out) const {
    switch (notation) {
        case TNumberFormat::nfNormal: return ReadNormal(text, out);
        case TNumberFormat::nfNethedland: return ReadDecimalComma(text, out);
        case TNumberFormat::nfBoolean: return ReadBoolean(text, out);
        case TNumberFormat::nfHex: return ReadHex(text, out);
        case TNumberFormat::nfDollar:
            // "$ 1,200.50" reads as "1200.50".
            return !text.empty() && text.front() == '$' && ReadNormal(TrimmedView(text.substr(1)), out);
        case TNumberFormat::nfNumberInt: return ReadWrapped(text, "NumberInt", out);
        case TNumberFormat::nfNumberLong: return ReadWrapped(text, "NumberLong", out);
        case TNumberFormat::nfUndefined: return false;
    }
    return false;
}

// "1.234" reads as "1.234" plain and "1234" with a comma, so the separator decides. "1234" reads
// the same both ways and is nfNormal. "1,5" fails as plain (its group is not three digits) and is
// nfNethedland.
TNumberFormat TNumberFormatParser::DetectFormat(std::string_view value) const {
    const std::string_view text = Bare(value);
    std::string normal;
    std::string comma;
    const bool isNormal = ReadNormal(text, normal);
    const bool isComma = ReadDecimalComma(text, comma);
    if (isNormal && isComma && normal != comma)
        return decimalSeparator_ == ',' ? TNumberFormat::nfNethedland : TNumberFormat::nfNormal;
    if (isNormal) return TNumberFormat::nfNormal;
    if (isComma) return TNumberFormat::nfNethedland;
    for (const TNumberFormat notation : kEveryNotation) {
        // The plain and comma notations have already failed here; the readings written into
        // `normal` are discarded.
        if (ReadIn(text, notation, normal)) return notation;
    }
    // Text that no notation reads also gives nfNormal.
    return TNumberFormat::nfNormal;
}

TNumberFormat TNumberFormatParser::Read(std::string_view value, TNumberFormat hint, std::string& out) const {
    const std::string_view text = Bare(value);
    // The hint is tried first and wins whenever it reads; nfUndefined never reads.
    if (ReadIn(text, hint, out)) return hint;
    const size_t start = out.size();
    if (ReadNormal(text, out)) {
        // The two decimal notations share the texts without separators.
        const size_t normalEnd = out.size();
        if (ReadDecimalComma(text, out)) {
            // The two readings sit side by side in `out`. Equal readings keep one copy; different
            // ones, as for "1.234", are both removed and the value counts as undefined.
            const bool same = out.compare(start, normalEnd - start, out, normalEnd, out.size() - normalEnd) == 0;
            out.resize(same ? normalEnd : start);
            if (!same) return TNumberFormat::nfUndefined;
        }
        return TNumberFormat::nfNormal;
    }
    for (const TNumberFormat notation : kEveryNotation) {
        if (ReadIn(text, notation, out)) return notation;
    }
    return TNumberFormat::nfUndefined;
}

// "1234" gives "1234 in nfNormal, 1234 in nfNethedland".
std::string TNumberFormatParser::Readings(std::string_view value) const {
    const std::string_view text = Bare(value);
    std::string list;
    std::string reading;
    for (const TNumberFormat notation : kEveryNotation) {
        reading.clear();
        if (!ReadIn(text, notation, reading)) continue;
        if (!list.empty()) list += ", ";
        list += reading + " in " + NumberFormatName(notation);
    }
    return list;
}

std::string TNumberFormatParser::Normalize(std::string_view value, TNumberFormat format,
                                           std::string_view target) const {
    std::string result;
    // When no notation reads the value, it is returned trimmed, after UnquoteInPlace for each
    // quote kind.
    if (Read(value, format, result) == TNumberFormat::nfUndefined) {
        result = TrimmedView(value);
        UnquoteInPlace(result, '\'');
        UnquoteInPlace(result, '"');
        TrimInPlace(result);
        return result;
    }
    // For targets other than "DB", the point becomes the locale separator unless that is '.', a
    // space or NUL. With ',' the value "1.234,5" becomes "1234.5" and then "1234,5".
    if (target != "DB" && decimalSeparator_ != '.' && decimalSeparator_ != ' ' && decimalSeparator_ != '\0') {
        for (char& c : result) {
            if (c == '.') c = decimalSeparator_;
        }
    }
    return result;
}

}  // namespace tessaport
