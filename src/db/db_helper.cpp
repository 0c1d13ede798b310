/*
 * Builds the SQL text of two dialects: name quoting, qualified names, upsert statements, row
 * limits and the connection check. The base class supplies ":name" parameter expressions and a
 * qualified name built on QuoteName, which each dialect overrides. The upsert builders take each
 * value expression from the caller's TValueSource by field index. Registration makes both helpers
 * creatable by their qualified class names.
 */
#include "db/db_helper.h"

#include "db/db2_record_counter.h"
#include "db/rtti_util.h"
#include "platform/error.h"
#include "platform/strings.h"

namespace tessaport {

// Inside a '...' literal a quote is written twice, e.g. O'Neil becomes O''Neil.
std::string TDBHelper::QuoteString(const std::string& text) const {
    return ReplaceAll(text, "'", "''");
}

// The value format is ignored; both parameter kinds are written ":" + the parameter name.
std::string TDBHelper::GetParamExpression(const std::string& param, const std::string&) const {
    return ":" + param;
}

std::string TDBHelper::GetBlobParamExpression(const std::string& param, const std::string&) const {
    return ":" + param;
}

std::string TDBHelper::GetStringToDateFunction(TFieldType) const {
    // A dialect that says it needs a string-to-date conversion must override this; the base has no
    // function to offer.
    if (NeedsStringToDate()) throw TError("Class: " + ClassName() + " Should implement GetStringToDateFunction");
    return {};
}

// Unless a dialect overrides it, record counts are always allowed.
bool TDBHelper::CanUseRecordCount(TDBConnection&, const std::string&) const {
    return true;
}

std::string TDBHelper::QualifiedName(const std::string& schema, const std::string& name) const {
    // Both parts are trimmed before quoting, and a blank schema gives the bare quoted name, e.g.
    // (" app ", "t") gives QuoteName("app") + "." + QuoteName("t").
    const std::string quoted = QuoteName(Trim(name));
    const std::string trimmedSchema = Trim(schema);
    return trimmedSchema.empty() ? quoted : QuoteName(trimmedSchema) + "." + quoted;
}

std::string TDBHelper::QuoteNameList(const std::vector<std::string>& names) const {
    std::string out;
    for (size_t i = 0; i < names.size(); ++i) {
        // Names are joined by a comma with no space.
        if (i > 0) out += ",";
        out += QuoteName(names[i]);
    }
    return out;
}

// ---- DB2

// A name from a catalogue may hold any character: a quote inside it is
// doubled, so it can never end the quoted name early.
std::string TDB2DBHelper::QuoteName(const std::string& name) const {
    return "\"" + ReplaceAll(name, "\"", "\"\"") + "\"";
}

// One pass builds four lists from the same fields, and the key column is also in the update list.
// E.g. fields ["id","name"] with key "id" give ON tab."id" = merge."id", UPDATE SET
// tab."id"=merge."id",tab."name"=merge."name" and INSERT ("id","name") VALUES
// (merge."id",merge."name").
std::string TDB2DBHelper::GetUpsertSql(const std::string& schema, const std::string& table,
                                       const TValueSource& values, const std::vector<std::string>& fieldNames,
                                       const std::string& keyField) const {
    std::string valueList;
    std::string mergeFields;
    std::string updateSet;
    std::string insertValues;
    for (size_t i = 0; i < fieldNames.size(); ++i) {
        const std::string separator = i > 0 ? "," : "";
        const std::string quoted = QuoteName(fieldNames[i]);
        // values is called once per field, with indexes 0 to n-1 in order.
        valueList += separator + values(i);
        mergeFields += separator + quoted;
        updateSet += separator + "tab." + quoted + "=merge." + quoted;
        insertValues += separator + "merge." + quoted;
    }
    const std::string key = QuoteName(keyField);
    // The clauses are separated by CRLF line breaks.
    return "MERGE INTO " + QualifiedName(schema, table) + " AS tab\r\n" +
           "USING (VALUES\r\n\t(" + valueList + ")\r\n" +
           ") AS merge (" + mergeFields + ")\r\n" +
           "ON tab." + key + " = merge." + key + "\r\n" +
           "WHEN MATCHED THEN\r\n\tUPDATE SET " + updateSet + "\r\n" +
           "WHEN NOT MATCHED THEN\r\n\tINSERT (" + mergeFields + ")\r\n\tVALUES (" + insertValues + ")";
}

std::string TDB2DBHelper::GetStringToDateFunction(TFieldType) const {
    // The same function serves every field kind.
    return "TIMESTAMP_FORMAT";
}

std::string TDB2DBHelper::GetCheckSql() const {
    // A one-row values list gives a select that needs no table.
    return "select current time from (values 1) as test";
}

std::string TDB2DBHelper::LimitRows(const std::string& sql, int rows) const {
    // E.g. rows 10 appends " fetch first 10 rows only".
    return sql + " fetch first " + std::to_string(rows) + " rows only";
}

bool TDB2DBHelper::CanUseRecordCount(TDBConnection& connection, const std::string&) const {
    // Each call makes a new counter on this connection, so the version is asked anew every time.
    TDB2RecordCounter counter;
    counter.SetConnection(&connection);
    return !counter.IsVersion6();
}

// ---- SQLite

// Brackets cannot be escaped inside brackets: a name holding "]" takes the
// double-quoted form, whose quotes can be doubled.
std::string TSqliteDBHelper::QuoteName(const std::string& name) const {
    // E.g. "a]b" becomes "a]b" in double quotes, while "ab" becomes [ab].
    if (name.find(']') == std::string::npos) return "[" + name + "]";
    return "\"" + ReplaceAll(name, "\"", "\"\"") + "\"";
}

// The key is matched without regard to letter case and left out of the update list. E.g. fields
// ["ID","name"] with key "id" give ON CONFLICT ([ID]) DO UPDATE SET [name]=excluded.[name]; with
// only the key field the statement ends DO NOTHING.
std::string TSqliteDBHelper::GetUpsertSql(const std::string& schema, const std::string& table,
                                          const TValueSource& values, const std::vector<std::string>& fieldNames,
                                          const std::string& keyField) const {
    std::string valueList;
    std::string updateSet;
    // When no field matches, the key keeps the caller's spelling.
    std::string key = keyField;
    for (size_t i = 0; i < fieldNames.size(); ++i) {
        valueList += (i > 0 ? "," : "") + values(i);
        if (SameText(fieldNames[i], keyField)) {
            key = fieldNames[i];
            continue;
        }
        const std::string quoted = QuoteName(fieldNames[i]);
        // excluded.<column> is the value the rejected insert row carried.
        updateSet += (updateSet.empty() ? "" : ",") + quoted + "=excluded." + quoted;
    }
    return "INSERT INTO " + QualifiedName(schema, table) + " (" + QuoteNameList(fieldNames) + ")\r\n" +
           "VALUES (" + valueList + ")\r\n" + "ON CONFLICT (" + QuoteName(key) + ") " +
           (updateSet.empty() ? "DO NOTHING" : "DO UPDATE SET " + updateSet);
}

std::string TSqliteDBHelper::LimitRows(const std::string& sql, int rows) const {
    // E.g. rows 10 appends " limit 10".
    return sql + " limit " + std::to_string(rows);
}

void RegisterDBHelperClasses() {
    // These names are what QualifiedClassName(kind, "DBHelper") gives for each kind.
    TRttiUtil::Register<TDB2DBHelper>("UDB2DBHelper.TDB2DBHelper");
    TRttiUtil::Register<TSqliteDBHelper>("USqliteDBHelper.TSqliteDBHelper");
}

}  // namespace tessaport
