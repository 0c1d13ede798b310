#pragma once

#include <memory>
#include <string>

#include "db/type_map.h"
#include "platform/name_value_list.h"

namespace tessaport {

class TCreateTableDlg;
class TDBDictionary;
class TDBObjectFactory;
class TSourceOptions;
class TTableCreator;
struct TTableInfo;

// What a new design is proposed from: a table name and the columns of a
// query with destination types.
class TTableCreateHelper {
public:
    // columns: name=field kind entries of a query's columns; each becomes
    // name=the destination kind's type for that field kind.
    void MapQueryColumns(const TNameValueList& columns, const std::string& destKind);

    TNameValueList MappedColumns;
    std::string TableName;
    std::string Schema;

private:
    TFieldKindTypeMap typeMap_;
};

// Runs the create-table dialog for a new design or for a proposed table.
class TCreateTableCommand {
public:
    TCreateTableCommand();
    ~TCreateTableCommand();

    void SetDictionary(TDBDictionary* dictionary) { dictionary_ = dictionary; }
    void SetHelper(TTableCreateHelper* helper) { helper_ = helper; }
    void SetCreator(TTableCreator* creator);

    // Shows the description; true when a table was created.
    bool ShowTable(const TTableInfo& info);
    // Proposes the helper's table name and columns; true when a table was
    // created.
    bool NewTable();
    std::string NewTableName() const;

    TCreateTableDlg& Dialog() { return *dialog_; }

private:
    std::unique_ptr<TCreateTableDlg> dialog_;
    TNameValueList columns_;
    TDBDictionary* dictionary_ = nullptr;
    TTableCreator* creator_ = nullptr;
    TTableCreateHelper* helper_ = nullptr;
};

// The object tree's "Create Table": an empty design for one database.
class TNewTableCreator {
public:
    bool Execute(TDBObjectFactory& factory);
    const std::string& TableName() const { return tableName_; }

private:
    std::string tableName_;
};

// The destination page's "Create New Table": a design proposed from the
// current source, for the target database.
class TDestTableCreator {
public:
    TDestTableCreator(TDBObjectFactory& target, TDBObjectFactory& source);
    ~TDestTableCreator();

    void SetSchema(const std::string& schema) { schema_ = schema; }
    void SetSource(TSourceOptions* source) { source_ = source; }
    bool Execute();
    std::string CreatedTableName() const { return command_->NewTableName(); }
    TCreateTableCommand& Command() { return *command_; }

private:
    std::string targetKind_;
    std::string schema_;
    TDBObjectFactory& sourceFactory_;
    TSourceOptions* source_ = nullptr;
    std::unique_ptr<TCreateTableCommand> command_;
    std::unique_ptr<TTableCreator> creator_;
    std::unique_ptr<TTableCreateHelper> helper_;
};

}  // namespace tessaport
