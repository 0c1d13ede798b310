#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

#include "db/table_info.h"
#include "platform/name_value_list.h"
#include "platform/object.h"

namespace tessaport {

class TDBConnection;
class TDBHelper;

// Answers the questions about the structure of one database: schemas, tables,
// views, columns with their types, keys and indexes, and the standard
// statements that select from or count a table. Every call queries the
// database anew; only the two chosen names are kept, and, while a run holds
// a columns snapshot, the columns of a schema whose tables it goes through.
//
// Names handed to the metadata queries go through NormalizeName; values put
// into SQL texts are escaped as string literals, so no table or schema name
// can change a statement.
class TDBDictionary : public TObject {
public:
    TDBDictionary();
    ~TDBDictionary() override;
    TDBDictionary(const TDBDictionary&) = delete;
    TDBDictionary& operator=(const TDBDictionary&) = delete;

    // The schema and the table last chosen in the object tree.
    std::string ChosenSchema;
    std::string ChosenTable;

    // Virtual operations, in slot order.
    virtual void GetIndexes(const std::string& schema, const std::string& table, TTableInfo& info);
    virtual void GetConstraints(const std::string& schema, const std::string& table, TTableInfo& info);
    virtual std::string NormalizeName(const std::string& name) const;
    virtual std::string GetConnectionText() const = 0;
    virtual std::vector<std::string> GetSchemas() = 0;
    virtual std::string GetCurrentSchema() = 0;
    virtual std::vector<std::string> GetTables(const std::string& schema) = 0;
    virtual std::vector<std::string> GetViews(const std::string& schema) = 0;
    // Column -> type text ("varchar(50)", "decimal(10,2)", "integer").
    virtual TNameValueList GetDBFieldTypes(const std::string& schema, const std::string& table);
    // Columns, indexes and constraints of the table.
    virtual TTableInfo GetTableInfo(const std::string& schema, const std::string& table);
    // Columns that alone make up a unique index (SQLite: the key columns).
    virtual std::vector<std::string> GetUniqueIndexFields(const std::string& schema, const std::string& table);

    // Keeps the connection (not owned) and creates the dialect helper of its
    // provider.
    void SetConnection(TDBConnection& connection);
    bool HasConnection() const { return connection_ != nullptr; }
    // Fails with "TDBDictionary: no connection" before SetConnection.
    TDBConnection& Connection() const;
    TDBHelper& Helper() const;

    std::string GetProviderName() const;
    // False for SQLite (also Access and DBF), true otherwise.
    bool SupportsSchemas() const;
    std::string GetDatabaseName() const;
    std::string QualifiedTableName(const std::string& schema, const std::string& table) const;
    // "select * from " + the qualified name.
    std::string SelectAllSql(const std::string& schema, const std::string& table) const;
    // "select count(1) from " + the qualified name.
    std::string CountSql(const std::string& schema, const std::string& table) const;
    // The result column names of the table's select statement; empty on any
    // error.
    std::vector<std::string> GetFieldNames(const std::string& schema, const std::string& table);
    // Fills field names, types, null flags, defaults and the "No" index kinds.
    void GetColumns(const std::string& schema, const std::string& table, TTableInfo& info);
    bool CanUseRecordCount(const std::string& sql) const;

    // Held around a run of many tables (calls nest): once the run has asked
    // for the columns of several tables of a schema, one catalogue query
    // fetches the columns of all its tables, and the run's next tables take
    // theirs from it. A table the snapshot lacks (one made since) is asked
    // for by itself. The snapshot goes at the outermost end.
    void BeginColumnsSnapshot();
    void EndColumnsSnapshot();

protected:
    // One catalogue answer for a whole schema: per table (as the catalogue
    // spells it), its rows.
    using TSchemaRows = std::unordered_map<std::string, std::vector<std::vector<std::string>>>;
    // While this thread holds the snapshot and has asked for the `kind` of
    // several tables of the schema: the table's rows from one schema-wide
    // answer (read by readSchema once, kept to the snapshot's end). Nullptr
    // before that, without a snapshot, and for a table the answer lacks.
    const std::vector<std::vector<std::string>>* SnapshotRows(const std::string& kind, const std::string& schema,
                                                              const std::string& table,
                                                              const std::function<TSchemaRows()>& readSchema);

    // TABLE_SCHEMA and TABLE_NAME restrictions of the metadata queries; a
    // blank name is left out.
    TNameValueList Restrictions(const std::string& schema, const std::string& table) const;
    // The text as the content of a '...' string literal of this dialect.
    std::string EscapeLiteral(const std::string& text) const;

private:
    // One row of the catalogue's column list.
    struct TColumnRow {
        std::string table;
        std::string name;
        std::string dataType;
        std::string length;
        std::string precision;
        std::string scale;
        std::string nullable;
        std::string defaultValue;
    };
    struct TSchemaColumns {
        int tablesAsked = 0;
        bool loaded = false;
        std::unordered_map<std::string, std::vector<TColumnRow>> tables;
    };
    // The table's columns in their order: from the snapshot when it has them.
    std::vector<TColumnRow> ColumnRows(const std::string& schema, const std::string& table);
    std::vector<TColumnRow> ReadColumnRows(const TNameValueList& restrictions) const;
    const std::vector<TColumnRow>* SnapshotColumns(const std::string& schema, const std::string& table);

    TDBConnection* connection_ = nullptr;
    std::unique_ptr<TDBHelper> helper_;
    // The snapshot serves the thread that holds it; another thread (a window
    // looking at the database meanwhile) asks the database as always.
    std::atomic<std::thread::id> snapshotThread_{};
    int snapshotDepth_ = 0;
    std::unordered_map<std::string, TSchemaColumns> snapshot_;
    struct TSchemaAnswer {
        int tablesAsked = 0;
        bool loaded = false;
        TSchemaRows tables;
    };
    // By kind and schema.
    std::unordered_map<std::string, TSchemaAnswer> answers_;
};

// Holds a dictionary's columns snapshot for its lifetime; nothing without one.
class TColumnsSnapshotHold {
public:
    explicit TColumnsSnapshotHold(TDBDictionary* dictionary) : dictionary_(dictionary) {
        if (dictionary_ != nullptr) dictionary_->BeginColumnsSnapshot();
    }
    ~TColumnsSnapshotHold() {
        if (dictionary_ != nullptr) dictionary_->EndColumnsSnapshot();
    }
    TColumnsSnapshotHold(const TColumnsSnapshotHold&) = delete;
    TColumnsSnapshotHold& operator=(const TColumnsSnapshotHold&) = delete;

private:
    TDBDictionary* dictionary_;
};

// The table and view lists and the connection text through the
// database-access layer.
class TUniDBDictionary : public TDBDictionary {
public:
    std::string GetConnectionText() const override;
    std::vector<std::string> GetTables(const std::string& schema) override;
    std::vector<std::string> GetViews(const std::string& schema) override;

protected:
    std::vector<std::string> TableList(const std::string& schema, const std::string& tableType);
};

class TDB2DBDictionary : public TUniDBDictionary {
public:
    // Key flags from syscat.COLUMNS: KEYSEQ above 0 is a key, GENERATED "D" is
    // auto-increment.
    void GetConstraints(const std::string& schema, const std::string& table, TTableInfo& info) override;
    // The name in double quotes (unchanged when it holds one already).
    std::string NormalizeName(const std::string& name) const override;
    std::vector<std::string> GetSchemas() override;
    std::string GetCurrentSchema() override;
};

class TSqliteDBDictionary : public TUniDBDictionary {
public:
    // Key positions from PRAGMA table_info; the last key column is
    // auto-increment when sqlite_sequence holds the table.
    void GetConstraints(const std::string& schema, const std::string& table, TTableInfo& info) override;
    std::vector<std::string> GetSchemas() override { return {}; }
    std::string GetCurrentSchema() override { return {}; }
    // Without "sqlite_sequence".
    std::vector<std::string> GetTables(const std::string& schema) override;
    // The key columns.
    std::vector<std::string> GetUniqueIndexFields(const std::string& schema, const std::string& table) override;
};

// The dictionary of the connection's provider
// ("UDB2DBDictionary.TDB2DBDictionary", "USqliteDBDictionary.TSqliteDBDictionary")
// from the class registry, given the connection.
std::unique_ptr<TDBDictionary> CreateDictionary(TDBConnection& connection);

// Makes both dictionaries creatable by their qualified names.
void RegisterDictionaryClasses();

}  // namespace tessaport
