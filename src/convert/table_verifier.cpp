/*
 * Checks a converted table against its source without reading rows one by one. Verify first takes
 * the bad-row count, from the item or from the bad-row file. CompareColumns then runs one
 * aggregate query on each side, the source on its own thread and the SQLite target on this one,
 * yielding a row count and per-column fingerprints. Verify judges row counts and fingerprints into
 * Match or Differs and writes readable lines, adding type reasons and, when a key column is given,
 * a list of differing rows. Any exception turns the result into NotVerified, with the error as its
 * first line.
 */
#include "convert/table_verifier.h"

#include <algorithm>
#include <fstream>
#include <future>
#include <memory>
#include <optional>

#include "convert/differing_rows.h"
#include "db/access/db_access.h"
#include "platform/error.h"
#include "platform/strings.h"

namespace tessaport {

namespace {

// The first row of a query as texts.
std::vector<TSqlValue> FirstRow(TDBConnection& connection, const std::string& sql) {
    std::unique_ptr<TDBStatement> statement = connection.CreateStatement();
    statement->SetSql(sql);
    statement->Open();
    return FirstRowOf(*statement);
}

// Makes a SQL string literal by doubling embedded quotes, e.g. O'Neil becomes 'O''Neil'.
std::string SingleQuoted(const std::string& text) { return "'" + ReplaceAll(text, "'", "''") + "'"; }

// Rows of a bad-row file: one line each (line breaks inside values were
// replaced when it was written).
int64_t CountFileLines(const std::string& path) {
    if (path.empty()) return 0;
    std::ifstream file(path, std::ios::binary);
    // A bad-row file that is absent or cannot be opened counts as zero rows.
    if (!file) return 0;
    int64_t lines = 0;
    // pending marks a last line with no trailing newline. '\r' is skipped, so CRLF counts once:
    // "a\r\nb" counts 1 line plus the pending "b", giving 2.
    bool pending = false;
    for (char c; file.get(c);) {
        if (c == '\n') {
            ++lines;
            pending = false;
        } else if (c != '\r') {
            pending = true;
        }
    }
    return lines + (pending ? 1 : 0);
}

std::string SourceTypeText(const TDBFieldDef& field, TFingerprintKind kind) {
    if (kind == TFingerprintKind::Decimal)
        return "DECIMAL(" + std::to_string(field.precision) + "," + std::to_string(field.scale) + ")";
    if (kind == TFingerprintKind::Integer) return field.precision > 10 ? "BIGINT" : "INTEGER";
    return std::string(FieldTypeName(field.kind));
}

// Why a target column of this declared type cannot hold what the source
// column holds; empty when nothing about the types explains a difference.
std::string TypeReason(const TDBFieldDef& field, TFingerprintKind kind, const std::string& targetColumn,
                       const std::string& declaredType) {
    const std::string affinity = SqliteAffinity(declaredType);
    const std::string target = "the target column " + targetColumn + " (" +
                               (declaredType.empty() ? std::string("no type") : declaredType) + ")";
    const bool number = kind == TFingerprintKind::Integer || kind == TFingerprintKind::Decimal;
    // The first matching case wins. For example, DECIMAL(18,2) into a column with REAL affinity is
    // explained by the digit limit.
    if (number && field.precision > 15 && (affinity == "REAL" || affinity == "NUMERIC"))
        return target + " cannot hold the digits of " + SourceTypeText(field, kind) +
               ": it keeps a floating-point number of about 15 significant digits";
    if (kind == TFingerprintKind::Decimal && field.scale > 0 && affinity == "INTEGER")
        return target + " cannot hold the digits of " + SourceTypeText(field, kind) +
               ": a fraction in a column of INTEGER affinity may be rounded";
    if ((kind == TFingerprintKind::Text || kind == TFingerprintKind::FixedText || kind == TFingerprintKind::LongText) &&
        affinity != "TEXT" &&
        affinity != "BLOB")
        return target + " has " + affinity + " affinity: texts that look like numbers are stored as numbers";
    return {};
}

}  // namespace

const char* VerdictWord(TVerifyVerdict verdict) {
    switch (verdict) {
        case TVerifyVerdict::Match: return "Match";
        case TVerifyVerdict::Differs: return "Differs";
        case TVerifyVerdict::NotVerified: break;
    }
    // NotVerified, and any value outside the listed cases, reads as "Not verified".
    return "Not verified";
}

std::vector<TSqlValue> FirstRowOf(TDBStatement& statement) {
    std::vector<TSqlValue> values;
    // A query with no rows gives an empty vector, which CompareColumns treats as "no counts came
    // back".
    if (statement.Eof()) return values;
    for (int i = 0; i < statement.FieldCount(); ++i)
        values.push_back(statement.IsNull(i) ? TSqlValue() : TSqlValue(std::string(statement.Text(i))));
    return values;
}

std::string DoubleQuoted(const std::string& name) { return "\"" + ReplaceAll(name, "\"", "\"\"") + "\""; }

std::string VerifySourceRows(const TVerifyItem& item) {
    // With no skip and no limit (loadRows below zero), the statement itself is the row set,
    // aliased T.
    if (item.skipRows <= 0 && item.loadRows < 0) return "(" + item.sourceSql + ") T";
    // A negative skip counts as zero. For example, skipRows 100 and loadRows 50 give TESSAPORT_ROW
    // > 100 AND TESSAPORT_ROW <= 150, which is rows 101 to 150.
    std::string range = "T1.TESSAPORT_ROW > " + std::to_string(std::max<int64_t>(item.skipRows, 0));
    if (item.loadRows >= 0)
        range += " AND T1.TESSAPORT_ROW <= " + std::to_string(std::max<int64_t>(item.skipRows, 0) + item.loadRows);
    // The rows the run read: the same statement, numbered in the order it
    // delivers them.
    return "(SELECT * FROM (SELECT T0.*, ROW_NUMBER() OVER () AS TESSAPORT_ROW FROM (" + item.sourceSql +
           ") T0) T1 WHERE " + range + ") T";
}

std::string VerifyTargetTable(const TVerifyItem& item) {
    const std::string schema = Trim(item.targetSchema);
    // A schema that is blank after trimming leaves the table name unqualified.
    return (schema.empty() ? std::string() : DoubleQuoted(schema) + ".") + DoubleQuoted(item.targetTable);
}

int TVerifyResult::DifferingColumns() const {
    return static_cast<int>(std::count_if(columns.begin(), columns.end(),
                                          [](const TColumnVerdict& c) { return !c.differences.empty(); }));
}

TVerifyResult TTableVerifier::Verify(const TVerifyItem& item) {
    TVerifyResult result;
    result.name = item.name;
    // An item already marked unverifiable returns with its reason and touches neither connection.
    if (!item.notVerifiable.empty()) {
        result.lines.push_back("Not verified " + item.name + ": " + item.notVerifiable);
        return result;
    }
    try {
        if (item.source == nullptr || item.target == nullptr) throw TError("no connection to read from");
        // A caller-supplied count of zero or more wins over counting the file. This must be set
        // before CompareColumns, which skips column comparison when there are bad rows.
        result.badRows = item.badRows >= 0 ? item.badRows : CountFileLines(item.badFile);
        CompareColumns(item, result);
        // When the run's written count is unknown, the target's own count stands in for it, so the
        // second row check below always holds.
        result.rowsWritten = item.rowsWritten >= 0 ? item.rowsWritten : result.targetRows;
        // For example, 1,000 source rows, 990 written and 10 bad pass the first test; the target
        // must then hold exactly 990.
        const bool rowsMatch =
            result.sourceRows == result.rowsWritten + result.badRows && result.targetRows == result.rowsWritten;
        const int differing = result.DifferingColumns();
        const std::string columnCount = std::to_string(item.columns.size()) +
                                        (item.columns.size() == 1 ? " column" : " columns");
        if (rowsMatch && differing == 0) {
            result.verdict = TVerifyVerdict::Match;
            std::string line = "Verified " + item.name + ": " + WithThousands(std::to_string(result.sourceRows)) +
                               (result.sourceRows == 1 ? " row" : " rows");
            // With rows in the bad-row file, the two sides hold different row sets, so only the
            // counts were judged.
            if (result.badRows > 0)
                line += " (" + WithThousands(std::to_string(result.badRows)) +
                        " in the bad-row file), columns not compared while rows are in the bad-row file";
            else
                line += ", " + columnCount + " match";
            result.lines.insert(result.lines.begin(), line);
            return result;
        }
        result.verdict = TVerifyVerdict::Differs;
        std::vector<std::string> parts;
        if (result.sourceRows != result.rowsWritten + result.badRows)
            parts.push_back(WithThousands(std::to_string(result.sourceRows)) + " rows in the source, " +
                            WithThousands(std::to_string(result.rowsWritten)) +
                            (item.rowsWritten >= 0 ? " written and " : " in the target and ") +
                            WithThousands(std::to_string(result.badRows)) + " in the bad-row file");
        if (result.targetRows != result.rowsWritten)
            parts.push_back("the target table holds " + WithThousands(std::to_string(result.targetRows)) +
                            " rows, the run wrote " + WithThousands(std::to_string(result.rowsWritten)));
        // If the counts agree, the difference lies in the columns alone.
        if (parts.empty()) parts.push_back(WithThousands(std::to_string(result.sourceRows)) + " rows match");
        // The column tally appears only when columns were actually compared, which means no bad
        // rows.
        if (result.badRows == 0) parts.push_back(std::to_string(differing) + " of " + columnCount + " differ");
        result.lines.insert(result.lines.begin(), "Verify " + item.name + " found differences: " + Join(parts, "; "));
        for (const TColumnVerdict& column : result.columns) {
            if (column.differences.empty()) continue;
            std::string line = "  Column " + column.column.target + " differs in " + Join(column.differences, ", ") +
                               ": source " + DescribeFingerprint(column.kind, column.source) + "; target " +
                               DescribeFingerprint(column.kind, column.target);
            if (!column.reason.empty()) line += "; " + column.reason;
            result.lines.push_back(line);
        }
        // Listing rows needs a key column to pair source and target rows.
        if (!item.keyColumns.empty()) ListDifferingRows(item, result);
    } catch (const std::exception& error) {
        // Lines added before the failure stay after the error line.
        result.verdict = TVerifyVerdict::NotVerified;
        result.lines.insert(result.lines.begin(), "Not verified " + item.name + ": " + error.what());
    }
    return result;
}

void TTableVerifier::CompareColumns(const TVerifyItem& item, TVerifyResult& result) {
    const std::string sourceRows = VerifySourceRows(item);
    const std::string targetTable = VerifyTargetTable(item);
    // The kinds of the source columns, from the statement's description.
    std::unique_ptr<TDBStatement> shape = item.source->CreateStatement();
    // WHERE 1 = 0 returns no rows but still describes every column of the same row set.
    shape->SetSql("SELECT * FROM " + sourceRows + " WHERE 1 = 0");
    shape->Open();
    std::vector<TDBFieldDef> fields;
    for (const TVerifyColumn& column : item.columns) {
        const int index = shape->FindField(column.source);
        // A missing source column aborts the whole verification, which becomes NotVerified.
        if (index < 0) throw TError("the source has no column " + column.source);
        fields.push_back(shape->FieldDef(index));
    }
    shape->Close();
    // The declared types of the target columns.
    std::unique_ptr<TDBStatement> info = item.target->CreateStatement();
    const std::string schema = Trim(item.targetSchema);
    info->SetSql("select name, type from pragma_table_info(" + SingleQuoted(item.targetTable) +
                 (schema.empty() ? std::string() : ", " + SingleQuoted(schema)) + ")");
    info->Open();
    std::vector<std::pair<std::string, std::string>> declared;
    for (; !info->Eof(); info->Next()) declared.emplace_back(info->Text(0), info->Text(1));
    info->Close();
    if (declared.empty()) throw TError("the target table " + targetTable + " does not exist");

    std::string sourceSql = "SELECT COUNT(*)";
    std::string targetSql = "select count(*)";
    // Each column appends its aggregates to both queries in the same order, and columns[i] lines
    // up with fields[i].
    for (size_t i = 0; i < item.columns.size(); ++i) {
        TColumnVerdict verdict;
        verdict.column = item.columns[i];
        verdict.kind = FingerprintKindOf(fields[i].kind);
        sourceSql += ", " + SourceAggregates(verdict.kind, "T." + DoubleQuoted(verdict.column.source));
        targetSql += ", " + TargetAggregates(verdict.kind, DoubleQuoted(verdict.column.target));
        result.columns.push_back(verdict);
    }
    sourceSql += " FROM " + sourceRows;
    targetSql += " from " + targetTable;
    // Each database scans its side at the same time: the source's statement
    // runs on a thread of its own (the connection has no other user
    // meanwhile); the target's SQLite connection stays on this thread.
    std::future<std::vector<TSqlValue>> sourceRow =
        std::async(std::launch::async, [&] { return FirstRow(*item.source, sourceSql); });
    std::vector<TSqlValue> target;
    try {
        target = FirstRow(*item.target, targetSql);
    } catch (const std::exception&) {
        // Waiting before rethrowing lets the source query finish while the locals its lambda
        // refers to still exist.
        sourceRow.wait();
        throw;
    }
    // get rethrows any exception raised by the source query.
    const std::vector<TSqlValue> source = sourceRow.get();
    // The count is the first value on each side; a missing row or a null count means the query
    // gave nothing usable.
    if (source.empty() || target.empty() || !source[0] || !target[0]) throw TError("no counts came back");
    // A count that cannot be parsed becomes -1, which then fails the row checks in Verify.
    result.sourceRows = StrToIntDef(*source[0], -1);
    result.targetRows = StrToIntDef(*target[0], -1);
    // The fingerprint readers advance these positions past each column's aggregates, starting just
    // after the count.
    size_t sourceAt = 1;
    size_t targetAt = 1;
    for (size_t i = 0; i < result.columns.size(); ++i) {
        TColumnVerdict& verdict = result.columns[i];
        verdict.source = SourceFingerprint(verdict.kind, source, sourceAt);
        verdict.target = TargetFingerprint(verdict.kind, target, targetAt);
        // Fingerprints are still recorded, but they are not compared when bad rows make the row
        // sets differ.
        if (result.badRows > 0) continue;
        verdict.differences = FingerprintDifferences(verdict.kind, verdict.source, verdict.target);
        if (verdict.differences.empty()) continue;
        // A type reason is looked up only when the target column appears among the declared
        // columns, matched case-insensitively.
        const auto found = std::find_if(declared.begin(), declared.end(),
                                        [&](const auto& entry) { return SameText(entry.first, verdict.column.target); });
        if (found != declared.end())
            verdict.reason = TypeReason(fields[i], verdict.kind, verdict.column.target, found->second);
    }
}

void TTableVerifier::ListDifferingRows(const TVerifyItem& item, TVerifyResult& result) {
    // key ends as the last column whose source name matches the first key column; columns.size()
    // means no column matched.
    size_t key = item.columns.size();
    for (size_t i = 0; i < item.columns.size(); ++i)
        if (SameText(item.columns[i].source, item.keyColumns.front())) key = i;
    // No row list is made when the key is not among the compared columns, or when the verdicts do
    // not line up with the columns.
    if (key == item.columns.size() || result.columns.size() != item.columns.size()) return;
    std::vector<TFingerprintKind> kinds;
    for (const TColumnVerdict& column : result.columns) kinds.push_back(column.kind);
    TDifferingRowFinder finder(item, std::move(kinds), key);
    // The finder shares the verifier's stop request, so stopping also ends the row search.
    finder.SetStopRequest(stop_);
    try {
        for (std::string& line : finder.Find(kMaxListedRows)) result.lines.push_back(std::move(line));
    } catch (const std::exception& error) {
        // A failure while listing rows keeps the verdict and only adds this line.
        result.lines.push_back(std::string("  The differing rows could not be listed: ") + error.what());
    }
}

}  // namespace tessaport
