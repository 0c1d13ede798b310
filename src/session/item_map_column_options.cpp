/*
 * Implements the source and destination columns of a Tables To Tables table map, both pointing at
 * a row list owned elsewhere and attached through SetItems. The destination side loads and saves
 * the rows and the per-source field maps. During a run it is driven table by table:
 * PrepareDestTable or UseExistingTable decides whether the target table is new and sets flags that
 * ApplyFieldsMap then reads. ApplyFieldsMap uses those flags to choose between an automatic
 * column-for-column map and the stored one, after which FinishTableCreations creates the pending
 * indexes. Table creation goes through one TCreateDestTableCommand, built lazily and kept for
 * later tables.
 */
#include "session/item_map_column_options.h"

#include <algorithm>

#include "log/log.h"
#include "db/create_dest_table_command.h"
#include "db/db_dictionary.h"
#include "db/db_object_factory.h"
#include "db/field_type.h"
#include "db/rtti_util.h"
#include "db/sql_executor.h"
#include "db/table_struct.h"
#include "db/type_map.h"
#include "platform/error.h"
#include "platform/ini_file.h"
#include "platform/strings.h"
#include "session/delimited_text.h"
#include "session/dest_set_options.h"
#include "session/fields_map_translator.h"
#include "session/session_file.h"
#include "session/session_stores.h"
#include "session/source_set_options.h"

namespace tessaport {

// ---- TItemMapSourceColumnOptions

bool TItemMapSourceColumnOptions::Equals(const TDataConvertModel& other) const {
    // No state of its own is compared, so any two instances of the same class are equal.
    return SameClass(*this, other) != nullptr;
}

void TTableItemMapSourceColumnOptions::LoadFromFile(TIniFile& file, const std::string& section) {
    // Without attached rows the file is not read.
    if (items_ == nullptr) return;
    items_->clear();
    // The first key with a non-empty value wins and later keys are ignored; if all are empty the
    // rows stay cleared.
    for (const char* key : {"SelectedItems", "SelectedTables", "Tables"}) {
        const std::string text = file.ReadString(section, key);
        if (text.empty()) continue;
        for (const std::string& name : FromDelimitedText(text)) items_->push_back({true, name, ""});
        return;
    }
}

// ---- TItemMapDestColumnOptions

std::string TItemMapDestColumnOptions::GetDestName(int index) const {
    // A negative or past-the-end index, or having no attached rows, gives an empty name.
    if (items_ == nullptr || index < 0 || static_cast<size_t>(index) >= items_->size()) return {};
    return (*items_)[static_cast<size_t>(index)].DestName;
}

// ---- TTableItemMapDestColumnOptions

TTableItemMapDestColumnOptions::TTableItemMapDestColumnOptions() = default;

TTableItemMapDestColumnOptions::~TTableItemMapDestColumnOptions() = default;

void TTableItemMapDestColumnOptions::SaveToFile(TIniFile& file, const std::string& section) {
    // With no attached rows an empty map is written.
    file.WriteString(section, "TableMaps", FormatTableMaps(items_ != nullptr ? *items_ : std::vector<TItemMapItem>{}));
    file.WriteString(section, "FieldsMaps", ToDelimitedText(FieldsMaps));
}

void TTableItemMapDestColumnOptions::LoadFromFile(TIniFile& file, const std::string& section) {
    // Only a missing key is an error; a present but empty value yields no rows.
    if (!file.ValueExists(section, "TableMaps")) {
        throw TError(SessionKeyErrorText(file, section, "TableMaps",
                                         "missing; a Tables To Tables session needs its table map."));
    }
    const std::string tableMaps = file.ReadString(section, "TableMaps");
    std::vector<TItemMapItem> rows;
    if (!tableMaps.empty()) rows = ParseTableMaps(tableMaps, SessionKeyErrorText(file, section, "TableMaps", ""));
    // The parsed rows replace the attached ones only when rows are attached.
    if (items_ != nullptr) *items_ = std::move(rows);

    FieldsMaps.clear();
    // Separators are normalized before the comma split, and the result replaces the earlier list.
    FieldsMaps = FromCommaText(NormalizeMapSeparators(file.ReadString(section, "FieldsMaps")));
}

bool TTableItemMapDestColumnOptions::Equals(const TDataConvertModel& other) const {
    const auto* o = SameClass(*this, other);
    // Only the field maps are compared, not the table map rows.
    return o != nullptr && FieldsMaps == o->FieldsMaps;
}

bool TTableItemMapDestColumnOptions::FindFieldsMap(const std::string& sourceName, std::string& fieldsMap) const {
    for (const std::string& entry : FieldsMaps) {
        const size_t equals = entry.find('=');
        // Entries without "=" are skipped; the name before the first "=" is matched ignoring case
        // and the first match wins, so "Orders=x" answers "ORDERS" with "x".
        if (equals != std::string::npos && SameText(entry.substr(0, equals), sourceName)) {
            fieldsMap = entry.substr(equals + 1);
            return true;
        }
    }
    return false;
}

void TTableItemMapDestColumnOptions::SetFieldsMap(const std::string& sourceName, const std::string& fieldsMap) {
    const std::string entry = sourceName + "=" + fieldsMap;
    for (std::string& existing : FieldsMaps) {
        const size_t equals = existing.find('=');
        // An existing entry for the name is replaced in place, otherwise one is appended, so this
        // method never adds a second entry for a name.
        if (equals != std::string::npos && SameText(existing.substr(0, equals), sourceName)) {
            existing = entry;
            return;
        }
    }
    FieldsMaps.push_back(entry);
}

TCreateDestTableCommand& TTableItemMapDestColumnOptions::Command() {
    // Built on first use and then kept, so every later table creation reuses the same command and
    // its pending work.
    if (!command_) {
        TDBObjectFactory& target = TargetDBFactory();
        TDBObjectFactory& source = SourceDBFactory();
        command_ = std::make_unique<TCreateDestTableCommand>(
            target.GetDBType(), &target.GetSqlExecutor(),
            [&source](const std::string& schema, const std::string& table, TTableInfo& info) {
                info = source.GetDictionary().GetTableInfo(schema, table);
            });
    }
    return *command_;
}

void TTableItemMapDestColumnOptions::UseExistingTable(const std::string& name, bool createdFromSource) {
    newTable_ = false;
    createdFromSource_ = createdFromSource;
    // The destination set must be a TNItemDestSetOptions to reach its container.
    auto& destSet = CheckedCast<TNItemDestSetOptions>(*destSet_, "TDestSetOptions", "TNItemDestSetOptions");
    TDestSetContainOptions& container = destSet.ContainOptions();
    // The list is refreshed first so that a table created since the last check is found.
    container.RefreshTableList();
    if (container.IsNewTable(name)) throw TError("the target table " + name + " does not exist");
}

std::string TTableItemMapDestColumnOptions::PrepareDestTable(const std::string& name) {
    // Both flags are reset so values from the previous table never carry over to this one.
    newTable_ = false;
    createdFromSource_ = false;
    auto& destSet = CheckedCast<TNItemDestSetOptions>(*destSet_, "TDestSetOptions", "TNItemDestSetOptions");
    TDestSetContainOptions& container = destSet.ContainOptions();
    container.RefreshTableList();
    // An existing table is used as it is, under the given name.
    if (!container.IsNewTable(name)) return name;
    newTable_ = true;

    auto* schemaContainer = dynamic_cast<TSchemaContainOptions*>(&container);
    // Only a schema container supplies a destination schema; any other container gives an empty
    // one.
    const std::string destSchema = schemaContainer != nullptr ? schemaContainer->SchemaOptions.Schema : std::string();
    TDBObjectFactory& target = TargetDBFactory();
    std::string created;
    TSourceOptions& source = sourceSet_->SourceOptions();
    // A table source is copied by its definition; any other source is treated as a query whose
    // columns are mapped by field kind.
    if (auto* table = dynamic_cast<TTableSourceOptions*>(&source)) {
        Command().CreateFromSourceTable(SourceDBFactory().GetDBType(), table->TableOptions.Schema, created, name,
                                        destSchema, target.GetDBType(), table->GetItemName());
    } else {
        // A query: the field kinds of its columns give the types.
        source.FillTableStruct();
        TTableStruct& description = source.TableStruct();
        TFieldKindTypeMap typeMap;
        typeMap.SelectKind(target.GetDBType());
        TNameValueList columns;
        for (const std::string& column : description.FieldNames)
            columns.Add(column, typeMap.TypeForFieldKind(std::string(FieldTypeName(description.FieldKind(column)))));
        Command().CreateFromColumns(destSchema, name, created, columns);
    }
    // The command may report the name it actually created; when it reports none, the requested
    // name is used.
    return created.empty() ? name : created;
}

void TTableItemMapDestColumnOptions::ApplyFieldsMap(const std::string& sourceName) {
    TSourceOptions& source = sourceSet_->SourceOptions();
    TDestOptions& dest = destSet_->DestOptions();
    TFieldsMapStringTranslator translator(source, dest);
    std::string fieldsMap;
    // Auto mapping applies to a table just created, and to one made from the source earlier when
    // no map is stored for it; in the latter case a stored map takes precedence.
    if (newTable_ || (createdFromSource_ && !FindFieldsMap(sourceName, fieldsMap))) {
        // The new table has the source's columns: column k goes to field k.
        source.SelectAllColumns();
        dest.ClearFieldInfos();
        dest.FillAutoDetectFields();
        // Only a freshly created table records its generated map, so later runs find it in
        // FieldsMaps.
        if (newTable_) SetFieldsMap(sourceName, translator.ToFieldsMapString());
        return;
    }
    // Every other case needs a stored map and fails without one.
    if (!FindFieldsMap(sourceName, fieldsMap))
        throw TError("No field map for the source table \"" + sourceName + "\" in FieldsMaps.");
    translator.FromFieldsMapString(fieldsMap);
}

void TTableItemMapDestColumnOptions::FinishTableCreations() {
    // Nothing is done unless the last PrepareDestTable created a table and the command exists.
    if (newTable_ && command_) command_->CreatePendingIndexes();
}

}  // namespace tessaport
