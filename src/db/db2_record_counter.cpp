/*
 * Runs single-row queries on a DB2 connection. One reads the server version, which is cached after
 * the first non-empty answer. The other counts the rows of any query by wrapping it as a derived
 * table. Neither throws on a failed query, and neither queries anything without a connection.
 */
#include "db/db2_record_counter.h"

#include "db/access/db_access.h"

namespace tessaport {

std::string TDB2RecordCounter::GetVersion() {
    // A cached version is returned without a query; a failed or empty probe leaves version_ empty,
    // so the next call queries again.
    if (!version_.empty() || connection_ == nullptr) return version_;
    try {
        auto statement = connection_->CreateStatement();
        statement->SetFetchRows(1);
        // "SYSIBM.SYSVERSIONS catalog table": one row per version the
        // database has run under; the newest is the current one.
        statement->SetSql(
            "select VERSIONNUMBER from sysibm.sysversions order by VERSION_TIMESTAMP desc fetch first 1 rows only");
        statement->Open();
        if (!statement->Eof()) version_ = std::string(statement->Text(0));
    } catch (const std::exception&) {
        version_.clear();
    }
    return version_;
}

bool TDB2RecordCounter::IsVersion6() {
    const std::string version = GetVersion();
    // Only the first character is tested; an empty version never counts as version 6.
    return !version.empty() && version[0] == '6';
}

std::optional<int64_t> TDB2RecordCounter::TryCount(const std::string& sql) {
    if (connection_ == nullptr) return std::nullopt;
    try {
        auto statement = connection_->CreateStatement();
        statement->SetFetchRows(1);
        // For example, "select a from t" becomes "select count(1) from (select a from t)".
        statement->SetSql("select count(1) from (" + sql + ")");
        statement->Open();
        // A result without a row counts as 0; an exception gives nullopt, which Count also turns
        // into 0.
        return statement->Eof() ? 0 : statement->Int64(0);
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

}  // namespace tessaport
