#include "values/number_format_parser.h"

#include <cstdint>

#include "values/value_text.h"
#include "platform/error.h"

namespace tessaport {

namespace {

bool IsBooleanWord(std::string_view word) {
    for (const std::string_view known : {"true", "false", "y", "n", "yes", "no", "是", "否"}) {
        if (word == known) return true;
    }
    return false;
}

bool IsTrueWord(std::string_view word) {
    return word == "true" || word == "y" || word == "yes" || word == "是";
}

std::string LowerTrimmed(std::string_view value) {
    std::string word(TrimmedView(value));
    LowerCaseInPlace(word);
    return word;
}

// The hexadecimal text as a 64-bit integer (two's complement, as written),
// in decimal digits.
std::string HexToDecimal(std::string_view value) {
    std::string_view digits = value;
    while (digits.size() > 1 && digits.front() == '0') digits.remove_prefix(1);
    if (digits.size() > 16) throw TError("'" + std::string(value) + "' is not a valid integer value");
    uint64_t number = 0;
    for (const char c : digits) {
        number = number * 16 + static_cast<uint64_t>(c <= '9' ? c - '0' : c - 'A' + 10);
    }
    return std::to_string(static_cast<int64_t>(number));
}

// The text after the first occurrence of `head` in the trimmed value,
// without a last ")".
std::string InsideWrapper(std::string_view value, std::string_view head, std::string_view fallbackHead) {
    value = TrimmedView(value);
    size_t at = value.find(head);
    size_t skip = head.size();
    if (at == std::string_view::npos) {
        at = value.find(fallbackHead);
        skip = fallbackHead.size();
    }
    std::string_view inside = at == std::string_view::npos ? value : value.substr(at + skip);
    if (!inside.empty() && inside.back() == ')') inside.remove_suffix(1);
    return std::string(inside);
}

void RemoveAll(std::string& text, char c) { std::erase(text, c); }

void ReplaceAll(std::string& text, char from, char to) {
    for (char& c : text) {
        if (c == from) c = to;
    }
}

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

TNumberFormat TNumberFormatParser::DetectFormat(std::string_view value) const {
    if (!value.empty() && value.back() == '-') return TNumberFormat::nfNethedland;
    if (const size_t comma = value.find(','); comma != std::string_view::npos) {
        const std::string_view before = value.substr(0, comma);
        const std::string_view after = value.substr(comma + 1);
        if (!after.empty()) {
            if (after.size() == 3 ? (before == "0" || decimalSeparator_ == ',')
                                  : after.find(',') == std::string_view::npos) {
                return TNumberFormat::nfNethedland;
            }
        }
    }
    if (IsBooleanWord(LowerTrimmed(value))) return TNumberFormat::nfBoolean;
    bool hexLetter = false;
    bool allHex = !value.empty();
    for (const char c : value) {
        if (c >= 'A' && c <= 'F') {
            hexLetter = true;
        } else if (c < '0' || c > '9') {
            allHex = false;
            break;
        }
    }
    if (allHex && hexLetter) return TNumberFormat::nfHex;
    const std::string_view trimmed = TrimmedView(value);
    if (trimmed.starts_with('$')) return TNumberFormat::nfDollar;
    if (trimmed.starts_with("NumberInt")) return TNumberFormat::nfNumberInt;
    if (trimmed.starts_with("NumberLong")) return TNumberFormat::nfNumberLong;
    return TNumberFormat::nfNormal;
}

std::string TNumberFormatParser::Normalize(std::string_view value, TNumberFormat format,
                                           std::string_view target) const {
    const bool forDB = target == "DB";
    const bool commaLocale = decimalSeparator_ == ',';
    std::string result;
    switch (format) {
        case TNumberFormat::nfNethedland:
            if (!forDB && commaLocale) {
                result = value;
                break;
            }
            if (!value.empty() && value.back() == '-') {
                result = "-";
                result += value.substr(0, value.find('-'));
            } else {
                result = value;
            }
            RemoveAll(result, '.');
            ReplaceAll(result, ',', '.');
            break;
        case TNumberFormat::nfBoolean:
            result = IsTrueWord(LowerTrimmed(value)) ? "1" : "0";
            break;
        case TNumberFormat::nfHex:
            result = HexToDecimal(value);
            break;
        case TNumberFormat::nfDollar: {
            const size_t dollar = value.find('$');
            result = dollar == std::string_view::npos ? value : value.substr(dollar + 1);
            break;
        }
        case TNumberFormat::nfNumberInt:
            result = InsideWrapper(value, "NumberInt(", "NumberInt");
            break;
        case TNumberFormat::nfNumberLong:
            result = InsideWrapper(value, "NumberLong(", "NumberLong");
            break;
        case TNumberFormat::nfUndefined:
        case TNumberFormat::nfNormal:
            result = value;
            if (!forDB && commaLocale) {
                ReplaceAll(result, '.', ',');
            } else {
                RemoveAll(result, ',');
            }
            break;
    }
    if (!forDB && decimalSeparator_ != ',' && decimalSeparator_ != ' ' && decimalSeparator_ != '\0') {
        ReplaceAll(result, '.', decimalSeparator_);
    }
    UnquoteInPlace(result, '\'');
    UnquoteInPlace(result, '"');
    TrimInPlace(result);
    return result;
}

}  // namespace tessaport
