#pragma once

#include <memory>
#include <random>
#include <string>
#include <vector>

#include "db/db_helper.h"
#include "db/table_info.h"
#include "platform/object.h"

namespace tessaport {

class TSqlExecutor;

// Turns a table description into one CREATE TABLE statement and its CREATE
// INDEX statements in the dialect of one database kind and runs them; owns
// the naming rules of new tables, columns and indexes. The subclasses give
// the dialect.
class TTableCreator : public TObject {
public:
    ~TTableCreator() override;
    TTableCreator(const TTableCreator&) = delete;
    TTableCreator& operator=(const TTableCreator&) = delete;

    // ---- dialect (virtual, in slot order)
    virtual std::unique_ptr<TDBHelper> CreateDialectHelper() const = 0;
    virtual std::string ColumnTypeText(const std::string& type) const { return type; }
    // The DEFAULT clause of the current column.
    virtual std::string DefaultClause() const = 0;
    virtual std::string AutoIncrementClause() const = 0;
    virtual std::string TableOptionsText() const { return {}; }
    virtual bool KeepIndexNames() const { return true; }
    virtual void FillDataTypes() = 0;
    virtual void FillNoKeyTypes() = 0;
    virtual int MaxTableNameLength() const { return 255; }
    // Also the limit of index and constraint names.
    virtual int MaxFieldNameLength() const { return 255; }
    virtual std::string TransformName(const std::string& name) const { return name; }
    virtual bool SupportsAutoIncrement() const { return false; }
    virtual bool SupportsDefaultValue() const { return true; }
    virtual bool SupportsNotNull() const { return true; }
    virtual bool SupportsIndexes() const { return true; }

    // ---- binding
    void SetExecutor(TSqlExecutor* executor) { executor_ = executor; }
    // Not owned; BuildStatements rewrites its NullFlags.
    void SetTableInfo(TTableInfo* info) { info_ = info; }
    // A designer that shows "Not Null" per column has the statement carry
    // exactly those choices (and the keys' own NOT NULL); without it only
    // keys and one-column unique indexes get NOT NULL.
    void SetKeepNotNullChoices(bool keep) { keepNotNullChoices_ = keep; }
    TTableInfo* TableInfo() const { return info_; }

    // ---- building and running
    // PrepareNotNullFlags, BuildCreateTable, BuildIndexStatements.
    void BuildStatements();
    // Builds; runs the create statement and then every index statement.
    // False when the create statement reports failure (no index then runs).
    bool CreateTable();
    // Builds and runs the create statement alone; the index statements stay
    // held for CreateIndexes.
    bool CreateTableOnly();
    void CreateIndexes();
    // The create statement, CR LF, then each index statement and CR LF.
    std::string StatementText() const;

    const std::string& CreateStatement() const { return createStatement_; }
    const std::vector<std::string>& IndexStatements() const { return indexStatements_; }

    // ---- the steps
    // Not null for key columns and the column of a one-column unique index
    // (and every column marked so, when the not-null choices are kept).
    void PrepareNotNullFlags();
    void BuildCreateTable();
    void BuildIndexStatements();
    std::string MakeIndexName(const std::string& indexName) const;
    bool IndexCoversKey(const std::string& columns) const;
    // Fills the current column from the i-th column of the description.
    void LoadColumn(size_t index);
    const TFieldInfo& CurrentColumn() const { return column_; }

    // ---- names
    std::string NormalizeTableName(const std::string& name) const;
    std::string NormalizeFieldName(const std::string& name) const;
    // Empty when the name is acceptable, else the message to show.
    std::string CheckTableName(const std::string& name) const;
    std::string CheckFieldName(const std::string& name) const;
    std::string CheckIndexName(const std::string& name) const;

    const std::string& DefaultFieldType() const { return defaultFieldType_; }
    const std::vector<std::string>& DataTypes() const { return dataTypes_; }
    const std::vector<std::string>& NoKeyTypes() const { return noKeyTypes_; }
    const TDBHelper& Helper() const { return *helper_; }

protected:
    TTableCreator();
    // The construction steps that need the subclass: type lists, name lists,
    // the configured default type, the dialect helper. Every concrete
    // subclass calls it at the end of its constructor.
    void Initialize();

    std::string defaultFieldType_;
    std::vector<std::string> dataTypes_;
    std::vector<std::string> noKeyTypes_;

private:
    std::string NormalizeName(const std::string& name, int maxLength) const;
    std::string CheckName(const std::string& name, int maxLength, const std::string& what) const;
    TSqlExecutor& Executor() const;

    std::string createStatement_;
    std::vector<std::string> indexStatements_;
    std::vector<std::string> quoteTexts_;
    std::vector<std::string> bannedTexts_;
    std::vector<std::string> separatorTexts_;
    std::vector<std::string> wideBrackets_;
    TTableInfo* info_ = nullptr;
    TFieldInfo column_;
    TSqlExecutor* executor_ = nullptr;
    bool keepNotNullChoices_ = false;
    std::unique_ptr<TDBHelper> helper_;
    std::minstd_rand random_;
};

class TDB2TableCreator : public TTableCreator {
public:
    TDB2TableCreator();
    std::unique_ptr<TDBHelper> CreateDialectHelper() const override;
    // "timestamp": CURRENT_TIMESTAMP; other types but smallint: the default
    // quoted (inner quotes doubled); smallint: false/true as 0/1, a whole
    // number as is, any other text quoted.
    std::string DefaultClause() const override;
    std::string AutoIncrementClause() const override;
    bool KeepIndexNames() const override { return false; }
    void FillDataTypes() override;
    void FillNoKeyTypes() override;
    std::string TransformName(const std::string& name) const override;
    bool SupportsAutoIncrement() const override { return true; }
};

class TSqliteTableCreator : public TTableCreator {
public:
    TSqliteTableCreator();
    std::unique_ptr<TDBHelper> CreateDialectHelper() const override;
    // "integer" for an auto-incremented column (SQLite allows AUTOINCREMENT
    // on an INTEGER PRIMARY KEY only), else the type unchanged.
    std::string ColumnTypeText(const std::string& type) const override;
    // The default quoted, inner quotes doubled.
    std::string DefaultClause() const override;
    std::string AutoIncrementClause() const override;
    bool KeepIndexNames() const override { return false; }
    void FillDataTypes() override;
    void FillNoKeyTypes() override;
    bool SupportsAutoIncrement() const override { return true; }
};

// The SQL name (CURRENT_TIMESTAMP, CURRENT_DATE, CURRENT_TIME) of a DB2
// date-time special register given as a column default ("CURRENT TIMESTAMP",
// "current_date", "CURRENT TIMESTAMP(6)"), or empty for any other text.
std::string DateTimeRegisterDefault(const std::string& text);

// The table creator of a database kind or provider name, through the class
// registry ("UDB2TableCreator.TDB2TableCreator", ...).
std::unique_ptr<TTableCreator> CreateTableCreator(const std::string& kind);

// Registers TDB2TableCreator and TSqliteTableCreator with the class registry.
void RegisterTableCreatorClasses();

}  // namespace tessaport
