/*
 * Describes the columns of a table or query taking part in a conversion and fills in what a source
 * sample or a live database can tell about them. Rows read from a source let TTableStruct replace
 * "auto detect" date formats through the date-format parser of DBType, or, for an N-to-N run,
 * detect a format for every column and collect the columns holding only numbers. TDBTableStruct
 * reads names, field kinds and type texts from a database through its factory's dictionary and
 * connection; SetFactory must come first, since the methods that read from the database throw
 * while no factory is set. The parser is made on first use and replaced only when the database
 * kind changes.
 */
#include "db/table_struct.h"

#include <algorithm>
#include <charconv>

#include "log/log.h"
#include "values/date_format_parser.h"
#include "db/access/db_access.h"
#include "db/db_dictionary.h"
#include "db/db_kinds.h"
#include "db/db_object_factory.h"
#include "db/rtti_util.h"
#include "platform/error.h"

namespace tessaport {

namespace {

// Format values are lower-cased before the comparison, so "Auto Detect" matches as well.
constexpr const char* kAutoDetectText = "auto detect";

// The caller builds the text either way; only the write is skipped when no appender takes Info.
void LogInfo(const std::string& text) {
    TLogger& logger = TLog::GetGlobalLogger();
    if (logger.IsEnabled(TLogLevel::Info)) logger.Info(text);
}

// A plain decimal number: optional sign, digits with an optional fraction
// and exponent, blanks around it allowed.
bool IsPlainNumber(std::string_view text) {
    // One leading sign is stripped by hand because from_chars accepts '-' but not '+'; a second
    // sign after it, as in "+-5", is refused.
    std::string trimmed = Trim(text);
    std::string_view digits = trimmed;
    if (!digits.empty() && (digits.front() == '+' || digits.front() == '-')) digits.remove_prefix(1);
    if (digits.empty() || digits.front() == '+' || digits.front() == '-') return false;
    double value = 0;
    const auto [end, ec] =
        std::from_chars(digits.data(), digits.data() + digits.size(), value, std::chars_format::general);
    // The whole remainder must be consumed: "12abc" parses 12 but stops short of the end, so it is
    // not a plain number.
    return ec == std::errc() && end == digits.data() + digits.size();
}

// Names are compared without regard to letter case.
int FirstIndexOf(const std::vector<std::string>& names, const std::string& name) {
    const auto found =
        std::find_if(names.begin(), names.end(), [&](const std::string& item) { return SameText(item, name); });
    return found == names.end() ? -1 : static_cast<int>(found - names.begin());
}

// Fails when the sample's first row has no column at the index.
void CheckSampleWidth(const char* operation, const TSampleRows& sample, const std::string& name, int index) {
    // Only the first row's width is checked, and front() needs a non-empty sample, which both
    // callers ensure by returning early. Example: index 3 against a 3-column row throws, as the
    // last index is 2.
    const int count = static_cast<int>(sample.front().size());
    if (index > count - 1) {
        throw TError(std::string("TTableStruct.") + operation + ", FieldName: " + name +
                     " FieldIndex: " + std::to_string(index) + " > " + " Source Column Count: " +
                     std::to_string(count) + " - 1");
    }
}

}  // namespace

// ------------------------------------------------------------ TTableStruct

TTableStruct::TTableStruct() = default;

TTableStruct::~TTableStruct() = default;

TDateFormatParser& TTableStruct::DateParser() {
    // Uses the DBType current at the first call; SetDBType later swaps in the parser of a new
    // kind.
    if (dateParser_ == nullptr) dateParser_ = CreateDateParser(DBType);
    return *dateParser_;
}

std::unique_ptr<TDateFormatParser> TTableStruct::CreateDateParser(const std::string& kind) {
    // The non-empty case is resolved through the class registry by a name built from the kind, and
    // throws for a kind with no registered parser.
    if (kind.empty()) return std::make_unique<TDateFormatParser>();
    return TRttiUtil::CreateAs<TDateFormatParser>(QualifiedClassName(kind, "DateFormatParser"), "TDateFormatParser");
}

void TTableStruct::Clear() {
    Schema.clear();
    TableName.clear();
    KeyField.clear();
    // DBType and the parser are left alone, so a cleared structure still parses dates for the same
    // database.
    LoadType = "Replace";
    DateFormats.Clear();
    NullMarkers.Clear();
    NumberFields.clear();
    DBFieldNames.clear();
    DBFieldTypes.Clear();
    FieldKinds.clear();
    FieldNames.clear();
    UniqueFields.clear();
}

void TTableStruct::SetDBType(const std::string& kind) {
    // Returns early only when the kind is unchanged and a parser already exists; the same kind
    // without a parser goes on and builds it.
    if (kind == DBType && dateParser_ != nullptr) return;
    // The generic parser is made when first asked for.
    std::unique_ptr<TDateFormatParser> parser = kind.empty() ? nullptr : CreateDateParser(kind);
    DBType = kind;
    dateParser_ = std::move(parser);
}

TNameValueList TTableStruct::GetFieldKindNames() const {
    TNameValueList kinds;
    // A name without a recorded kind is listed with the type name of ftUnknown.
    for (const auto& name : FieldNames) kinds.Add(name, FieldTypeName(FieldKind(name)));
    return kinds;
}

TFieldType TTableStruct::FieldKind(const std::string& name) const {
    const auto found = FieldKinds.find(name);
    return found == FieldKinds.end() ? TFieldType::ftUnknown : found->second;
}

bool TTableStruct::IsDateField(const std::string& name) const {
    return IsDateTimeKind(FieldKind(name));
}

bool TTableStruct::NeedReadSourceSample() const {
    return std::any_of(DateFormats.Entries().begin(), DateFormats.Entries().end(),
                       [](const TNameValueList::Entry& entry) { return LowerCase(entry.value) == kAutoDetectText; });
}

void TTableStruct::ReadSourceSample(const TSampleRows& sample) {
    // With no formats or no rows there is nothing to detect and every "auto detect" entry stays.
    if (DateFormats.Empty() || sample.empty()) return;
    for (size_t k = 0; k < DateFormats.Count(); ++k) {
        const TNameValueList::Entry entry = DateFormats.At(k);
        if (LowerCase(entry.value) != kAutoDetectText) continue;
        // A column's position in the sample rows is its position in FieldNames.
        const int index = FirstIndexOf(FieldNames, entry.name);
        if (index < 0) continue;  // not a column in use: nothing to sample
        CheckSampleWidth("ReadSourceSample", sample, entry.name, index);
        // Only "auto detect" entries are rewritten; explicitly given formats survive.
        DateFormats.Set(entry.name, DateParser().DetectFromSamples(sample, static_cast<size_t>(index)));
    }
}

void TTableStruct::ReadSourceSampleForNToN(const TSampleRows& sample) {
    if (sample.empty()) return;
    // Every column is examined afresh, so earlier formats and number columns are dropped first.
    DateFormats.Clear();
    NumberFields.clear();
    for (const auto& name : FieldNames) {
        const int index = FirstIndexOf(FieldNames, name);
        CheckSampleWidth("ReadSourceSampleForNToN", sample, name, index);
        const auto column = static_cast<size_t>(index);
        const std::string format = DateParser().DetectFromSamplesStrict(sample, column);
        const std::string upper = UpperCase(format);
        // A detected format is kept unless detection failed, it is an Excel serial form, or it is
        // yyyymm or yymmdd; such columns go on to the number test, since digit-only dates like
        // these also read as plain numbers.
        if (upper != "CANNOT DETECT" && upper.find("EXCEL") == std::string::npos && format != "yyyymm" &&
            format != "yymmdd") {
            // The stored name is the parser's mapped form, not the detected text itself.
            DateFormats.Set(name, DateParser().MapFormatName(format));
            continue;
        }
        // Example: "12", "", "n/a" and "3.5e2" keep a column numeric, while "12kg" does not. A row
        // too short to reach the column does not count against it.
        const bool allNumbers = std::all_of(sample.begin(), sample.end(), [&](const std::vector<std::string>& row) {
            if (column >= row.size()) return true;
            const std::string& value = row[column];
            return value.empty() || UpperCase(value) == "N/A" || IsPlainNumber(value);
        });
        // Names compare without regard to case, so a name already listed is not added twice.
        if (allNumbers && FirstIndexOf(NumberFields, name) < 0) NumberFields.push_back(name);
    }
}

// ------------------------------------------------------------ TDBTableStruct

void TDBTableStruct::SetFactory(TDBObjectFactory* factory) {
    factory_ = factory;
    // A null factory clears the pointer but keeps the current DBType and its parser.
    if (factory_ != nullptr) SetDBType(factory_->GetDBType());
}

TDBObjectFactory& TDBTableStruct::CheckedFactory() const {
    if (factory_ == nullptr) throw TError("TDBTableStruct: no database object factory");
    return *factory_;
}

void TDBTableStruct::FillStruct() {
    TDBObjectFactory& factory = CheckedFactory();
    LogInfo("TDBTableStruct.FillStruct, DBType: " + DBType);
    TDBDictionary& dictionary = factory.GetDictionary();
    DBFieldTypes = dictionary.GetDBFieldTypes(Schema, TableName);
    LogInfo("TDBTableStruct.FillStruct, GetFieldDBTypes: " + Schema + "." + TableName);
    // The "where 1=0" condition returns no rows, yet opening the statement still yields the
    // result's field definitions.
    const std::string sql = dictionary.SelectAllSql(Schema, TableName) + " where 1=0";
    FetchFieldNamesAndTypes(sql);
    LogInfo("TDBTableStruct.FillStruct, FetchFieldNamesAndTypes: " + sql);
}

void TDBTableStruct::ReadUniqueFields() {
    UniqueFields.clear();
    const TTableInfo info = CheckedFactory().GetDictionary().GetTableInfo(Schema, TableName);
    std::string key;
    int keyColumns = 0;
    for (const auto& entry : info.KeyFields.Entries()) {
        // Empty and "0" mean not a key; this accepts DB2's "-1" flag and SQLite's key position
        // alike.
        if (entry.value.empty() || entry.value == "0") continue;
        key = entry.name;
        ++keyColumns;
    }
    // Only a one-column primary key identifies a row alone; with two key columns nothing is added
    // here.
    if (keyColumns == 1) UniqueFields.push_back(key);
    for (const auto& entry : info.IndexKinds.Entries()) {
        if (entry.value != "UNIQUE") continue;
        const std::string columns = info.IndexFields.Value(entry.name);
        // An index whose column list holds a "," spans several columns and is skipped.
        if (!columns.empty() && columns.find(',') == std::string::npos) UniqueFields.push_back(columns);
    }
}

void TDBTableStruct::FetchFieldNamesAndTypes(const std::string& sql) {
    TDBObjectFactory& factory = CheckedFactory();
    // FieldNames is replaced by every column of the result, in result order, dropping any earlier
    // selection.
    DBFieldNames.clear();
    FieldNames.clear();
    FieldKinds.clear();
    std::unique_ptr<TDBStatement> statement = factory.GetConnection().CreateStatement();
    // No record count, forward-only and one row per fetch: only the field definitions are wanted.
    statement->SetQueryRecCount(false);
    statement->SetForwardOnly(true);
    statement->SetFetchRows(1);
    statement->SetSql(sql);
    statement->Open();
    for (const TDBFieldDef& def : statement->FieldDefs()) {
        DBFieldNames.push_back(def.name);
        FieldNames.push_back(def.name);
        // If two fields share a name under the map's ordering, the first one's kind is kept.
        FieldKinds.emplace(def.name, def.kind);
    }
}

}  // namespace tessaport
