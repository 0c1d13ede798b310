/*
 * Holds the source side of a conversion. The base class keeps the selected columns as zero-based
 * index strings, the preview columns and rows, and a database reader made on first use. The table
 * and query subclasses supply the SQL, the table structure and the display name. LoadPreview fills
 * the preview. PrepareConvert reuses or reloads that preview, checks the selection, fills the
 * table structure and readies the reader. GetDataReader then hands the reader to the conversion.
 * Session files store the column indexes one-based.
 */
#include "session/source_options.h"

#include <algorithm>
#include <utility>

#include "platform/app_config.h"
#include "db/db_global_store.h"
#include "convert/data_reader.h"
#include "convert/filter_data_reader.h"
#include "db/access/db_access.h"
#include "db/db_helper.h"
#include "db/db_kinds.h"
#include "db/db_logon.h"
#include "convert/db_convert_object_factory.h"
#include "db/db_object_factory.h"
#include "db/rtti_util.h"
#include "db/table_struct.h"
#include "platform/error.h"
#include "platform/ini_file.h"
#include "platform/strings.h"
#include "session/delimited_text.h"
#include "session/session_file.h"

namespace tessaport {

namespace {

constexpr const char* kCrLf = "\r\n";

// One field kind name per line, joined with CR LF.
std::string FieldKindLines(const TTableStruct& table) {
    return table.GetFieldKindNames().ToText(kCrLf);
}

}  // namespace

// The dialect helper is created through TRttiUtil by class name derived from the database kind,
// and typed as TDBHelper.
std::unique_ptr<TDBHelper> CreateDialectHelper(const std::string& kind) {
    return TRttiUtil::CreateAs<TDBHelper>(QualifiedClassName(kind, "DBHelper"), "TDBHelper");
}

// ---- TSourceOptions

TSourceOptions::TSourceOptions()
    : tableStruct_(std::make_unique<TDBTableStruct>()),
      columnAdapter_(std::make_unique<TPartColumnDataReaderAdapter>()),
      factory_(UDBGlobalStore::sourceFactory) {
    // With no source factory in the store, the structure gets no factory, and Factory() throws on
    // first use.
    if (factory_ != nullptr) tableStruct_->SetFactory(factory_);
}

TSourceOptions::~TSourceOptions() = default;

TDBObjectFactory& TSourceOptions::Factory() const {
    if (factory_ == nullptr) throw TError("No source database object factory.");
    return *factory_;
}

TDBDictionary* TSourceOptions::SourceDictionary() const {
    // Unlike Factory(), a missing factory yields nullptr here instead of an error.
    return factory_ != nullptr ? &factory_->GetDictionary() : nullptr;
}

TDBConnection& TSourceOptions::SourceConnection() const {
    return Factory().GetConnection();
}

TTableStruct& TSourceOptions::TableStruct() {
    return *tableStruct_;
}

TDBTableStruct& TSourceOptions::DBTableStruct() {
    return *tableStruct_;
}

void TSourceOptions::SaveToFile(TIniFile& file, const std::string& section) {
    std::vector<std::string> parts;
    parts.reserve(SelectedColumns.size());
    // Indexes are written one-based: {"0","2"} is saved as "1|3". An index that is not a number
    // counts as 0 and is written as "1".
    for (const std::string& index : SelectedColumns) parts.push_back(std::to_string(StrToIntDef(index, 0) + 1));
    file.WriteString(section, "Columns", Join(parts, "|"));
}

void TSourceOptions::LoadFromFile(TIniFile& file, const std::string& section) {
    const std::string text = file.ReadString(section, "Columns");
    std::vector<std::string> selection;
    if (!text.empty()) {
        // This is the inverse of SaveToFile: "1|3" becomes {"0","2"}. Any part that is not an
        // integer throws with the key's location, and an empty value gives an empty selection.
        for (const std::string& part : Split(text, '|')) {
            const auto number = ParseInt(part);
            if (!number) {
                throw TError(SessionKeyErrorText(file, section, "Columns",
                                                 "'" + part + "' is not a valid integer value."));
            }
            selection.push_back(std::to_string(*number - 1));
        }
    }
    // The selection is replaced only after every part has parsed, so a failed load leaves the
    // previous selection in place.
    SelectedColumns = std::move(selection);
}

bool TSourceOptions::Equals(const TDataConvertModel& other) const {
    const auto* o = dynamic_cast<const TSourceOptions*>(&other);
    // The typeid check keeps a base object and a subclass object with equal columns from comparing
    // equal.
    return o != nullptr && typeid(*o) == typeid(*this) && SelectedColumns == o->SelectedColumns;
}

std::string TSourceOptions::Describe() {
    return TDataConvertModel::Describe() + kCrLf + "Source:" + GetDisplayName();
}

void TSourceOptions::LoadPreview() {
    // Clearing comes first, so an item-less source ends with an empty preview and structure.
    previewKept_ = false;
    ColumnNames.clear();
    PreviewRows.clear();
    tableStruct_->Clear();
    if (!HasItem()) return;
    PreparePreviewReader();
    TDBReader& reader = *reader_;
    reader.OpenFirst(kPreviewRows);
    try {
        const int count = reader.ColumnCount();
        for (int i = 0; i < count; ++i) ColumnNames.push_back(reader.FieldName(i));
        // Rows up to the preview size; a count that failed (-1) still shows
        // the rows there are.
        for (int row = 0; row < kPreviewRows && reader.HasNext(); ++row) {
            std::vector<std::string> values;
            values.reserve(static_cast<size_t>(count));
            for (int i = 0; i < count; ++i) values.emplace_back(reader.Value(i));
            PreviewRows.push_back(std::move(values));
            // The reader is not advanced after the last preview row, so with a limit of N it moves
            // forward at most N−1 times.
            if (row + 1 < kPreviewRows) reader.Next();
        }
    } catch (...) {
        // The reader is closed on any failure before the exception continues.
        reader.Close();
        throw;
    }
    reader.Close();
}

void TSourceOptions::KeepPreviewForConvert() {
    // The display name is recorded so that PrepareConvert can reuse this preview only while the
    // same item is chosen.
    previewKept_ = true;
    previewKeptFor_ = GetDisplayName();
}

TDBReader& TSourceOptions::EnsureReader() {
    if (reader_) return *reader_;
    // Made on first use, on the source connection as it is then: a session
    // can be built before the logon.
    TDBConvertObjectFactory readers;
    readers.SetConnection(&Factory().GetConnection());
    reader_ = readers.CreateReaderWithFetch();
    return *reader_;
}

TDataReader& TSourceOptions::GetDataReader() {
    if (!reader_) throw TError("The source reader is not prepared.");
    // The raw reader is used only when the selection is exactly 0..n−1 in order, for example
    // {"0","1","2"} for three columns. A subset or reordering such as {"2","0"} is served through
    // the column adapter.
    bool all = SelectedColumns.size() == ColumnNames.size();
    for (size_t i = 0; all && i < SelectedColumns.size(); ++i) all = SelectedColumns[i] == std::to_string(i);
    if (all) return *reader_;
    return columnAdapter_->Wrap(*reader_, SelectedColumns);
}

void TSourceOptions::CheckColumnSelection() {
    // With no columns, last is −1, so every index is out of range. One bad index clears the whole
    // selection, which PrepareConvert then turns into all columns.
    const int64_t last = static_cast<int64_t>(ColumnNames.size()) - 1;
    for (const std::string& index : SelectedColumns) {
        const auto number = ParseInt(index);
        if (!number || *number > last || *number < 0) {
            SelectedColumns.clear();
            return;
        }
    }
}

const TSampleRows& TSourceOptions::ConvertSampleRows() {
    // Rows are projected onto the selected columns, and an index outside a row gives an empty
    // string. The returned rows live in a member that the next call overwrites.
    if (SelectedColumns.empty()) return PreviewRows;
    sampleRows_.clear();
    for (const std::vector<std::string>& row : PreviewRows) {
        std::vector<std::string> values;
        values.reserve(SelectedColumns.size());
        for (const std::string& index : SelectedColumns) {
            const int at = StrToIntDef(index, -1);
            values.push_back(at >= 0 && static_cast<size_t>(at) < row.size() ? row[static_cast<size_t>(at)]
                                                                              : std::string());
        }
        sampleRows_.push_back(std::move(values));
    }
    return sampleRows_;
}

void TSourceOptions::SelectAllColumns() {
    SelectedColumns.clear();
    for (size_t i = 0; i < ColumnNames.size(); ++i) SelectedColumns.push_back(std::to_string(i));
}

std::vector<std::string> TSourceOptions::SelectedColumnNames() const {
    std::vector<std::string> names;
    for (const std::string& index : SelectedColumns) {
        const auto number = ParseInt(index);
        // Indexes that do not name a preview column are skipped without error.
        if (number && *number >= 0 && static_cast<size_t>(*number) < ColumnNames.size())
            names.push_back(ColumnNames[static_cast<size_t>(*number)]);
    }
    return names;
}

void TSourceOptions::PrepareConvert() {
    BeforePrepare();
    if (!HasItem()) throw TError("No source item is chosen: " + GetDisplayName());
    // std::exchange clears the flag, so a kept preview is reused at most once, and only for the
    // item it was kept for.
    const bool kept = std::exchange(previewKept_, false) && previewKeptFor_ == GetDisplayName();
    if (!kept) LoadPreview();
    // The selection is checked against the preview's columns before the table structure and the
    // reader use it.
    CheckColumnSelection();
    if (SelectedColumns.empty()) SelectAllColumns();
    FillTableStruct();
    PrepareConvertReader();
}

// ---- TTableSourceOptions

TTableSourceOptions::TTableSourceOptions() {
    // The helper exists only when a source factory was present. Without it, QualifiedTableName
    // throws.
    if (factory_ != nullptr) helper_ = CreateDialectHelper(factory_->GetDBType());
    TableOptions.Schema = SchemaOptions.Schema;
}

TTableSourceOptions::~TTableSourceOptions() = default;

void TTableSourceOptions::SaveToFile(TIniFile& file, const std::string& section) {
    TSourceOptions::SaveToFile(file, section);
    SchemaOptions.SaveToFile(file, section);
    TableOptions.SaveToFile(file, section);
    // Explicit field names take precedence. Otherwise the names come from the selected column
    // indexes.
    const std::vector<std::string> names = SelectedFieldNames.empty() ? SelectedColumnNames() : SelectedFieldNames;
    file.WriteString(section, "SelectedFields", ToDelimitedText(names));
}

void TTableSourceOptions::LoadFromFile(TIniFile& file, const std::string& section) {
    TSourceOptions::LoadFromFile(file, section);
    SchemaOptions.LoadFromFile(file, section);
    TableOptions.LoadFromFile(file, section);
    TableOptions.Schema = SchemaOptions.Schema;
    TableOptions.ShowViews = SchemaOptions.ShowViews;
    SelectedFieldNames.clear();
    // SelectedFields is read back only for a section named "Unload", compared as SameText does.
    // Any other section leaves the list empty, although saving always writes it.
    if (SameText(section, "Unload")) {
        SelectedFieldNames = FromCommaText(file.ReadString(section, "SelectedFields"));
    }
}

bool TTableSourceOptions::Equals(const TDataConvertModel& other) const {
    // SameClass gives the other object as this class, or nullptr.
    const auto* o = SameClass(*this, other);
    return o != nullptr && TSourceOptions::Equals(other) && SchemaOptions.Equals(o->SchemaOptions) &&
           TableOptions.Equals(o->TableOptions);
}

std::string TTableSourceOptions::Describe() {
    return TSourceOptions::Describe() + kCrLf + "Source Field Kinds:" + kCrLf + FieldKindLines(*tableStruct_) +
           kCrLf + "Source Field DB Type:" + kCrLf + tableStruct_->DBFieldTypes.ToText(kCrLf);
}

TDataReader& TTableSourceOptions::GetDataReader() {
    // For tables the selection is already in the SELECT list built by BuildSelectSql, so the
    // column adapter is not used.
    if (!reader_) throw TError("The source reader is not prepared.");
    return *reader_;
}

std::string TTableSourceOptions::QualifiedTableName() const {
    if (!helper_) throw TError("No source database object factory.");
    return helper_->QualifiedName(Trim(TableOptions.Schema), Trim(TableOptions.TableName));
}

void TTableSourceOptions::PreparePreviewReader() {
    EnsureReader();
    reader_->SetSourceKind("Table");
    reader_->SetSchemaName(TableOptions.Schema);
    reader_->SetTableName(Trim(TableOptions.TableName));
    // The preview reads every column. PrepareConvertReader then replaces this SQL with the
    // selected ones.
    reader_->SetSql("select * from " + QualifiedTableName());
}

void TTableSourceOptions::PrepareConvertReader() {
    PreparePreviewReader();
    reader_->SetSql(BuildSelectSql());
}

std::string TTableSourceOptions::BuildSelectSql() const {
    const std::vector<std::string> names = SelectedFieldNames.empty() ? SelectedColumnNames() : SelectedFieldNames;
    return "select " + helper_->QuoteNameList(names) + " from " + QualifiedTableName();
}

void TTableSourceOptions::FillTableStruct() {
    TDBTableStruct& table = DBTableStruct();
    table.Clear();
    table.Schema = TableOptions.Schema;
    table.TableName = Trim(TableOptions.TableName);
    table.FillStruct();
    // The names are applied after FillStruct has read the table's own structure.
    table.SetFieldNames(SelectedFieldNames.empty() ? SelectedColumnNames() : SelectedFieldNames);
}

std::string TTableSourceOptions::GetDisplayName() const {
    std::string logon;
    if (factory_ != nullptr) logon = factory_->GetLogon().ConnectionDisplayName();
    const std::string schema = Trim(TableOptions.Schema);
    // Schema "S" and table "T" give "DB: <logon>, Table: S.T". A blank schema drops the prefix,
    // and a non-blank one is shown untrimmed.
    return "DB: " + logon + ", Table: " + (schema.empty() ? std::string() : TableOptions.Schema + ".") +
           Trim(TableOptions.TableName);
}

std::string TTableSourceOptions::GetItemName() const {
    return Trim(TableOptions.TableName);
}

void TTableSourceOptions::SetItemName(const std::string& name) {
    TableOptions.TableName = name;
    itemName_ = name;
}

bool TTableSourceOptions::HasItem() const {
    return !Trim(TableOptions.TableName).empty();
}

void TTableSourceOptions::SetSchema(const std::string& schema) {
    SchemaOptions.Schema = schema;
    TableOptions.Schema = schema;
}

// ---- TQuerySourceOptions

TQuerySourceOptions::TQuerySourceOptions() {
    // A query source has no table, so its item name is fixed.
    itemName_ = "Data";
}

void TQuerySourceOptions::SaveToFile(TIniFile& file, const std::string& section) {
    TSourceOptions::SaveToFile(file, section);
    QueryOptions.SaveToFile(file, section);
}

void TQuerySourceOptions::LoadFromFile(TIniFile& file, const std::string& section) {
    TSourceOptions::LoadFromFile(file, section);
    QueryOptions.LoadFromFile(file, section);
}

bool TQuerySourceOptions::Equals(const TDataConvertModel& other) const {
    const auto* o = SameClass(*this, other);
    return o != nullptr && TSourceOptions::Equals(other) && QueryOptions.Equals(o->QueryOptions);
}

std::string TQuerySourceOptions::Describe() {
    return TSourceOptions::Describe() + kCrLf + "Source Field Kinds:" + kCrLf + FieldKindLines(*tableStruct_);
}

std::string TQuerySourceOptions::StatementText() const {
    std::string sql = Trim(QueryOptions.Sql);
    // One trailing semicolon is dropped after trimming: "select 1;" becomes "select 1", while
    // "select 1;;" keeps one.
    if (!sql.empty() && sql.back() == ';') sql.pop_back();
    return sql;
}

void TQuerySourceOptions::PrepareConvertReader() {
    EnsureReader();
    reader_->SetSourceKind("Query");
    reader_->SetSchemaName("");
    reader_->SetTableName("");
    reader_->SetSql(StatementText());
}

void TQuerySourceOptions::FillTableStruct() {
    TDBTableStruct& table = DBTableStruct();
    table.Clear();
    table.FetchFieldNamesAndTypes(StatementText());
    const std::vector<std::string> names = SelectedColumnNames();
    // With no valid selection, the names fetched for the statement stay as they are.
    if (!names.empty()) table.SetFieldNames(names);
}

std::string TQuerySourceOptions::GetDisplayName() const {
    const std::string& sql = QueryOptions.Sql;
    // Text under 85 characters is shown whole. A 100-character statement shows its first 80
    // characters plus " ...".
    if (sql.size() < 85) return sql;
    return sql.substr(0, 80) + " ...";
}

bool TQuerySourceOptions::HasItem() const {
    return !StatementText().empty();
}

}  // namespace tessaport
