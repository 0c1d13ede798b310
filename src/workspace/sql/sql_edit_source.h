#pragma once

#include <string>
#include <vector>

namespace tessaport {

class TDBDictionary;

// The first sentence of every reason a result cannot be edited.
inline constexpr const char* kEditNeedsOneKeyedTable = "Editing needs a result from one table with a primary key.";

// Where the rows of a query result are written back: one table, and the
// result columns that find a row in it again.
struct TSqlEditSource {
    // Empty when the result can be edited; otherwise why it cannot.
    std::string refusal;
    std::string schema;
    std::string table;
    // The statement to run: the query, with the key columns it does not
    // select added after its own columns.
    std::string sql;
    // Per result column, the added key columns last: the table's column.
    std::vector<std::string> columns;
    // The result columns that identify a row.
    std::vector<int> keyColumns;
    // How many added key columns end the result; they are not shown.
    int hiddenColumns = 0;
    // SQLite's rowid identifies the rows (the table has no key of its own).
    bool rowid = false;

    bool Editable() const { return refusal.empty(); }
};

// Decides whether the result of a query can be edited: a plain SELECT of
// columns of one table (no join, grouping, set operation, DISTINCT or
// computed column) whose primary key, single-column unique index or, in
// SQLite, rowid identifies its rows. Asks the dictionary about the table;
// never fails, a failure is a refusal.
TSqlEditSource FindEditSource(const std::string& sql, TDBDictionary& dictionary);

}  // namespace tessaport
