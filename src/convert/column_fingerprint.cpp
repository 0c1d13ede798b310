/*
 * Builds and compares per-column aggregate fingerprints that check a copied table against its
 * source. FingerprintKindOf picks a kind from the field type. SourceAggregates and
 * TargetAggregates write the select-list text for the DB2 and SQLite sides. SourceFingerprint and
 * TargetFingerprint then read one query row back column by column, moving a shared index `at`
 * forward; the target unpacks one packed result through PackedParts. FingerprintDifferences
 * compares the parts with rules set per kind, and DescribeFingerprint turns one side into message
 * text.
 */
#include "convert/column_fingerprint.h"

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <optional>

#include "db/access/sqlite_exact_functions.h"
#include "platform/strings.h"
#include "values/exact_decimal.h"

namespace tessaport {

// Any field type not listed here falls to Other, which compares only the non-NULL count.
TFingerprintKind FingerprintKindOf(TFieldType kind) {
    switch (kind) {
        case TFieldType::ftSmallint:
        case TFieldType::ftInteger:
        case TFieldType::ftWord:
        case TFieldType::ftAutoInc:
        case TFieldType::ftLargeint:
        case TFieldType::ftShortint:
        case TFieldType::ftByte:
        case TFieldType::ftLongWord:
            return TFingerprintKind::Integer;
        case TFieldType::ftBCD:
        case TFieldType::ftFMTBcd:
        case TFieldType::ftCurrency:
            return TFingerprintKind::Decimal;
        case TFieldType::ftFloat:
        case TFieldType::ftSingle:
        case TFieldType::ftExtended:
            return TFingerprintKind::Float;
        case TFieldType::ftString:
        case TFieldType::ftWideString:
            return TFingerprintKind::Text;
        case TFieldType::ftFixedChar:
        case TFieldType::ftFixedWideChar:
            return TFingerprintKind::FixedText;
        case TFieldType::ftMemo:
        case TFieldType::ftFmtMemo:
        case TFieldType::ftOraClob:
        case TFieldType::ftWideMemo:
            return TFingerprintKind::LongText;
        case TFieldType::ftDate:
        case TFieldType::ftTime:
        case TFieldType::ftDateTime:
        case TFieldType::ftTimeStamp:
        case TFieldType::ftTimeStampOffset:
            return TFingerprintKind::Date;
        case TFieldType::ftBytes:
        case TFieldType::ftVarBytes:
        case TFieldType::ftBlob:
        case TFieldType::ftGraphic:
        case TFieldType::ftOraBlob:
        case TFieldType::ftTypedBinary:
            return TFingerprintKind::Bytes;
        default:
            return TFingerprintKind::Other;
    }
}

std::string SourceAggregates(TFingerprintKind kind, const std::string& c) {
    // Each case emits the count first, then sum, minimum and maximum as far as the kind has them.
    // This is the order FromParts reads and the width SourceWidth counts: four for the number and
    // text kinds, three for Date, two for LongText and Bytes, one for Other.
    const std::string count = "COUNT(" + c + ")";
    const std::string extremes = ", MIN(" + c + "), MAX(" + c + ")";
    switch (kind) {
        // An INTEGER sum is an INTEGER in DB2 and overflows early. The count
        // and the extremes take the same widened value, which they count and
        // order alike, so that all four can share one reading of it.
        case TFingerprintKind::Integer: {
            const std::string wide = "CAST(" + c + " AS BIGINT)";
            return "COUNT(" + wide + "), SUM(" + wide + "), MIN(" + wide + "), MAX(" + wide + ")";
        }
        // DB2 sums a DECIMAL(p,s) exactly into DECIMAL(31,s).
        case TFingerprintKind::Decimal:
        case TFingerprintKind::Float: return count + ", SUM(" + c + ")" + extremes;
        case TFingerprintKind::Text:
            // CODEUNITS32 counts characters rather than bytes, the unit the total length is
            // compared in. The BIGINT cast makes the sum a BIGINT.
            return count + ", SUM(CAST(CHARACTER_LENGTH(" + c + ", CODEUNITS32) AS BIGINT))" + extremes;
        // DB2 compares fixed-width texts as if padded to the same length.
        case TFingerprintKind::FixedText:
            // Every part works on the RTRIM'd value, so the padding of a fixed-width column adds
            // nothing to the length or the extremes; a CHAR(5) value "ab   " counts 2.
            return count + ", SUM(CAST(CHARACTER_LENGTH(RTRIM(" + c + "), CODEUNITS32) AS BIGINT)), MIN(RTRIM(" + c +
                   ")), MAX(RTRIM(" + c + "))";
        case TFingerprintKind::LongText:
            return count + ", SUM(CAST(CHARACTER_LENGTH(" + c + ", CODEUNITS32) AS BIGINT))";
        case TFingerprintKind::Date: return count + extremes;
        // LENGTH here gives the byte count of each binary value, summed as a BIGINT.
        case TFingerprintKind::Bytes: return count + ", SUM(CAST(LENGTH(" + c + ") AS BIGINT))";
        case TFingerprintKind::Other: return count;
    }
    return count;
}

std::string TargetAggregates(TFingerprintKind kind, const std::string& c) {
    const std::string count = "count(" + c + ")";
    switch (kind) {
        // Count, sum, minimum and maximum in one pass, each value read once.
        case TFingerprintKind::Integer:
        case TFingerprintKind::Decimal:
        // The number kinds come back as one packed value that TargetFingerprint splits into count,
        // sum, minimum and maximum.
        case TFingerprintKind::Float: return "tessaport_number_print(" + c + ")";
        // A value the column's affinity turned into a number counts the
        // characters of its text.
        case TFingerprintKind::Text: return "tessaport_text_print(" + c + ")";
        case TFingerprintKind::FixedText: return "tessaport_trimmed_text_print(" + c + ")";
        // LongText and Bytes return two separate result columns, not one packed value, so
        // TargetFingerprint reads them with the same width as the source.
        case TFingerprintKind::LongText: return count + ", tessaport_text_length(" + c + ")";
        case TFingerprintKind::Date: return "tessaport_extremes_print(" + c + ")";
        // Casting to blob makes SQLite's length count bytes even for a value stored as text.
        case TFingerprintKind::Bytes: return count + ", sum(length(cast(" + c + " as blob)))";
        case TFingerprintKind::Other: return count;
    }
    return count;
}

namespace {

// The next n values of a row (NULL past its end).
std::vector<TSqlValue> Take(const std::vector<TSqlValue>& values, size_t& at, size_t n) {
    std::vector<TSqlValue> taken;
    // The index advances by n even past the row's end, padding with NULL, so the columns that
    // follow stay aligned with their own aggregates.
    for (size_t i = 0; i < n; ++i, ++at) taken.push_back(at < values.size() ? values[at] : TSqlValue());
    return taken;
}

// Count, sum (or length), minimum, maximum: as many as the kind has.
TColumnFingerprint FromParts(TFingerprintKind kind, const std::vector<TSqlValue>& parts) {
    TColumnFingerprint print;
    // Missing parts read as NULL, so an empty parts vector yields a fingerprint that is NULL
    // throughout.
    auto part = [&](size_t i) { return i < parts.size() ? parts[i] : TSqlValue(); };
    print.nonNull = part(0);
    switch (kind) {
        case TFingerprintKind::Integer:
        case TFingerprintKind::Decimal:
        case TFingerprintKind::Float:
        case TFingerprintKind::Text:
        case TFingerprintKind::FixedText:
            print.sum = part(1);
            print.minimum = part(2);
            print.maximum = part(3);
            break;
        case TFingerprintKind::Date:
            print.minimum = part(1);
            print.maximum = part(2);
            break;
        case TFingerprintKind::LongText:
        case TFingerprintKind::Bytes:
            print.sum = part(1);
            break;
        case TFingerprintKind::Other:
            break;
    }
    return print;
}

size_t SourceWidth(TFingerprintKind kind) {
    switch (kind) {
        case TFingerprintKind::Integer:
        case TFingerprintKind::Decimal:
        case TFingerprintKind::Float:
        case TFingerprintKind::Text:
        // These widths equal the number of aggregates SourceAggregates emits for each kind. They
        // also equal what TargetAggregates emits for the unpacked kinds: LongText 2, Bytes 2,
        // Other 1.
        case TFingerprintKind::FixedText: return 4;
        case TFingerprintKind::Date: return 3;
        case TFingerprintKind::LongText:
        case TFingerprintKind::Bytes: return 2;
        case TFingerprintKind::Other: return 1;
    }
    return 1;
}

// The target's kinds whose aggregates come back packed in one value.
bool IsPackedOnTarget(TFingerprintKind kind) {
    // These are the kinds whose TargetAggregates is a single tessaport_*_print call.
    return kind == TFingerprintKind::Integer || kind == TFingerprintKind::Decimal || kind == TFingerprintKind::Float ||
           kind == TFingerprintKind::Text || kind == TFingerprintKind::FixedText || kind == TFingerprintKind::Date;
}

}  // namespace

TColumnFingerprint SourceFingerprint(TFingerprintKind kind, const std::vector<TSqlValue>& values, size_t& at) {
    return FromParts(kind, Take(values, at, SourceWidth(kind)));
}

TColumnFingerprint TargetFingerprint(TFingerprintKind kind, const std::vector<TSqlValue>& values, size_t& at) {
    if (!IsPackedOnTarget(kind)) return FromParts(kind, Take(values, at, SourceWidth(kind)));
    // The packed value takes one result column. When it is NULL, FromParts gets no parts, and the
    // NULL count then compares as 0 in SameCount.
    const TSqlValue packed = Take(values, at, 1).front();
    return FromParts(kind, packed ? PackedParts(*packed) : std::vector<TSqlValue>());
}

namespace {

bool IsNumberKind(TFingerprintKind kind) {
    return kind == TFingerprintKind::Integer || kind == TFingerprintKind::Decimal || kind == TFingerprintKind::Float;
}

bool SameNumber(TFingerprintKind kind, std::string_view a, std::string_view b) {
    const auto x = TExactDecimal::Parse(a);
    const auto y = TExactDecimal::Parse(b);
    // An exact decimal match decides equality for every number kind. Only Float falls back to the
    // tolerance below.
    if (x && y && *x == *y) return true;
    if (kind != TFingerprintKind::Float) return false;
    // A DOUBLE sum depends on the order of the additions.
    char* endA = nullptr;
    char* endB = nullptr;
    const std::string textA(a), textB(b);
    const double u = std::strtod(textA.c_str(), &endA);
    const double v = std::strtod(textB.c_str(), &endB);
    // Both texts must be non-empty and read fully by strtod, so a text with trailing characters
    // never counts as a float.
    if (textA.empty() || textB.empty() || *endA != '\0' || *endB != '\0') return false;
    // Relative tolerance on the larger magnitude: 1000.0 and 1000.0000000001 differ by 1e-10,
    // which is within 1e-12 × 1000 = 1e-9, so they are the same.
    return std::fabs(u - v) <= 1e-12 * std::fmax(std::fabs(u), std::fabs(v));
}

bool SameNumber(TFingerprintKind kind, const TSqlValue& a, const TSqlValue& b) {
    // A NULL matches only another NULL.
    if (!a || !b) return a.has_value() == b.has_value();
    return SameNumber(kind, std::string_view(*a), std::string_view(*b));
}

// Counts and sums of lengths; a NULL sum (no values) is 0.
bool SameCount(const TSqlValue& a, const TSqlValue& b) {
    const auto x = a ? ParseInt(*a) : std::optional<int64_t>(0);
    const auto y = b ? ParseInt(*b) : std::optional<int64_t>(0);
    // If both sides read as integers, they are compared by value, so a NULL sum matches "0".
    // Otherwise the texts (or NULLs) are compared exactly.
    return x && y ? *x == *y : a == b;
}

bool SameDate(const TSqlValue& a, const TSqlValue& b) {
    if (!a || !b) return a.has_value() == b.has_value();
    // Both sides go through CanonicalDateTime, so different spellings of the same moment compare
    // equal.
    return CanonicalDateTime(*a) == CanonicalDateTime(*b);
}

// These formatters serve DescribeFingerprint. NULL prints as "NULL", except for counts, which
// print as "0". Number prints the parsed decimal's own text form and falls back to the raw text.
std::string Quoted(const TSqlValue& text) { return text ? "\"" + *text + "\"" : "NULL"; }
std::string Number(const TSqlValue& text) {
    if (!text) return "NULL";
    const auto number = TExactDecimal::Parse(*text);
    return number ? number->ToString() : *text;
}
std::string Count(const TSqlValue& text) { return WithThousands(text ? *text : "0"); }
std::string Date(const TSqlValue& text) { return text ? CanonicalDateTime(*text) : "NULL"; }

std::string TrimmedRight(std::string_view text) {
    while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
    return std::string(text);
}

// DB2 holds texts that differ only in trailing blanks equal, and MIN or MAX
// gives any one of them; the total length still counts every blank.
bool SameExtreme(const TSqlValue& a, const TSqlValue& b) {
    if (!a || !b) return a.has_value() == b.has_value();
    return TrimmedRight(*a) == TrimmedRight(*b);
}

}  // namespace

bool SameValue(TFingerprintKind kind, std::string_view source, std::string_view target) {
    // Float values get the relative tolerance here too, because the kind is passed through.
    if (IsNumberKind(kind)) return SameNumber(kind, source, target);
    if (kind == TFingerprintKind::Date) return CanonicalDateTime(source) == CanonicalDateTime(target);
    if (kind == TFingerprintKind::FixedText) return TrimmedRight(source) == TrimmedRight(target);
    // Text, LongText, Bytes and Other values must match byte for byte. Unlike FixedText and the
    // extremes, trailing blanks count.
    return source == target;
}

std::vector<std::string> FingerprintDifferences(TFingerprintKind kind, const TColumnFingerprint& source,
                                                const TColumnFingerprint& target) {
    std::vector<std::string> parts;
    // The non-NULL count is checked for every kind, Other included.
    if (!SameCount(source.nonNull, target.nonNull)) parts.push_back("non-NULL count");
    switch (kind) {
        case TFingerprintKind::Integer:
        case TFingerprintKind::Decimal:
        case TFingerprintKind::Float:
            if (!SameNumber(kind, source.sum, target.sum)) parts.push_back("sum");
            // Minimum and maximum are compared as Decimal even for Float, so they need an exact
            // match. Only a sum can drift with the order of the additions.
            if (!SameNumber(TFingerprintKind::Decimal, source.minimum, target.minimum)) parts.push_back("min");
            if (!SameNumber(TFingerprintKind::Decimal, source.maximum, target.maximum)) parts.push_back("max");
            break;
        case TFingerprintKind::Text:
        case TFingerprintKind::FixedText:
            if (!SameCount(source.sum, target.sum)) parts.push_back("length");
            if (!SameExtreme(source.minimum, target.minimum)) parts.push_back("min");
            if (!SameExtreme(source.maximum, target.maximum)) parts.push_back("max");
            break;
        case TFingerprintKind::Date:
            if (!SameDate(source.minimum, target.minimum)) parts.push_back("min");
            if (!SameDate(source.maximum, target.maximum)) parts.push_back("max");
            break;
        case TFingerprintKind::LongText:
        case TFingerprintKind::Bytes:
            if (!SameCount(source.sum, target.sum)) parts.push_back("length");
            break;
        case TFingerprintKind::Other:
            break;
    }
    return parts;
}

std::string DescribeFingerprint(TFingerprintKind kind, const TColumnFingerprint& print) {
    // For example, a count of "2500" gives "non-NULL 2,500"; a NULL count shows as "non-NULL 0".
    const std::string text = "non-NULL " + Count(print.nonNull);
    switch (kind) {
        case TFingerprintKind::Integer:
        case TFingerprintKind::Decimal:
        case TFingerprintKind::Float:
            return text + ", sum " + Number(print.sum) + ", min " + Number(print.minimum) + ", max " +
                   Number(print.maximum);
        case TFingerprintKind::Text:
        case TFingerprintKind::FixedText:
            return text + ", length " + Count(print.sum) + ", min " + Quoted(print.minimum) + ", max " +
                   Quoted(print.maximum);
        case TFingerprintKind::Date:
            return text + ", min " + Date(print.minimum) + ", max " + Date(print.maximum);
        case TFingerprintKind::LongText:
        case TFingerprintKind::Bytes:
            return text + ", length " + Count(print.sum);
        case TFingerprintKind::Other:
            return text;
    }
    return text;
}

std::string CanonicalDateTime(std::string_view text) {
    std::vector<std::string> groups;
    std::vector<char> separators;  // the character before each group
    char before = '\0';
    // Splits the text into runs of digits and remembers the last non-digit seen before each run.
    // For "yyyy-mm-dd-hh.nn.ss.ffffff" that gives seven groups.
    for (size_t i = 0; i < text.size();) {
        if (std::isdigit(static_cast<unsigned char>(text[i]))) {
            size_t end = i;
            while (end < text.size() && std::isdigit(static_cast<unsigned char>(text[end]))) ++end;
            groups.emplace_back(text.substr(i, end - i));
            separators.push_back(before);
            i = end;
        } else {
            before = text[i++];
        }
    }
    // Pads a one-digit group to two, "5" to "05"; longer groups stay as they are.
    const auto two = [](const std::string& g) { return g.size() == 1 ? "0" + g : g; };
    auto timeText = [&](size_t at) {
        std::string time = two(groups[at]) + ":" + two(groups[at + 1]) + ":" + two(groups[at + 2]);
        if (groups.size() > at + 3) {
            std::string fraction = groups[at + 3];
            while (!fraction.empty() && fraction.back() == '0') fraction.pop_back();
            if (!fraction.empty()) time += "." + fraction;
        }
        return time;
    };
    // The text is taken as a date when it has 3 to 7 digit groups and the first has four digits.
    // With three groups only the date is returned. Four or five groups return the text unchanged.
    // Six or seven add the time, and the seventh group is the fraction.
    if (groups.size() >= 3 && groups[0].size() == 4 && groups.size() <= 7) {
        std::string date = groups[0] + "-" + two(groups[1]) + "-" + two(groups[2]);
        if (groups.size() < 6) return groups.size() == 3 ? date : std::string(text);
        const std::string time = timeText(3);
        // A time of exactly midnight with no remaining fraction is dropped, leaving the date
        // alone.
        return time == "00:00:00" ? date : date + " " + time;
    }
    // Otherwise, 3 or 4 groups whose first is at most two digits form a time, unless the second
    // group follows a "-". For example, "9:05:00" becomes "09:05:00". The size check guarantees
    // that separators[1] exists.
    if ((groups.size() == 3 || groups.size() == 4) && groups[0].size() <= 2 && separators[1] != '-') return timeText(0);
    return std::string(text);
}

std::string WithThousands(std::string_view number) {
    if (!ParseInt(number)) return std::string(number);
    std::string digits = Trim(number);
    const bool negative = !digits.empty() && digits[0] == '-';
    if (negative) digits.erase(0, 1);
    // Inserts commas from the right every three digits: "1234567" gets one at 4, then at 1, giving
    // "1,234,567".
    for (int at = static_cast<int>(digits.size()) - 3; at > 0; at -= 3) digits.insert(static_cast<size_t>(at), ",");
    return negative ? "-" + digits : digits;
}

std::string SqliteAffinity(std::string_view declaredType) {
    // The checks run in order and the first match wins. "BIGINT" gives INTEGER, "VARCHAR(10)"
    // gives TEXT, an empty type gives BLOB, and "DECIMAL(10,2)" gives NUMERIC. A type containing
    // both INT and CHAR is INTEGER.
    const std::string type = UpperCase(declaredType);
    if (type.find("INT") != std::string::npos) return "INTEGER";
    if (type.find("CHAR") != std::string::npos || type.find("CLOB") != std::string::npos ||
        type.find("TEXT") != std::string::npos)
        return "TEXT";
    if (type.find("BLOB") != std::string::npos || type.empty()) return "BLOB";
    if (type.find("REAL") != std::string::npos || type.find("FLOA") != std::string::npos ||
        type.find("DOUB") != std::string::npos)
        return "REAL";
    return "NUMERIC";
}

}  // namespace tessaport
