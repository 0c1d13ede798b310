#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "db/field_type.h"

namespace tessaport {

// What a verification compares of one column, by the kind of the source
// column.
enum class TFingerprintKind {
    Integer,  // count, sum, minimum, maximum
    Decimal,  // the same, sums compared digit by digit
    Float,    // the same, sums compared to 12 significant digits
    Text,     // count, total length in characters, minimum, maximum
    FixedText,// the same without the blanks that pad a fixed-width value
    LongText, // count, total length (DB2 cannot order large objects)
    Date,     // count, minimum, maximum in the canonical form
    Bytes,    // count, total length in bytes
    Other,    // count only
};

TFingerprintKind FingerprintKindOf(TFieldType kind);

// One value a database computed; nullopt for NULL.
using TSqlValue = std::optional<std::string>;

// The aggregates of one column, as texts the databases computed.
struct TColumnFingerprint {
    TSqlValue nonNull;
    TSqlValue sum;  // numbers: sum; texts and bytes: total length
    TSqlValue minimum;
    TSqlValue maximum;
};

// The select-list aggregates of a column (comma-separated), for the source
// (DB2 SQL) or the target (SQLite SQL); column is the quoted reference. The
// target's take fewer result columns: several aggregates run as one.
std::string SourceAggregates(TFingerprintKind kind, const std::string& column);
std::string TargetAggregates(TFingerprintKind kind, const std::string& column);
// Reads one column's fingerprint from a row of the source's or the target's
// aggregates, starting at values[at], and moves at past it.
TColumnFingerprint SourceFingerprint(TFingerprintKind kind, const std::vector<TSqlValue>& values, size_t& at);
TColumnFingerprint TargetFingerprint(TFingerprintKind kind, const std::vector<TSqlValue>& values, size_t& at);

// The names of the parts that differ ("non-NULL count", "sum", ...);
// empty when the fingerprints match.
std::vector<std::string> FingerprintDifferences(TFingerprintKind kind, const TColumnFingerprint& source,
                                                const TColumnFingerprint& target);
// "non-NULL 2,500, sum 12.5, min 1, max 3" (what the kind compares).
std::string DescribeFingerprint(TFingerprintKind kind, const TColumnFingerprint& print);

// Whether two single values are the same for the kind (numbers by value,
// dates in the canonical form, others exactly).
bool SameValue(TFingerprintKind kind, std::string_view source, std::string_view target);

// "yyyy-mm-dd", "hh:nn:ss", "yyyy-mm-dd hh:nn:ss[.f]" from any of the usual
// spellings (DB2's "yyyy-mm-dd-hh.nn.ss.ffffff", ISO with "T"); a midnight
// time of a time stamp is left out, as are trailing fraction zeros. Texts
// that are no date come back as they are.
std::string CanonicalDateTime(std::string_view text);

// 2500 -> "2,500"; texts that are no integer come back as they are.
std::string WithThousands(std::string_view number);

// The affinity SQLite gives a declared column type: "INTEGER", "TEXT",
// "BLOB", "REAL" or "NUMERIC".
std::string SqliteAffinity(std::string_view declaredType);

}  // namespace tessaport
