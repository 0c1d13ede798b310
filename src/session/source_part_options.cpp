/*
 * Stores and restores the pieces of the source side in one ini section: a schema with a flag for
 * views, a table name, a query text and a list of selected items. On load, older key names are
 * used as fallbacks. The schema options take the source factory from the global store when they
 * are built, and ask its dictionary for tables and views; without a connection the list stays as
 * it was. A query is saved with its line breaks replaced by a marker, so it fits on one ini line,
 * and it comes back with CR LF. Equals compares only the stored values.
 */
#include "session/source_part_options.h"

#include <algorithm>

#include "db/db_global_store.h"
#include "db/access/db_access.h"
#include "db/db_dictionary.h"
#include "db/db_object_factory.h"
#include "platform/ini_file.h"
#include "platform/strings.h"
#include "session/delimited_text.h"
#include "session/item_map_item.h"

namespace tessaport {

namespace {

constexpr const char* kLineBreakMark = "{<br>}";

// A null factory, or any std::exception thrown by GetConnection or Connected, counts as not
// connected, so callers never see the exception.
bool IsConnected(TDBObjectFactory* factory) {
    try {
        return factory != nullptr && factory->GetConnection().Connected();
    } catch (const std::exception&) {
        return false;
    }
}

// CR LF is replaced before a lone CR: "a\r\nb\rc" becomes "a\nb\nc". In the other order, each CR
// LF would turn into two breaks.
std::string NormalizedLineBreaks(const std::string& text) {
    return ReplaceAll(ReplaceAll(text, "\r\n", "\n"), "\r", "\n");
}

}  // namespace

// Every style of line break becomes the same marker: "a\r\nb\nc" becomes "a{<br>}b{<br>}c".
std::string EscapeLineBreaks(const std::string& text) {
    return ReplaceAll(NormalizedLineBreaks(text), "\n", kLineBreakMark);
}

// The marker always comes back as CR LF, so a text saved with LF reloads with CR LF. The query
// Equals normalizes breaks, so that round trip still compares equal.
std::string UnescapeLineBreaks(const std::string& text) {
    return ReplaceAll(text, kLineBreakMark, "\r\n");
}

// ---- TSourceSchemaOptions

TSourceSchemaOptions::TSourceSchemaOptions() : factory_(UDBGlobalStore::sourceFactory) {
    // A session made before logon starts without a schema and tables.
    if (!IsConnected(factory_)) return;
    // If GetCurrentSchema throws, Schema keeps its default. If only the table listing throws,
    // Schema is set and the list is left empty.
    try {
        Schema = factory_->GetDictionary().GetCurrentSchema();
        RefreshTableList();
    } catch (const std::exception&) {
        TableList.clear();
    }
}

void TSourceSchemaOptions::SaveToFile(TIniFile& file, const std::string& section) {
    file.WriteString(section, "SourceSchema", Schema);
    file.WriteBool(section, "ShowViews", ShowViews);
}

void TSourceSchemaOptions::LoadFromFile(TIniFile& file, const std::string& section) {
    std::string schema = file.ReadString(section, "SourceSchema");
    // "Schema" is read only when "SourceSchema" is empty. When both are empty, the schema from the
    // constructor stays.
    if (schema.empty()) schema = file.ReadString(section, "Schema");
    if (!schema.empty()) Schema = schema;
    // ShowViews is false when the key is absent. When the source is not connected, the list is not
    // rebuilt and keeps its old entries.
    ShowViews = file.ReadBool(section, "ShowViews", false);
    if (IsConnected(factory_)) RefreshTableList();
}

bool TSourceSchemaOptions::Equals(const TDataConvertModel& other) const {
    const auto* o = SameClass(*this, other);
    return o != nullptr && Schema == o->Schema && ShowViews == o->ShowViews;
}

// The list is cleared first, so a null factory gives an empty list. Views go after tables.
// Exceptions from the dictionary reach the caller; the constructor catches them.
void TSourceSchemaOptions::RefreshTableList() {
    TableList.clear();
    if (factory_ == nullptr) return;
    TDBDictionary& dictionary = factory_->GetDictionary();
    TableList = dictionary.GetTables(Schema);
    if (ShowViews) {
        const std::vector<std::string> views = dictionary.GetViews(Schema);
        TableList.insert(TableList.end(), views.begin(), views.end());
    }
}

// ---- TSourceTableOptions

void TSourceTableOptions::SaveToFile(TIniFile& file, const std::string& section) {
    file.WriteString(section, "SourceTable", TableName);
}

void TSourceTableOptions::LoadFromFile(TIniFile& file, const std::string& section) {
    TableName = file.ReadString(section, "SourceTable");
    // Older files store the table under "Table".
    if (TableName.empty()) TableName = file.ReadString(section, "Table");
}

bool TSourceTableOptions::Equals(const TDataConvertModel& other) const {
    const auto* o = SameClass(*this, other);
    return o != nullptr && TableName == o->TableName;
}

// ---- TSourceQueryOptions

void TSourceQueryOptions::SaveToFile(TIniFile& file, const std::string& section) {
    file.WriteString(section, "Sql", EscapeLineBreaks(Sql));
}

void TSourceQueryOptions::LoadFromFile(TIniFile& file, const std::string& section) {
    Sql = UnescapeLineBreaks(file.ReadString(section, "Sql"));
}

bool TSourceQueryOptions::Equals(const TDataConvertModel& other) const {
    const auto* o = SameClass(*this, other);
    // Both texts are trimmed and their breaks normalized, so "select 1\r\n" equals "select 1".
    return o != nullptr && NormalizedLineBreaks(Trim(Sql)) == NormalizedLineBreaks(Trim(o->Sql));
}

// ---- TSourceItemsOptions

void TSourceItemsOptions::SaveToFile(TIniFile& file, const std::string& section) {
    file.WriteString(section, "SelectedItems", ToDelimitedText(Items));
}

void TSourceItemsOptions::LoadFromFile(TIniFile& file, const std::string& section) {
    // The first key with a non-empty value wins, in this order; later keys are ignored.
    for (const char* key : {"SelectedItems", "Tables", "Collections"}) {
        const std::string text = file.ReadString(section, key);
        if (!text.empty()) {
            Items = FromDelimitedText(text);
            return;
        }
    }
    Items.clear();
    // With none of the three keys set, the names come from the source names of "TableMaps". Items
    // is cleared first, so a file with none of these keys gives an empty list.
    const std::string maps = file.ReadString(section, "TableMaps");
    if (maps.empty()) return;
    try {
        for (const TItemMapItem& item : ParseTableMaps(maps, "")) Items.push_back(item.SourceName);
    } catch (const std::exception&) {
        // The map itself reports a damaged text when it is loaded.
        Items.clear();
    }
}

bool TSourceItemsOptions::Equals(const TDataConvertModel& other) const {
    const auto* o = SameClass(*this, other);
    return o != nullptr && Items == o->Items;
}

int TSourceItemsOptions::IndexOf(const std::string& name) const {
    // The first case-insensitive match is returned.
    const auto it = std::find_if(Items.begin(), Items.end(), [&](const std::string& item) { return SameText(item, name); });
    return it == Items.end() ? -1 : static_cast<int>(it - Items.begin());
}

}  // namespace tessaport
