/*
 * Connects the create-table dialog to a database's dictionary and table creator for two uses.
 * TTableCreateHelper turns a query's name=field kind list into name=destination type pairs.
 * TCreateTableCommand owns one TCreateTableDlg; its dictionary, helper and creator must be set
 * before ShowTable or NewTable, because both dereference them. TNewTableCreator builds a command,
 * helper and creator for a single empty design and keeps only the resulting name.
 * TDestTableCreator keeps them across calls and sends table sources through TTableInfoMapper and
 * ShowTable, and every other source through query column mapping and NewTable.
 */
#include "workspace/create_table/create_table_command.h"

#include "db/db_dictionary.h"
#include "db/db_object_factory.h"
#include "db/sql_executor.h"
#include "db/table_creator.h"
#include "db/table_info.h"
#include "log/log.h"
#include "session/source_options.h"
#include "workspace/create_table/create_table_dlg.h"

namespace tessaport {

// ---- TTableCreateHelper

void TTableCreateHelper::MapQueryColumns(const TNameValueList& columns, const std::string& destKind) {
    // The destination kind is selected before the loop below looks up a type for each field kind.
    typeMap_.SelectKind(destKind);
    TLogger& log = TLog::GetGlobalLogger();
    log.Debug("Source DB Type: Query");
    log.Debug(columns.ToText());
    // Cleared so that a second call replaces the earlier mapping instead of appending to it.
    MappedColumns.Clear();
    // Names and their order are kept; only each value changes, from a field kind to the
    // destination type.
    for (const auto& entry : columns.Entries()) MappedColumns.Add(entry.name, typeMap_.TypeForFieldKind(entry.value));
    log.Debug("Dest DB Type: " + destKind);
    log.Debug(MappedColumns.ToText());
}

// ---- TCreateTableCommand

TCreateTableCommand::TCreateTableCommand() : dialog_(std::make_unique<TCreateTableDlg>()) {}

TCreateTableCommand::~TCreateTableCommand() = default;

void TCreateTableCommand::SetCreator(TTableCreator* creator) {
    creator_ = creator;
    // The dialog receives the same creator, which supplies its type lists, name checks and the
    // creation itself.
    dialog_->SetCreator(creator);
}

bool TCreateTableCommand::ShowTable(const TTableInfo& info) {
    // The schema combo is cleared and refilled from the dictionary on each call.
    dialog_->PrepareSchemas(*dictionary_);
    dialog_->ShowTableInfo(info);
    dialog_->exec();
    return dialog_->Created();
}

bool TCreateTableCommand::NewTable() {
    dialog_->PrepareSchemas(*dictionary_);
    dialog_->SetTableName(helper_->TableName);
    // The stored columns are replaced only when the helper has a mapping; otherwise the previous
    // columns_ are proposed, which are empty in a new command.
    if (!helper_->MappedColumns.Empty()) columns_ = helper_->MappedColumns;
    // The dialog keeps this pointer, which stays valid because columns_ is a member that lives as
    // long as the command and its dialog.
    dialog_->SetColumnList(&columns_);
    dialog_->FillColumns();
    dialog_->exec();
    return dialog_->Created();
}

std::string TCreateTableCommand::NewTableName() const {
    return dialog_->TableNameText();
}

// ---- TNewTableCreator

bool TNewTableCreator::Execute(TDBObjectFactory& factory) {
    TCreateTableCommand command;
    TTableCreateHelper helper;
    command.SetDictionary(&factory.GetDictionary());
    command.SetHelper(&helper);
    // The creator must outlive NewTable, because the dialog uses it while it is open.
    const std::unique_ptr<TTableCreator> creator = CreateTableCreator(factory.GetDBType());
    creator->SetExecutor(&factory.GetSqlExecutor());
    command.SetCreator(creator.get());
    // An empty name and a helper with no mapped columns give an empty design.
    helper.TableName.clear();
    const bool result = command.NewTable();
    // Copied out before the command and its dialog are destroyed at the end of this call.
    tableName_ = command.NewTableName();
    return result;
}

// ---- TDestTableCreator

TDestTableCreator::TDestTableCreator(TDBObjectFactory& target, TDBObjectFactory& source)
    : targetKind_(target.GetDBType()),
      sourceFactory_(source),
      command_(std::make_unique<TCreateTableCommand>()),
      creator_(CreateTableCreator(target.GetDBType())),
      helper_(std::make_unique<TTableCreateHelper>()) {
    command_->SetDictionary(&target.GetDictionary());
    command_->SetHelper(helper_.get());
    creator_->SetExecutor(&target.GetSqlExecutor());
    command_->SetCreator(creator_.get());
}

TDestTableCreator::~TDestTableCreator() = default;

bool TDestTableCreator::Execute() {
    // A table source is described by the source dictionary's table info, which the mapper converts
    // to the target's kind and schema under the table name from the table options.
    if (auto* table = dynamic_cast<TTableSourceOptions*>(source_); table != nullptr) {
        TTableInfoMapper mapper([this](const std::string& schema, const std::string& name, TTableInfo& info) {
            info = sourceFactory_.GetDictionary().GetTableInfo(schema, name);
        });
        const std::unique_ptr<TTableInfo> info =
            mapper.Map(sourceFactory_.GetDBType(), table->SchemaOptions.Schema, table->GetItemName(), schema_,
                       targetKind_, table->TableOptions.TableName);
        return command_->ShowTable(*info);
    }
    // Any other source is treated as a query: its structure is refreshed, then its field kinds are
    // mapped to the target kind's types.
    helper_->Schema = schema_;
    helper_->TableName = source_->GetItemName();
    source_->RefreshStruct();
    helper_->MapQueryColumns(source_->TableStruct().GetFieldKindNames(), targetKind_);
    return command_->NewTable();
}

}  // namespace tessaport
