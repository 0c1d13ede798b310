/*
 * Turns edits of result rows into update, insert and delete statements on the source table, with
 * column names quoted by the dialect and values bound as named parameters. It then reads each
 * written row back by its key so the grid shows what the table now holds. KeyCondition and BindKey
 * work as a pair: the condition names :k0, :k1 and so on in the order of source_.keyColumns, and
 * BindKey binds values in that same order, so the two must change together. Update and Insert
 * never touch the hidden trailing columns. Update and Delete throw when no row matched the key.
 */
#include "workspace/sql/sql_row_writer.h"

#include <set>

#include "db/access/db_access.h"
#include "db/db_helper.h"
#include "platform/error.h"
#include "platform/strings.h"

namespace tessaport {

namespace {

// Kinds whose text is bound as a 64-bit integer when it parses; any other text is bound as text.
bool IsInteger(TFieldType kind) {
    return kind == TFieldType::ftSmallint || kind == TFieldType::ftInteger || kind == TFieldType::ftWord ||
           kind == TFieldType::ftAutoInc || kind == TFieldType::ftLargeint;
}

// Fixed bytes and the kinds IsBinaryBlob accepts are bound whole as a blob and are never parsed.
bool IsBytes(TFieldType kind) {
    return kind == TFieldType::ftBytes || IsBinaryBlob(kind);
}

}  // namespace

TSqlRowWriter::TSqlRowWriter(TDBConnection& connection, const TDBHelper& helper, TSqlEditSource source,
                             std::vector<TFieldType> kinds)
    : connection_(connection), helper_(helper), source_(std::move(source)), kinds_(std::move(kinds)) {
    // Missing kinds default to string and surplus kinds are dropped, so kinds_[c] exists for every
    // column index.
    kinds_.resize(source_.columns.size(), TFieldType::ftString);
}

std::string TSqlRowWriter::Table() const {
    return helper_.QualifiedName(source_.schema, source_.table);
}

// With keys at columns named id and code this gives id = :k0 and code = :k1, each name quoted by
// the dialect. A rowid key is written unquoted.
std::string TSqlRowWriter::KeyCondition() const {
    std::string condition;
    for (size_t i = 0; i < source_.keyColumns.size(); ++i) {
        const std::string& column = source_.columns[static_cast<size_t>(source_.keyColumns[i])];
        condition += (i > 0 ? " and " : "") + (source_.rowid ? column : helper_.QuoteName(column)) + " = :k" +
                     std::to_string(i);
    }
    return condition;
}

// A NULL still carries the column's kind. An integer column whose text does not parse, such as
// "12a", falls through to SetText.
void TSqlRowWriter::Bind(TDBStatement& statement, const std::string& name, const std::optional<std::string>& value,
                         TFieldType kind) const {
    const int index = statement.ParamIndex(name);
    if (!value) {
        statement.SetNull(index, kind);
    } else if (IsBytes(kind)) {
        statement.SetBlob(index, *value, kind);
    } else if (const std::optional<int64_t> number = IsInteger(kind) ? ParseInt(*value) : std::nullopt) {
        statement.SetInt64(index, *number);
    } else {
        statement.SetText(index, *value, kind);
    }
}

// Key k takes its value from row at that key's column. A rowid key is always bound as a large
// integer, whatever its column's kind. row.at throws when the row is shorter than the key column.
void TSqlRowWriter::BindKey(TDBStatement& statement, const TRow& row) const {
    for (size_t i = 0; i < source_.keyColumns.size(); ++i) {
        const auto column = static_cast<size_t>(source_.keyColumns[i]);
        Bind(statement, "k" + std::to_string(i), row.at(column), source_.rowid ? TFieldType::ftLargeint : kinds_[column]);
    }
}

void TSqlRowWriter::ExpectOneRow(const TDBStatement& statement) {
    if (statement.RowsAffected() == 0)
        throw TError("The row is no longer in the table as it was read; refresh the result to see it as it is now.");
}

TSqlRowWriter::TRow TSqlRowWriter::ReadBack(const TRow& keyRow, const TRow& written) const {
    std::string list;
    for (size_t c = 0; c < source_.columns.size(); ++c) {
        // When the source has a rowid, it is the last column and is written unquoted; every other
        // column is quoted.
        const bool rowid = source_.rowid && c + 1 == source_.columns.size();
        list += (c > 0 ? ", " : "") + (rowid ? source_.columns[c] : helper_.QuoteName(source_.columns[c]));
    }
    std::unique_ptr<TDBStatement> statement = connection_.CreateStatement();
    statement->SetSql("select " + list + " from " + Table() + " where " + KeyCondition());
    BindKey(*statement, keyRow);
    statement->Execute();
    // When no row is found by the key, the written values come back unchanged instead of failing.
    if (statement->Eof()) return written;
    TRow row(source_.columns.size());
    // Values come back as text. Columns beyond what the select returned stay NULL.
    for (int c = 0; c < statement->FieldCount() && c < static_cast<int>(row.size()); ++c)
        if (!statement->IsNull(c)) row[static_cast<size_t>(c)].emplace(statement->Text(c));
    return row;
}

TSqlRowWriter::TRow TSqlRowWriter::Update(const TRow& before, const TRow& after) {
    // Hidden key columns at the end are never assigned. For example, with 5 columns of which 2 are
    // hidden, only columns 0 to 2 can appear in the set list.
    const size_t shown = source_.columns.size() - static_cast<size_t>(source_.hiddenColumns);
    std::string assignments;
    std::vector<size_t> changed;
    std::set<std::string> assigned;
    for (size_t c = 0; c < shown; ++c) {
        // A column that is equal before and after is left out. A name that appears twice in the
        // result is assigned only once, from its first position.
        if (before.at(c) == after.at(c) || !assigned.insert(source_.columns[c]).second) continue;
        // Parameters are numbered by their position in changed, not by column: changing columns 1
        // and 3 binds :v0 to column 1 and :v1 to column 3.
        assignments += (changed.empty() ? "" : ", ") + helper_.QuoteName(source_.columns[c]) + " = :v" +
                       std::to_string(changed.size());
        changed.push_back(c);
    }
    // Nothing changed, so no statement runs and the row comes back as it was read.
    if (changed.empty()) return before;
    std::unique_ptr<TDBStatement> statement = connection_.CreateStatement();
    statement->SetSql("update " + Table() + " set " + assignments + " where " + KeyCondition());
    for (size_t i = 0; i < changed.size(); ++i)
        Bind(*statement, "v" + std::to_string(i), after[changed[i]], kinds_[changed[i]]);
    // The key is bound from before, the values the table held, so the row is found even while a
    // key column is being changed.
    BindKey(*statement, before);
    statement->Execute();
    ExpectOneRow(*statement);
    // A key column may have been edited too: the row is found by its new key.
    TRow keyRow = before;
    for (const int key : source_.keyColumns)
        if (static_cast<size_t>(key) < shown) keyRow[static_cast<size_t>(key)] = after[static_cast<size_t>(key)];
    return ReadBack(keyRow, after);
}

TSqlRowWriter::TRow TSqlRowWriter::Insert(const TRow& values) {
    const size_t shown = source_.columns.size() - static_cast<size_t>(source_.hiddenColumns);
    std::string names;
    std::string markers;
    std::vector<size_t> given;
    std::set<std::string> named;
    for (size_t c = 0; c < shown; ++c) {
        // NULL cells are left out so the table's defaults apply. Repeated names are skipped, as in
        // Update.
        if (!values.at(c) || !named.insert(source_.columns[c]).second) continue;
        names += (given.empty() ? "" : ", ") + helper_.QuoteName(source_.columns[c]);
        markers += (given.empty() ? ":v" : ", :v") + std::to_string(given.size());
        given.push_back(c);
    }
    std::unique_ptr<TDBStatement> statement = connection_.CreateStatement();
    // With no value given at all, a row of defaults is inserted.
    statement->SetSql(given.empty() ? "insert into " + Table() + " default values"
                                    : "insert into " + Table() + " (" + names + ") values (" + markers + ")");
    for (size_t i = 0; i < given.size(); ++i) Bind(*statement, "v" + std::to_string(i), values[given[i]], kinds_[given[i]]);
    statement->Execute();

    // The key row starts as the given values, padded with NULL up to every column of the result.
    TRow keyRow = values;
    keyRow.resize(source_.columns.size());
    const bool oneKey = source_.keyColumns.size() == 1;
    const auto key = oneKey ? static_cast<size_t>(source_.keyColumns.front()) : 0;
    // Only a single empty key that is the rowid or an integer is filled in, and only on the SQLite
    // provider, by asking the same connection.
    if (oneKey && !keyRow[key] && (source_.rowid || IsInteger(kinds_[key])) && connection_.ProviderName() == "SQLite") {
        // The rowid, or the integer key that is the rowid, SQLite chose.
        std::unique_ptr<TDBStatement> last = connection_.CreateStatement();
        last->SetSql("select last_insert_rowid()");
        last->Execute();
        keyRow[key].emplace(last->Text(0));
    }
    // A key that is still unknown means the row cannot be found again, so the values come back as
    // given, NULLs included.
    for (const int k : source_.keyColumns)
        if (!keyRow[static_cast<size_t>(k)]) return keyRow;
    return ReadBack(keyRow, keyRow);
}

// The row is found by its key values alone. No matching row throws, and the grid keeps the row.
void TSqlRowWriter::Delete(const TRow& row) {
    std::unique_ptr<TDBStatement> statement = connection_.CreateStatement();
    statement->SetSql("delete from " + Table() + " where " + KeyCondition());
    BindKey(*statement, row);
    statement->Execute();
    ExpectOneRow(*statement);
}

}  // namespace tessaport
