/*
 * Models the destination tables of a session as a set behind one TDestOptions object, which the
 * session object factory creates for the item type. T1ItemDestSetOptions forwards saving, loading,
 * comparison and description to that one destination. TNItemDestSetOptions keeps a container
 * created by the same factory; for each source item, that container derives a table name and
 * re-aims the shared destination through ConfigureDestOptions. TSchemaContainOptions is such a
 * container: a target schema plus a common load type, with the schema's table list fetched from
 * the target factory captured at construction.
 */
#include "session/dest_set_options.h"

#include <algorithm>

#include "db/db_global_store.h"
#include "db/access/db_access.h"
#include "db/db_dictionary.h"
#include "db/db_object_factory.h"
#include "db/rtti_util.h"
#include "platform/strings.h"
#include "session/session_object_factory.h"

namespace tessaport {

// ---- TDestSetOptions

TDestSetOptions::TDestSetOptions(TConvertSessionObjectFactory& factory, std::string itemType)
    : itemType_(std::move(itemType)), destOptions_(factory.NewDestOptions(itemType_)) {}

TDestSetOptions::~TDestSetOptions() = default;

// ---- T1ItemDestSetOptions

void T1ItemDestSetOptions::SaveToFile(TIniFile& file, const std::string& section) {
    DestOptions().SaveToFile(file, section);
}

void T1ItemDestSetOptions::LoadFromFile(TIniFile& file, const std::string& section) {
    DestOptions().LoadFromFile(file, section);
    // The table structure is described only after the options are loaded, since it depends on the
    // table name just read.
    DestOptions().LoadTableStruct();
}

bool T1ItemDestSetOptions::Equals(const TDataConvertModel& other) const {
    const auto* o = SameClass(*this, other);
    return o != nullptr && DestOptions().Equals(o->DestOptions());
}

std::string T1ItemDestSetOptions::Describe() {
    // The base description comes first, then the destination's, separated by a CRLF.
    return TDataConvertModel::Describe() + "\r\n" + DestOptions().Describe();
}

std::string T1ItemDestSetOptions::GetDisplayName() const {
    // Nothing to describe while no table is chosen.
    if (DestOptions().GetItemName().empty()) return {};
    return DestOptions().GetDisplayName();
}

// ---- TSchemaContainOptions

TSchemaContainOptions::TSchemaContainOptions() : factory_(UDBGlobalStore::targetFactory) {
    try {
        // A failure here during construction leaves an empty list, whereas the refresh in
        // LoadFromFile lets the exception through.
        RefreshTableList();
    } catch (const std::exception&) {
        TableList.clear();
    }
}

void TSchemaContainOptions::SaveToFile(TIniFile& file, const std::string& section) {
    SchemaOptions.SaveToFile(file, section);
    LoadTypeOptions.SaveToFile(file, section);
}

void TSchemaContainOptions::LoadFromFile(TIniFile& file, const std::string& section) {
    SchemaOptions.LoadFromFile(file, section);
    LoadTypeOptions.LoadFromFile(file, section);
    // The list is refreshed after the schema is loaded because it holds that schema's tables.
    RefreshTableList();
}

bool TSchemaContainOptions::Equals(const TDataConvertModel& other) const {
    const auto* o = SameClass(*this, other);
    return o != nullptr && SchemaOptions.Equals(o->SchemaOptions) && LoadTypeOptions.Equals(o->LoadTypeOptions);
}

void TSchemaContainOptions::RefreshTableList() {
    TableList.clear();
    // Without a connected target the list stays empty, so IsNewTable then reports every name as
    // new.
    if (factory_ == nullptr || !factory_->GetConnection().Connected()) return;
    TableList = factory_->GetDictionary().GetTables(SchemaOptions.Schema);
}

void TSchemaContainOptions::ConfigureDestOptions(TDestOptions& options, const std::string& tableName) {
    // options must be a TTableDestOptions; the schema, table name and load type are copied from
    // this container before the table structure is read.
    auto& table = CheckedCast<TTableDestOptions>(options, "TDestOptions", "TTableDestOptions");
    table.SetSchema(SchemaOptions.Schema);
    table.TableOptions.TableName = tableName;
    table.TableOptions.LoadType = LoadTypeOptions.LoadType;
    // Field infos of the previously configured table are dropped so they do not apply to the new
    // one.
    table.ClearFieldInfos();
    table.LoadTableStruct();
}

bool TSchemaContainOptions::IsNewTable(const std::string& name) const {
    // Example: with TableList {"Orders"}, "ORDERS" is not new and "Items" is.
    return std::none_of(TableList.begin(), TableList.end(), [&](const std::string& table) { return SameText(table, name); });
}

std::string TSchemaContainOptions::GetDisplayName() const {
    if (!SchemaOptions.Schema.empty()) return SchemaOptions.Schema;
    // Without a target factory there is no database name to fall back on.
    if (factory_ == nullptr) return {};
    return factory_->GetConnection().Database();
}

std::string TSchemaContainOptions::MakeTableName(const std::string& sourceItemName) const {
    // Example: "dir\sub/file" becomes "dir_sub_file"; other characters pass through unchanged.
    return ReplaceAll(ReplaceAll(sourceItemName, "\\", "_"), "/", "_");
}

// ---- TNItemDestSetOptions

TNItemDestSetOptions::TNItemDestSetOptions(TConvertSessionObjectFactory& factory, const std::string& itemType)
    : TDestSetOptions(factory, itemType), containOptions_(factory.NewDestSetContainOptions(itemType)) {}

TNItemDestSetOptions::~TNItemDestSetOptions() = default;

void TNItemDestSetOptions::SaveToFile(TIniFile& file, const std::string& section) {
    // Only the container's keys are saved; the shared destination options are not, since
    // SelectItem reconfigures them per item.
    containOptions_->SaveToFile(file, section);
}

void TNItemDestSetOptions::LoadFromFile(TIniFile& file, const std::string& section) {
    containOptions_->LoadFromFile(file, section);
}

bool TNItemDestSetOptions::Equals(const TDataConvertModel& other) const {
    const auto* o = SameClass(*this, other);
    // Two sets compare equal when their containers do; the destination options are not compared.
    return o != nullptr && containOptions_->Equals(*o->containOptions_);
}

void TNItemDestSetOptions::SelectItem(const std::string& sourceItemName) {
    const std::string tableName = containOptions_->MakeTableName(sourceItemName);
    // Configuring the options describes the table as well; a second look at
    // the target would find the same structure.
    containOptions_->ConfigureDestOptions(DestOptions(), tableName);
}

}  // namespace tessaport
