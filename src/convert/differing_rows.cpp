/*
 * Locates the rows of a keyed table that differ between a source and a target connection. Both
 * sides first aggregate a key range in SQL. Only a range whose counts or column fingerprints
 * disagree is split at a median key, recursively. Once a range is small, or the recursion is deep,
 * its rows are read from both sides and merged by key. Every query binds the same optional low and
 * high bounds, and the differences found so far, the limit and the overflow flag are shared state
 * across the whole recursion.
 */
#include "convert/differing_rows.h"

#include <memory>
#include <optional>

#include "convert/table_verifier.h"
#include "db/access/db_access.h"
#include "platform/strings.h"
#include "values/exact_decimal.h"

namespace tessaport {

namespace {

// Recursion cap: a range reached after 64 splits is compared row by row whatever its size, which
// bounds the stack depth however the keys split.
constexpr int kMaxDepth = 64;

// CompareKeys uses this to decide whether keys compare as exact decimals.
bool IsNumber(TFingerprintKind kind) {
    return kind == TFingerprintKind::Integer || kind == TFingerprintKind::Decimal || kind == TFingerprintKind::Float;
}

// Binds the bounds of a range; integers as integers so that both databases
// compare them as numbers.
void BindBounds(TDBStatement& statement, TFingerprintKind kind, const std::string& low, const std::string& high,
                bool hasLow, bool hasHigh) {
    // An integer key that parses binds as a 64-bit integer; any other value, including an integer
    // key that fails to parse, binds as text.
    auto bind = [&](const char* name, const std::string& value) {
        const int index = statement.ParamIndex(name);
        if (kind == TFingerprintKind::Integer) {
            if (const auto number = ParseInt(value)) return statement.SetInt64(index, *number);
        }
        statement.SetText(index, value);
    };
    // Only bounds that are set are bound, matching the placeholders SourceRange and TargetRange
    // add only for set bounds.
    if (hasLow) bind("low", low);
    if (hasHigh) bind("high", high);
}

}  // namespace

// The key column's quoted names are built once; the source name is qualified with "T." like every
// source column these queries use.
TDifferingRowFinder::TDifferingRowFinder(const TVerifyItem& item, std::vector<TFingerprintKind> kinds, size_t key)
    : item_(item), kinds_(std::move(kinds)), key_(key) {
    sourceKey_ = "T." + DoubleQuoted(item_.columns[key_].source);
    targetKey_ = DoubleQuoted(item_.columns[key_].target);
}

// Resets the per-search state so that one finder can be reused, then searches the whole key range
// with both bounds unset.
std::vector<std::string> TDifferingRowFinder::Find(int limit) {
    limit_ = limit;
    found_.clear();
    more_ = false;
    Search({}, {}, 0);
    std::vector<std::string> lines;
    // No difference gives no header line either, so an empty result means the table matched.
    if (found_.empty()) return lines;
    lines.push_back("  Rows that differ, by " + item_.columns[key_].target + ":");
    lines.insert(lines.end(), found_.begin(), found_.end());
    // With a limit of 0 or less, the first Search returns at once and nothing is listed.
    if (more_) lines.push_back("  More rows differ; the first " + std::to_string(limit_) + " are listed.");
    return lines;
}

// Builds the half-open range [low, high): a key equal to high belongs to the next range, so the
// two halves of a split never share a row.
std::string TDifferingRowFinder::SourceRange(const TBound& low, const TBound& high) const {
    std::string where;
    if (low.set) where += " WHERE " + sourceKey_ + " >= :low";
    if (high.set) where += std::string(low.set ? " AND " : " WHERE ") + sourceKey_ + " < :high";
    return VerifySourceRows(item_) + where;
}

std::string TDifferingRowFinder::TargetRange(const TBound& low, const TBound& high) const {
    std::string where;
    if (low.set) where += " where " + targetKey_ + " >= :low";
    if (high.set) where += std::string(low.set ? " and " : " where ") + targetKey_ + " < :high";
    return VerifyTargetTable(item_) + where;
}

// The limit is checked first so that a full result stops further queries, then the stop request,
// then the fingerprints; a range that matches costs one aggregate query per side and is never read
// row by row.
void TDifferingRowFinder::Search(const TBound& low, const TBound& high, int depth) {
    if (static_cast<int>(found_.size()) >= limit_) {
        more_ = true;
        return;
    }
    if (stop_ != nullptr && *stop_) return;
    int64_t sourceRows = 0;
    int64_t targetRows = 0;
    if (!RangeDiffers(low, high, sourceRows, targetRows)) return;
    // Both sides must be at or below kLeafRows: a range with 50 source rows and 70 target rows is
    // still split.
    if ((sourceRows <= kLeafRows && targetRows <= kLeafRows) || depth >= kMaxDepth) {
        CompareRows(low, high);
        return;
    }
    TBound middle{true, Median(low, high, sourceRows, targetRows)};
    // A median at the range's start cannot split it further.
    if (low.set && CompareKeys(middle.value, low.value) <= 0) {
        CompareRows(low, high);
        return;
    }
    // The middle key is the upper bound of the left half and the lower bound of the right half, so
    // with half-open ranges each row is searched exactly once.
    Search(low, middle, depth + 1);
    Search(middle, high, depth + 1);
}

// Each side runs one aggregate query: COUNT(*) first, then each column's aggregates in column
// order, read back by position. A side that returns no row counts as no difference.
bool TDifferingRowFinder::RangeDiffers(const TBound& low, const TBound& high, int64_t& sourceRows,
                                       int64_t& targetRows) {
    std::string sourceSql = "SELECT COUNT(*)";
    std::string targetSql = "select count(*)";
    for (size_t i = 0; i < kinds_.size(); ++i) {
        sourceSql += ", " + SourceAggregates(kinds_[i], "T." + DoubleQuoted(item_.columns[i].source));
        targetSql += ", " + TargetAggregates(kinds_[i], DoubleQuoted(item_.columns[i].target));
    }
    auto fetch = [&](TDBConnection& connection, const std::string& sql) {
        std::unique_ptr<TDBStatement> statement = connection.CreateStatement();
        statement->SetSql(sql);
        BindBounds(*statement, kinds_[key_], low.value, high.value, low.set, high.set);
        statement->Open();
        return FirstRowOf(*statement);
    };
    const std::vector<TSqlValue> source = fetch(*item_.source, sourceSql + " FROM " + SourceRange(low, high));
    const std::vector<TSqlValue> target = fetch(*item_.target, targetSql + " from " + TargetRange(low, high));
    if (source.empty() || target.empty()) return false;
    // A NULL count or non-numeric text reads as 0.
    sourceRows = StrToIntDef(source[0].value_or("0"), 0);
    targetRows = StrToIntDef(target[0].value_or("0"), 0);
    // Differing counts decide at once; only equal counts need the per-column fingerprints.
    if (sourceRows != targetRows) return true;
    // Positions in the result rows start at 1, just after COUNT(*).
    size_t sourceAt = 1;
    size_t targetAt = 1;
    for (TFingerprintKind kind : kinds_) {
        const TColumnFingerprint sourcePrint = SourceFingerprint(kind, source, sourceAt);
        if (!FingerprintDifferences(kind, sourcePrint, TargetFingerprint(kind, target, targetAt)).empty()) return true;
    }
    return false;
}

std::string TDifferingRowFinder::Median(const TBound& low, const TBound& high, int64_t sourceRows,
                                        int64_t targetRows) {
    // The side with more rows in the range splits it nearer its middle.
    const bool fromSource = sourceRows >= targetRows;
    // Takes one row past half: for 70 rows the position is 36; the source side picks ROW_NUMBER
    // 36, and the target side uses OFFSET 35, which is the same 36th key.
    const int64_t position = (fromSource ? sourceRows : targetRows) / 2 + 1;
    const std::string sql =
        fromSource ? "SELECT X.TESSAPORT_KEY FROM (SELECT " + sourceKey_ +
                         " AS TESSAPORT_KEY, ROW_NUMBER() OVER (ORDER BY " + sourceKey_ +
                         ") AS TESSAPORT_ROW FROM " + SourceRange(low, high) + ") X WHERE X.TESSAPORT_ROW = " +
                         std::to_string(position)
                   : "select " + targetKey_ + " from " + TargetRange(low, high) + " order by " + targetKey_ +
                         " limit 1 offset " + std::to_string(position - 1);
    std::unique_ptr<TDBStatement> statement = (fromSource ? item_.source : item_.target)->CreateStatement();
    statement->SetSql(sql);
    BindBounds(*statement, kinds_[key_], low.value, high.value, low.set, high.set);
    statement->Open();
    // An empty side yields an empty key.
    return statement->Eof() ? std::string() : std::string(statement->Text(0));
}

int TDifferingRowFinder::CompareKeys(const std::string& a, const std::string& b) const {
    // Numeric keys compare as exact decimals, so "10" sorts after "9". If either key fails to
    // parse, the comparison falls through to bytewise text.
    if (IsNumber(kinds_[key_])) {
        const auto x = TExactDecimal::Parse(a);
        const auto y = TExactDecimal::Parse(b);
        if (x && y) return x->Compare(*y);
    }
    // Dates compare by their canonical text, so different spellings of one moment are equal.
    if (kinds_[key_] == TFingerprintKind::Date) return CanonicalDateTime(a).compare(CanonicalDateTime(b));
    return a.compare(b);
}

std::string TDifferingRowFinder::Describe(const TRow& row, size_t column) const {
    // NULL shows as the word NULL, text kinds in double quotes so an empty string reads as "", and
    // other kinds bare.
    if (row.nulls[column]) return "NULL";
    const std::string& value = row.values[column];
    const TFingerprintKind kind = kinds_[column];
    const bool text = kind == TFingerprintKind::Text || kind == TFingerprintKind::FixedText ||
                      kind == TFingerprintKind::LongText;
    return text ? "\"" + value + "\"" : value;
}

// Reads every column of the range from both sides, sorted by key, and walks the two lists as a
// merge.
void TDifferingRowFinder::CompareRows(const TBound& low, const TBound& high) {
    std::string sourceColumns;
    std::string targetColumns;
    for (size_t i = 0; i < item_.columns.size(); ++i) {
        sourceColumns += std::string(i ? ", " : "") + "T." + DoubleQuoted(item_.columns[i].source);
        targetColumns += std::string(i ? ", " : "") + DoubleQuoted(item_.columns[i].target);
    }
    auto read = [&](TDBConnection& connection, const std::string& sql) {
        std::unique_ptr<TDBStatement> statement = connection.CreateStatement();
        statement->SetSql(sql);
        BindBounds(*statement, kinds_[key_], low.value, high.value, low.set, high.set);
        statement->Open();
        std::vector<TRow> rows;
        for (; !statement->Eof(); statement->Next()) {
            TRow row;
            for (int i = 0; i < statement->FieldCount(); ++i) {
                row.nulls.push_back(statement->IsNull(i));
                // A NULL stores an empty value, and the nulls flag keeps it apart from a real
                // empty string.
                row.values.emplace_back(statement->IsNull(i) ? std::string_view() : statement->Bytes(i));
            }
            rows.push_back(std::move(row));
        }
        return rows;
    };
    const std::vector<TRow> source = read(*item_.source, "SELECT " + sourceColumns + " FROM " +
                                                             SourceRange(low, high) + " ORDER BY " + sourceKey_);
    const std::vector<TRow> target = read(*item_.target, "select " + targetColumns + " from " +
                                                             TargetRange(low, high) + " order by " + targetKey_);
    const std::string keyName = item_.columns[key_].target;
    size_t s = 0;
    size_t t = 0;
    // Once found_ holds limit_ lines, further differences only set more_ and are dropped.
    auto note = [&](std::string line) {
        if (static_cast<int>(found_.size()) >= limit_) {
            more_ = true;
            return;
        }
        found_.push_back(std::move(line));
    };
    // The merge assumes each database's ORDER BY sorts keys the same way CompareKeys does.
    while (s < source.size() || t < target.size()) {
        // An exhausted side counts as larger, so the rest of the other side is reported as present
        // only there. For example, source keys 1,2,3 against target keys 1,3 report key 2 as only
        // in the source.
        const int order = s == source.size()   ? 1
                          : t == target.size() ? -1
                                               : CompareKeys(source[s].values[key_], target[t].values[key_]);
        if (order < 0) {
            note("  " + keyName + " " + source[s].values[key_] + ": only in the source");
            ++s;
            continue;
        }
        if (order > 0) {
            note("  " + keyName + " " + target[t].values[key_] + ": only in the target");
            ++t;
            continue;
        }
        std::vector<std::string> changes;
        for (size_t i = 0; i < item_.columns.size(); ++i) {
            // Where either value is NULL, the column matches only if both are NULL; otherwise
            // SameValue compares the values by the column's kind.
            const bool same = source[s].nulls[i] || target[t].nulls[i]
                                  ? source[s].nulls[i] == target[t].nulls[i]
                                  : SameValue(kinds_[i], source[s].values[i], target[t].values[i]);
            if (!same)
                changes.push_back(item_.columns[i].target + " " + Describe(source[s], i) + " in the source, " +
                                  Describe(target[t], i) + " in the target");
        }
        if (!changes.empty()) note("  " + keyName + " " + source[s].values[key_] + ": " + Join(changes, "; "));
        // Equal keys consume one row from each side, whether or not the values differed.
        ++s;
        ++t;
    }
}

}  // namespace tessaport
