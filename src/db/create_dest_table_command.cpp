/*
 * Builds a missing destination table through a table creator chosen by the destination kind and
 * given a table description. CreateFromSourceTable maps a source table's catalogue description
 * into a destination description. CreateFromColumns builds one from name=type entries. Each build
 * lends its description to the creator only for the one create call, through a guard that clears
 * it afterwards. The creator therefore never keeps a pointer to a description that has gone out of
 * scope. CreatePendingIndexes then asks the creator for the index statements it held from the last
 * build.
 */
#include "db/create_dest_table_command.h"

#include <utility>

namespace tessaport {

namespace {

// Lends a description to the creator for one build.
class TLentTableInfo {
public:
    // The constructor sets the creator's description and the destructor clears it, so the pointer
    // is cleared even when the create call throws.
    TLentTableInfo(TTableCreator& creator, TTableInfo& info) : creator_(creator) { creator_.SetTableInfo(&info); }
    ~TLentTableInfo() { creator_.SetTableInfo(nullptr); }
    // Not copyable: a copy's destructor would clear the creator's description while the original
    // is still lending it.
    TLentTableInfo(const TLentTableInfo&) = delete;
    TLentTableInfo& operator=(const TLentTableInfo&) = delete;

private:
    TTableCreator& creator_;
};

}  // namespace

// creator_ is declared after executor_, so executor_ is already set when the creator is handed it
// below.
TCreateDestTableCommand::TCreateDestTableCommand(const std::string& kind, TSqlExecutor* executor,
                                                 TTableInfoMapper::TTableInfoReader sourceInfo)
    : executor_(executor), sourceInfo_(std::move(sourceInfo)), creator_(CreateTableCreator(kind)) {
    creator_->SetExecutor(executor_);
}

TCreateDestTableCommand::~TCreateDestTableCommand() = default;

void TCreateDestTableCommand::CreateFromSourceTable(const std::string& sourceKind, const std::string& sourceSchema,
                                                    std::string& outName, const std::string& destTable,
                                                    const std::string& destSchema, const std::string& destKind,
                                                    const std::string& sourceTable) {
    // Cleared first, so a failure while mapping or creating leaves outName empty.
    outName.clear();
    std::unique_ptr<TTableInfo> info;
    {
        // The mapper lives only in this block; the mapped description outlives it in info.
        TTableInfoMapper mapper(sourceInfo_);
        info = mapper.Map(sourceKind, sourceSchema, destTable, destSchema, destKind, sourceTable);
    }
    {
        // The description is withdrawn as soon as the table statement has run, while info keeps
        // the name read below.
        const TLentTableInfo lent(*creator_, *info);
        creator_->CreateTableOnly();
    }
    outName = info->TableName;
}

void TCreateDestTableCommand::CreateFromColumns(const std::string& schema, const std::string& tableName,
                                                std::string& outName, const TNameValueList& columns) {
    outName.clear();
    TTableInfo info;
    info.Schema = schema;
    info.TableName = creator_->NormalizeTableName(tableName);
    for (const auto& entry : columns.Entries()) {
        const bool named = !entry.name.empty();
        // An entry without a name uses its value as the column name and gets an empty type; for
        // example, an entry with value ID and no name gives column ID of type "".
        const std::string column = creator_->NormalizeFieldName(named ? entry.name : entry.value);
        info.FieldNames.push_back(column);
        info.FieldTypes.Set(column, named ? entry.value : std::string());
        // Every column gets "false" flags and index kind "no", so the table has no keys,
        // auto-increment columns or indexes.
        info.NullFlags.Set(column, "false");
        info.KeyFields.Set(column, "false");
        info.AutoIncFields.Set(column, "false");
        info.IndexKinds.Set(column, "no");
    }
    {
        const TLentTableInfo lent(*creator_, info);
        creator_->CreateTable();
    }
    outName = info.TableName;
}

void TCreateDestTableCommand::CreatePendingIndexes() {
    creator_->CreateIndexes();
}

}  // namespace tessaport
