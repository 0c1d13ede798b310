#pragma once

#include <optional>
#include <string>
#include <vector>

#include "db/field_type.h"
#include "workspace/sql/sql_edit_source.h"

namespace tessaport {

class TDBConnection;
class TDBHelper;
class TDBStatement;

// Writes the edits of a result's rows back to its table with parameterised
// statements, names quoted by the dialect, and reads each written row back
// as the table now holds it. A row is every column of the result, the added
// key columns included; nullopt is NULL. Every failure carries the
// database's message.
class TSqlRowWriter {
public:
    using TRow = std::vector<std::optional<std::string>>;

    TSqlRowWriter(TDBConnection& connection, const TDBHelper& helper, TSqlEditSource source,
                  std::vector<TFieldType> kinds);

    // The changed columns of the row found by before's key.
    TRow Update(const TRow& before, const TRow& after);
    // The columns that hold a value; a key left empty is the one the
    // database gives (SQLite's rowid or integer key).
    TRow Insert(const TRow& values);
    void Delete(const TRow& row);

    const TSqlEditSource& Source() const { return source_; }

private:
    std::string Table() const;
    // "key = :kN and ..." for the row's key values; binds them later.
    std::string KeyCondition() const;
    void BindKey(TDBStatement& statement, const TRow& row) const;
    void Bind(TDBStatement& statement, const std::string& name, const std::optional<std::string>& value,
              TFieldType kind) const;
    // Fails when the statement found no row: someone else changed its key.
    static void ExpectOneRow(const TDBStatement& statement);
    // The row found by keyRow's key; written when none is found.
    TRow ReadBack(const TRow& keyRow, const TRow& written) const;

    TDBConnection& connection_;
    const TDBHelper& helper_;
    TSqlEditSource source_;
    std::vector<TFieldType> kinds_;
};

}  // namespace tessaport
