/*
 * Implements destination options. The base class keeps the ordered destination field names with
 * per-field format, NULLIF and flag lists. The table class saves schema and table options plus a
 * "DestFields" text, fills the table description, and picks a database or SQL-script writer.
 * PrepareConvert must run before ConvertDataWriter: LoadTableStruct fills the description, then
 * CreateWriter sets writer_. Writer creators are process-wide and are read only when a
 * TTableDestOptions is constructed.
 */
#include "session/dest_options.h"

#include <algorithm>

#include "db/access/db_access.h"
#include "db/db_global_store.h"
#include "convert/data_writer.h"
#include "convert/date_format_matcher.h"
#include "convert/sql_writer.h"
#include "convert/uni_db_writer.h"
#include "db/db_logon.h"
#include "convert/db_convert_object_factory.h"
#include "db/db_object_factory.h"
#include "db/table_struct.h"
#include "platform/error.h"
#include "platform/ini_file.h"
#include "platform/strings.h"

namespace tessaport {

namespace {

constexpr const char* kCrLf = "\r\n";

// Function-local statics give one shared creator pair for all instances, empty until
// SetWriterCreators runs.
TTableDestOptions::TWriterCreator& DatabaseWriterCreator() {
    static TTableDestOptions::TWriterCreator creator;
    return creator;
}

TTableDestOptions::TWriterCreator& SqlFileWriterCreator() {
    static TTableDestOptions::TWriterCreator creator;
    return creator;
}

}  // namespace

// ---- TDestOptions

TDestOptions::~TDestOptions() = default;

// Any pair of TDestOptions subclasses can compare here. Flags are not compared.
bool TDestOptions::Equals(const TDataConvertModel& other) const {
    const auto* o = dynamic_cast<const TDestOptions*>(&other);
    return o != nullptr && FieldNames == o->FieldNames && Formats == o->Formats && NullIfs == o->NullIfs;
}

void TDestOptions::AddField(const TDestItemInfo& info, bool formatAsIs) {
    FieldNames.push_back(info.FieldName);
    // A format is kept only when both it and the field name are non-empty, and either formatAsIs
    // is set or the field is a date field.
    if (!info.Format.empty() && !info.FieldName.empty() && (formatAsIs || IsDateField(info.FieldName)))
        Formats.Set(info.FieldName, info.Format);
    if (!info.NullIf.empty()) NullIfs.Set(info.FieldName, info.NullIf);
    if (info.Flag) Flags.push_back(info.FieldName);
}

void TDestOptions::AddFieldInfo(const TDestItemInfo& info) {
    AddField(info, false);
}

void TDestOptions::AddFieldInfoAsIs(const TDestItemInfo& info) {
    AddField(info, true);
}

void TDestOptions::ClearFieldInfos() {
    FieldNames.clear();
    Formats.Clear();
    NullIfs.Clear();
    Flags.clear();
}

TDestItemInfo TDestOptions::FieldInfo(int index) const {
    TDestItemInfo info;
    // An index out of range returns an empty info with the flag false.
    if (index < 0 || static_cast<size_t>(index) >= FieldNames.size()) return info;
    info.FieldName = FieldNames[static_cast<size_t>(index)];
    info.Format = Formats.Value(info.FieldName);
    info.NullIf = NullIfs.Value(info.FieldName);
    // The flag lookup ignores case through SameText.
    info.Flag = std::any_of(Flags.begin(), Flags.end(), [&](const std::string& name) { return SameText(name, info.FieldName); });
    return info;
}

void TDestOptions::PrepareConvert() {
    LoadTableStruct();
    CreateWriter();
}

TDataWriter& TDestOptions::ConvertDataWriter() {
    // This throws until CreateWriter has run on this object.
    if (writer_ == nullptr) throw TError("The destination writer is not prepared.");
    return *writer_;
}

// ---- TTableDestOptions

void TTableDestOptions::SetWriterCreators(TWriterCreator databaseWriter, TWriterCreator sqlFileWriter) {
    // Only objects constructed afterwards use the new creators; existing ones keep the writers
    // made in their constructor.
    DatabaseWriterCreator() = std::move(databaseWriter);
    SqlFileWriterCreator() = std::move(sqlFileWriter);
}

TTableDestOptions::TTableDestOptions()
    : factory_(UDBGlobalStore::targetFactory), tableStruct_(std::make_unique<TDBTableStruct>()) {
    // factory_ may be null; then a database writer comes only from a creator, and TargetDatabase
    // throws.
    if (factory_ != nullptr) tableStruct_->SetFactory(factory_);
    // The matcher is bound to tableStruct_, so IsDateField answers from whatever LoadTableStruct
    // last filled.
    dateMatcher_ = std::make_unique<TTableDateFormatMatcher>(*tableStruct_);
    TableOptions.Schema = SchemaOptions.Schema;
    // An empty load type compares equal to Replace in Equals.
    TableOptions.LoadType = "";
    CreateWriters();
}

TTableDestOptions::~TTableDestOptions() {
    // writer_ does not own its writer; it points into databaseWriter_ or sqlFileWriter_.
    writer_ = nullptr;
}

void TTableDestOptions::CreateWriters() {
    // A set creator wins. Otherwise the factory's connection supplies the database writer. With
    // neither, databaseWriter_ stays null and CreateWriter throws unless an SQL file is named.
    if (DatabaseWriterCreator()) {
        databaseWriter_ = DatabaseWriterCreator()(*this);
    } else if (factory_ != nullptr) {
        TDBConvertObjectFactory writers;
        writers.SetConnection(&factory_->GetConnection());
        databaseWriter_ = writers.CreateWriter();
    }
    if (SqlFileWriterCreator())
        sqlFileWriter_ = SqlFileWriterCreator()(*this);
    else
        sqlFileWriter_ = std::make_unique<TSqlWriter>();
}

void TTableDestOptions::SaveToFile(TIniFile& file, const std::string& section) {
    SchemaOptions.SaveToFile(file, section);
    TableOptions.SaveToFile(file, section);
    file.WriteString(section, "DestFields", FieldsText());
}

void TTableDestOptions::LoadFromFile(TIniFile& file, const std::string& section) {
    SchemaOptions.LoadFromFile(file, section);
    TableOptions.LoadFromFile(file, section);
    // The schema options override whatever schema the table options read.
    TableOptions.Schema = SchemaOptions.Schema;
    std::string fields = file.ReadString(section, "DestFields");
    // "Fields" is read only when "DestFields" is empty or missing.
    if (fields.empty()) fields = file.ReadString(section, "Fields");
    // Clearing first means a section with no field text leaves no fields from before.
    ClearFieldInfos();
    if (!fields.empty()) ReadFieldsText(fields);
}

bool TTableDestOptions::Equals(const TDataConvertModel& other) const {
    const auto* o = SameClass(*this, other);
    if (o == nullptr || !SchemaOptions.Equals(o->SchemaOptions)) return false;
    // An empty load type is saved as "Replace", and an update key counts
    // only for the load types that use one.
    auto normalized = [](const TDestTableOptions& options) {
        TDestTableOptions copy = options;
        if (copy.LoadType.empty()) copy.LoadType = kLoadTypeReplace;
        // An empty load type and Replace compare equal, and so do two non-update, non-upsert load
        // types with different UpdateKeys.
        if (copy.LoadType != kLoadTypeUpdate && copy.LoadType != kLoadTypeUpsert) copy.UpdateKey.clear();
        return copy;
    };
    return normalized(TableOptions).Equals(normalized(o->TableOptions));
}

std::string TTableDestOptions::FieldsText() const {
    std::vector<std::string> entries;
    for (int i = 0; i < FieldInfoCount(); ++i) {
        const TDestItemInfo info = FieldInfo(i);
        // Each entry is name;db type;format;nullif and entries are joined by "|". A field ID with
        // type INT and NULLIF N gives "ID;INT;;N".
        entries.push_back(info.FieldName + ";" + tableStruct_->DBFieldTypes.Value(info.FieldName) + ";" + info.Format +
                          ";" + info.NullIf);
    }
    return Join(entries, "|");
}

void TTableDestOptions::ReadFieldsText(const std::string& text) {
    char separator = ';';
    // ";" wins if present anywhere. Otherwise the first of ",", "#", "*" found in the text is
    // used, so "ID,INT,N" splits at commas.
    if (text.find(';') == std::string::npos) {
        for (char candidate : {',', '#', '*'}) {
            if (text.find(candidate) != std::string::npos) {
                separator = candidate;
                break;
            }
        }
    }
    ClearFieldInfos();
    for (const std::string& entry : Split(text, '|')) {
        const std::vector<std::string> parts = Split(entry, separator);
        // Three parts mean name, type and NULLIF. Four or more mean name, type, format and NULLIF.
        // The type part and any parts past the fourth are ignored.
        if (parts.size() < 3) {
            // Clearing before the throw leaves no partial field list.
            ClearFieldInfos();
            throw TError("TTableDestOptions.LoadFromFile, Parse Fields Error.");
        }
        TDestItemInfo info;
        info.FieldName = parts[0];
        if (parts.size() == 3) {
            info.NullIf = parts[2];
        } else {
            info.Format = parts[2];
            info.NullIf = parts[3];
        }
        // Any non-empty format is kept as read, without the date-field check.
        AddFieldInfoAsIs(info);
    }
}

std::string TTableDestOptions::Describe() {
    return TDataConvertModel::Describe() + kCrLf + "Dest Selected Field Kinds:" + kCrLf +
           tableStruct_->GetFieldKindNames().ToText(kCrLf) + kCrLf + "Dest All Field DB Type:" + kCrLf +
           tableStruct_->DBFieldTypes.ToText(kCrLf);
}

TDBConnection& TTableDestOptions::TargetDatabase() const {
    if (factory_ == nullptr) throw TError("No target database object factory.");
    return factory_->GetConnection();
}

void TTableDestOptions::LoadTableStruct() {
    TDBTableStruct& table = *tableStruct_;
    table.Clear();
    const std::string tableName = Trim(TableOptions.TableName);
    // A blank table name leaves the description cleared, with no fields.
    if (tableName.empty()) return;
    table.Schema = TableOptions.Schema;
    table.TableName = tableName;
    // "Struct Only" is not passed on, so the description keeps the load type Clear gave it.
    if (!TableOptions.LoadType.empty() && TableOptions.LoadType != kLoadTypeStructOnly)
        table.LoadType = TableOptions.LoadType;
    table.KeyField = TableOptions.UpdateKey;
    table.FillStruct();
    // With no field names, the description keeps the fields FillStruct found. Otherwise it gets
    // FieldNames, the formats and the NULL markers.
    if (FieldNames.empty()) return;
    table.SetFieldNames(FieldNames);
    table.DateFormats = Formats;
    table.NullMarkers = NullIfs;
}

TDataWriter& TTableDestOptions::CreateWriter() {
    // A non-empty SqlFileName selects the script writer; otherwise the database writer is used.
    const bool toFile = !TableOptions.SqlFileName.empty();
    TDataWriter* writer = toFile ? sqlFileWriter_.get() : databaseWriter_.get();
    if (writer == nullptr) throw TError("No data writer for the destination table.");
    // The description goes to whichever writer class matches. The file name and encoding go only
    // to a file writer when writing to a file.
    if (auto* database = dynamic_cast<TDBWriter*>(writer)) database->SetTableStruct(tableStruct_.get());
    if (auto* script = dynamic_cast<TSqlWriter*>(writer)) script->SetTableStruct(tableStruct_.get());
    if (auto* file = dynamic_cast<TFileWriter*>(writer); file != nullptr && toFile) {
        file->SetFileName(TableOptions.SqlFileName);
        file->SetEncoding(TableOptions.SqlEncoding);
    }
    writer_ = writer;
    return *writer_;
}

// An empty load type counts as having rows.
bool TTableDestOptions::HasRows() {
    return TableOptions.LoadType != kLoadTypeStructOnly;
}

std::string TTableDestOptions::GetDisplayName() const {
    std::string logon;
    if (factory_ != nullptr) logon = factory_->GetLogon().ConnectionDisplayName();
    const std::string& schema = TableOptions.Schema;
    // Schema "S" and table " T " give "DB: " + logon + ", Table: S.T". An empty schema drops the
    // "S." prefix.
    return "DB: " + logon + ", Table: " + (schema.empty() ? std::string() : schema + ".") +
           Trim(TableOptions.TableName);
}

std::string TTableDestOptions::GetItemName() const {
    return Trim(TableOptions.TableName);
}

void TTableDestOptions::FillAutoDetectFields() {
    // Fields come from the description, so LoadTableStruct must have filled it. Through
    // AddFieldInfo, "auto detect" is kept as a format only for date fields.
    for (const std::string& name : tableStruct_->FieldNames) AddFieldInfo({name, "auto detect", "", false});
}

TDBConnection* TTableDestOptions::TargetConnection() const {
    // There is no connection when writing to a script, when there is no factory, or when the
    // connection is not connected.
    if (!TableOptions.SqlFileName.empty() || factory_ == nullptr || !factory_->GetConnection().Connected()) return nullptr;
    return &factory_->GetConnection();
}

bool TTableDestOptions::IsDateField(const std::string& fieldName) const {
    return dateMatcher_->IsDateColumn(fieldName);
}

void TTableDestOptions::SetSchema(const std::string& schema) {
    SchemaOptions.Schema = schema;
    TableOptions.Schema = schema;
}

}  // namespace tessaport
