#pragma once

#include <functional>
#include <string>
#include <vector>

#include "db/field_type.h"
#include "platform/object.h"

namespace tessaport {

class TDBConnection;

// The SQL dialect of one database kind.
class TDBHelper : public TObject {
public:
    // Gives the value expression of the i-th field of a statement: a
    // parameter reference or a literal.
    using TValueSource = std::function<std::string(size_t index)>;

    virtual std::string QuoteName(const std::string& name) const { return name; }
    // Doubles every "'"; adds no enclosing quotes.
    virtual std::string QuoteString(const std::string& text) const;
    virtual bool UseTransaction() const { return true; }
    virtual int CommitCount() const { return 1000; }
    // Rows one insert statement may carry ("values (...), (...)"), and the
    // most parameters a statement may hold.
    virtual int InsertRowsPerStatement() const { return 1; }
    virtual int MaxStatementParams() const { return 999; }
    virtual std::string GetUpsertSql(const std::string& schema, const std::string& table,
                                     const TValueSource& values, const std::vector<std::string>& fieldNames,
                                     const std::string& keyField) const = 0;
    // True when the upsert statement needs the key to be unique in the
    // table; without a unique key the writers update, then insert.
    virtual bool UpsertNeedsUniqueKey() const { return false; }
    virtual std::string GetParamExpression(const std::string& param, const std::string& valueFormat) const;
    virtual std::string GetBlobParamExpression(const std::string& param, const std::string& valueFormat) const;
    virtual bool NeedsStringToDate() const = 0;
    virtual std::string GetStringToDateFunction(TFieldType kind) const;
    // A statement that proves the connection alive; empty when none.
    virtual std::string GetCheckSql() const { return {}; }
    virtual std::string LimitRows(const std::string& sql, int rows) const { (void)rows; return sql; }
    virtual bool CanUseRecordCount(TDBConnection& connection, const std::string& sql) const;

    std::string QualifiedName(const std::string& schema, const std::string& name) const;
    std::string QuoteNameList(const std::vector<std::string>& names) const;
};

class TDB2DBHelper : public TDBHelper {
public:
    std::string QuoteName(const std::string& name) const override;
    std::string GetUpsertSql(const std::string& schema, const std::string& table, const TValueSource& values,
                             const std::vector<std::string>& fieldNames, const std::string& keyField) const override;
    bool NeedsStringToDate() const override { return true; }
    std::string GetStringToDateFunction(TFieldType kind) const override;
    std::string GetCheckSql() const override;
    std::string LimitRows(const std::string& sql, int rows) const override;
    bool CanUseRecordCount(TDBConnection& connection, const std::string& sql) const override;
};

class TSqliteDBHelper : public TDBHelper {
public:
    std::string QuoteName(const std::string& name) const override;
    // An insert that updates the row of the key on a conflict: every other
    // column of that row keeps its value and no other row is touched.
    std::string GetUpsertSql(const std::string& schema, const std::string& table, const TValueSource& values,
                             const std::vector<std::string>& fieldNames, const std::string& keyField) const override;
    bool UpsertNeedsUniqueKey() const override { return true; }
    // Fifty rows a statement took about a fifth off the time SQLite spends
    // per row (one cursor and one statement start per fifty rows).
    int InsertRowsPerStatement() const override { return 50; }
    // SQLite's default limit since 3.32.
    int MaxStatementParams() const override { return 32766; }
    bool NeedsStringToDate() const override { return false; }
    std::string LimitRows(const std::string& sql, int rows) const override;
};

// Makes both dialect helpers creatable by their qualified names.
void RegisterDBHelperClasses();

}  // namespace tessaport
