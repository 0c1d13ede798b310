#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "convert/column_fingerprint.h"

namespace tessaport {

class TDBConnection;
class TDBStatement;

// When a session is verified: as its "Verify" option says, never, after
// running it whatever the option says, or instead of running it (nothing is
// written).
enum class TVerifyMode { AsSession, Off, AfterRun, Only };

// One mapped column: its name in the source statement's result and in the
// target table.
struct TVerifyColumn {
    std::string source;
    std::string target;
};

// What a verification of one item compares.
struct TVerifyItem {
    // The name the log and the window show: the target table's.
    std::string name;
    // Set when the item cannot be verified, saying why.
    std::string notVerifiable;
    TDBConnection* source = nullptr;
    // The statement the run reads the rows with.
    std::string sourceSql;
    // The session's row selection: rows skipped and rows loaded (-1: all).
    int64_t skipRows = 0;
    int64_t loadRows = -1;
    TDBConnection* target = nullptr;
    std::string targetSchema;
    std::string targetTable;
    std::vector<TVerifyColumn> columns;
    // The source columns of the table's key (for listing differing rows).
    std::vector<std::string> keyColumns;
    // The run's counts when the item has just been converted; -1 when
    // verifying an earlier run (the target's row count and the lines of the
    // bad-row file stand in for them).
    int64_t rowsWritten = -1;
    int64_t badRows = -1;
    std::string badFile;
};

enum class TVerifyVerdict { Match, Differs, NotVerified };
// "Match", "Differs", "Not verified".
const char* VerdictWord(TVerifyVerdict verdict);

// One column's comparison.
struct TColumnVerdict {
    TVerifyColumn column;
    TFingerprintKind kind = TFingerprintKind::Other;
    TColumnFingerprint source;
    TColumnFingerprint target;
    std::vector<std::string> differences;
    // Why the target cannot hold what the source has, when that explains
    // the difference.
    std::string reason;
};

struct TVerifyResult {
    std::string name;
    TVerifyVerdict verdict = TVerifyVerdict::NotVerified;
    int64_t sourceRows = -1;
    int64_t targetRows = -1;
    int64_t rowsWritten = -1;
    int64_t badRows = 0;
    std::vector<TColumnVerdict> columns;
    // The log lines, the first one the summary.
    std::vector<std::string> lines;
    int DifferingColumns() const;
};

// Compares one converted item with its source: row counts, then per column
// fingerprints that each database computes in SQL, then, where the table has
// a key and something differs, the rows that differ. Reads only.
class TTableVerifier {
public:
    // Differing rows listed at most.
    static constexpr int kMaxListedRows = 20;

    TVerifyResult Verify(const TVerifyItem& item);
    // A flag of the caller's that ends a verification early (not owned).
    void SetStopRequest(const std::atomic<bool>* request) { stop_ = request; }

private:
    void CompareColumns(const TVerifyItem& item, TVerifyResult& result);
    void ListDifferingRows(const TVerifyItem& item, TVerifyResult& result);

    const std::atomic<bool>* stop_ = nullptr;
};

// The SQL that reads the source rows under the row selection, as a derived
// table named T; and the target table, quoted (SQLite).
std::string VerifySourceRows(const TVerifyItem& item);
std::string VerifyTargetTable(const TVerifyItem& item);
// The values of an open statement's current row (none at its end).
std::vector<TSqlValue> FirstRowOf(TDBStatement& statement);
// A name in double quotes, inner quotes doubled (DB2 and SQLite alike).
std::string DoubleQuoted(const std::string& name);

}  // namespace tessaport
