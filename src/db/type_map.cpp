/*
 * Rewrites a source table's catalogue description for a destination database. TDBFieldTypeMap
 * reduces each column type text to a base name, looks it up in a source table (base name to
 * generic name) and then in a target table (generic name to destination type), and re-attaches the
 * length part; tables exist here for DB2 sources and SQLite targets only. TFieldKindTypeMap gives
 * an SQLite type from a field-kind name alone. TTableInfoMapper.Map reads the source info through
 * its reader callback, gives it the destination names, simplifies defaults, converts types, widens
 * auto-increment numbers and rewrites NULL defaults when the kinds differ, and finally marks
 * auto-increment columns as keys.
 */
#include "db/type_map.h"

#include <utility>

#include "log/log.h"
#include "db/db_kinds.h"
#include "platform/error.h"
#include "platform/strings.h"

namespace tessaport {

namespace {

using TPairs = std::initializer_list<std::pair<std::string, std::string>>;

// Source base name -> generic name, DB2.
const TPairs kDB2Source = {
    {"smallint", "int"},         {"integer", "int"},          {"bigint", "bigint"},
    {"decimal", "decimal"},      {"real", "real"},            {"double", "double"},
    {"character", "char"},       {"varchar", "varchar"},      {"graphic", "nvarchar"},
    {"vargraphic", "nvarchar"},  {"date", "date"},            {"time", "time"},
    {"timestamp", "timestamp"},  {"blob", "blob"},            {"clob", "clob"},
    {"dbclob", "nclob"},         {"long varchar", "nclob"},   {"long vargraphic", "nclob"},
    {"binary", "blob"},          {"varbinary", "blob"},
    // The names SQLColumns reports for CHAR and BOOLEAN columns.
    {"char", "char"},            {"boolean", "bit"},
    // DECFLOAT goes to a text column, whose TEXT affinity keeps all 34 digits,
    // the exponent and the special values (NaN, Infinity) as DB2 shows them;
    // SQLite's numeric types would round it to 15 digits. XML keeps the
    // "other" road to varchar, a text column too.
    {"decfloat", "varchar"},
};

// Generic name -> SQLite type.
const TPairs kSqliteTarget = {
    {"char", "char"},          {"nchar", "nchar"},   {"varchar", "varchar"},     {"nvarchar", "nvarchar"},
    {"blob", "blob"},          {"clob", "clob"},     {"nclob", "ntext"},         {"raw", "bit varying"},
    {"bigint", "integer"},     {"int", "integer"},   {"bit", "boolean"},         {"xml", "xml"},
    {"date", "date"},          {"time", "datetime"}, {"datetime", "datetime"},   {"timestamp", "datetime"},
    {"real", "real"},          {"double", "real"},   {"decimal", "numeric"},     {"float", "real"},
    {"numeric", "numeric"},    {"money", "numeric"}, {"other", "varchar"},
};

// Field-kind key -> SQLite type.
const TPairs kSqliteFieldKinds = {
    {"integer", "integer"},   {"largeint", "bigint"},       {"bytes", "blob"},        {"varbytes", "blob"},
    {"boolean", "boolean"},   {"string", "varchar(255)"},   {"datetime", "datetime"},
    {"date", "date"},         {"time", "time"},             {"float", "double"},
    {"blob", "blob"},         {"widestring", "vargraphic(255)"}, {"memo", "text"},
    {"unknown", "varchar(255)"}, {"timestamp", "timestamp"},
};

// A shorthand for the global logger used by every step below.
TLogger& Log() { return TLog::GetGlobalLogger(); }

// Integers (non-zero is true) and the words true and false; anything else
// fails as a conversion error.
bool StrictBool(const std::string& text) {
    // Integers come first: "-1" and "2" are true and "0" is false; the words compare without
    // regard to case.
    if (const auto number = ParseInt(text)) return *number != 0;
    if (SameText(text, "true")) return true;
    if (SameText(text, "false")) return false;
    throw TError("'" + text + "' is not a valid boolean value");
}

bool IsWholeNumber(const std::string& text) {
    // Surrounding blanks are refused, so " 10" is not a whole number, and neither is empty text.
    return !text.empty() && text == Trim(text) && ParseInt(text).has_value();
}

}  // namespace

// ---- TDBFieldTypeMap

TDBFieldTypeMap::TDBFieldTypeMap() {
    // Tables are added only here, so the pointers that the Select methods take into these maps
    // stay valid for the object's life.
    sourceTables_.emplace("db2", TNameValueList(kDB2Source));
    targetTables_.emplace("sqlite", TNameValueList(kSqliteTarget));
}

std::string TDBFieldTypeMap::KindCodeOf(const std::string& kind) {
    // Lower-cased so that codes match the table keys "db2" and "sqlite".
    return LowerCase(KindCode(kind));
}

void TDBFieldTypeMap::SelectSourceKind(const std::string& kind) {
    sourceKind_ = kind;
    sourceCode_ = KindCodeOf(kind);
    // A code without a table changes the kind text and code but keeps the previously selected
    // table.
    if (const auto it = sourceTables_.find(sourceCode_); it != sourceTables_.end()) source_ = &it->second;
}

void TDBFieldTypeMap::SelectTargetKind(const std::string& kind) {
    targetKind_ = kind;
    targetCode_ = KindCodeOf(kind);
    if (const auto it = targetTables_.find(targetCode_); it != targetTables_.end()) target_ = &it->second;
}

TNameValueList TDBFieldTypeMap::ConvertTypes(const TNameValueList& types) const {
    // The kind texts are compared as given, so two spellings of one kind still go through
    // conversion.
    if (sourceKind_ == targetKind_) return types;
    TNameValueList result;
    for (const auto& entry : types.Entries()) {
        std::string converted = ConvertType(entry.value);
        // A type that converts to empty text drops its column from the result; with a missing
        // table every column is dropped.
        if (!converted.empty()) result.Add(entry.name, converted);
    }
    return result;
}

std::string TDBFieldTypeMap::BaseTypeName(const std::string& typeText) {
    // Example: "  DECIMAL(10,2)" gives "decimal", while "varchar(max)" keeps its parentheses;
    // "long varchar" keeps its inner space.
    std::string base = LowerCase(Trim(typeText));
    const size_t open = base.find('(');
    if (open != std::string::npos && base.find("(max)") == std::string::npos) base.resize(open);
    return base;
}

std::string TDBFieldTypeMap::ConvertType(const std::string& typeText) const {
    if (source_ == nullptr || target_ == nullptr) return {};
    // CHAR, VARCHAR and LONG VARCHAR FOR BIT DATA hold bytes, however a
    // driver spells the type ("CHAR () FOR BIT DATA", "VARCHAR(8) FOR BIT DATA").
    const bool bitData = LowerCase(typeText).find("for bit data") != std::string::npos;
    // Any FOR BIT DATA type is looked up as varbinary, which the DB2 table sends to blob.
    const std::string base = bitData ? std::string("varbinary") : BaseTypeName(typeText);
    std::string suffix;
    // The suffix is whatever follows the base name in the original text, and the search is
    // case-sensitive: "decimal(10,2)" gives "(10,2)", while text where the base is not found gives
    // no suffix.
    if (const size_t at = typeText.find(base); !base.empty() && at != std::string::npos)
        suffix = typeText.substr(at + base.size());

    std::string generic = source_->Value(base);
    // An unlisted base name takes the "other" road, which the SQLite table sends to varchar.
    if (generic.empty()) generic = "other";
    // A length means nothing to an SQLite BLOB: bytes are kept whole. A
    // DECFLOAT's precision counts digits, not the characters of its text
    // (up to 42): the text column gets the usual length instead.
    if (generic == "blob" || base == "decfloat") suffix.clear();
    std::string result = target_->Value(generic);
    // A generic name the target table lacks also ends at the target's "other" type.
    if (result.empty()) result = target_->Value("other");

    // An empty "(,)" precision is dropped; a zero length "(0)" becomes "(255)", so "varchar(0)"
    // ends as "varchar(255)".
    if (suffix == "(,)") suffix.clear();
    else if (suffix == "(0)") suffix = "(255)";
    // Example: "decimal(10,2)" becomes generic "decimal", SQLite "numeric", plus "(10,2)":
    // "numeric(10,2)". A bare "varchar" gains "(255)" here.
    result = AdjustLength(Trim(result + suffix));

    if (Log().IsEnabled(TLogLevel::Info))
        Log().Info("TDBFieldTypeMap.ConvertType: " + sourceKind_ + " " + typeText + " => " + targetKind_ + " " + result);
    return result;
}

std::string TDBFieldTypeMap::AdjustLength(const std::string& typeText) {
    // Only an exact match counts, so "varchar(20)" is not caught here.
    for (const char* bare : {"varchar", "varchar2", "nvarchar", "nvarchar2", "char", "nchar"})
        if (typeText == bare) return typeText + "(255)";
    const size_t open = typeText.find('(');
    // Any type containing "varchar" with parentheses counts as sized; the size is the text between
    // the first '(' and the next ')'.
    const bool sizedVarchar = typeText.find("varchar") != std::string::npos && open != std::string::npos &&
                              typeText.find(')') != std::string::npos;
    if (sizedVarchar) {
        const size_t close = typeText.find(')', open + 1);
        const std::string inner =
            typeText.substr(open + 1, close == std::string::npos ? std::string::npos : close - open - 1);
        // Example: "varchar(abc)" becomes "varchar(255)", while "varchar(20)" and "nvarchar(max)"
        // stay unchanged.
        if (!IsWholeNumber(inner) && UpperCase(inner) != "MAX") return typeText.substr(0, open) + "(255)";
    }
    return typeText;
}

// ---- TFieldKindTypeMap

TFieldKindTypeMap::TFieldKindTypeMap() {
    // SQLite is the only kind with a field-kind table.
    tables_.emplace("sqlite", TNameValueList(kSqliteFieldKinds));
}

void TFieldKindTypeMap::SelectKind(const std::string& kind) {
    kind_ = kind;
    // Same selection rule as TDBFieldTypeMap: an unknown code keeps the previous table.
    if (const auto it = tables_.find(TDBFieldTypeMap::KindCodeOf(kind)); it != tables_.end())
        selected_ = &it->second;
}

std::string TFieldKindTypeMap::TypeForFieldKind(const std::string& fieldKindName) const {
    if (selected_ == nullptr) return {};
    // Every "ft" is removed from the lower-cased name, so "ftWideString" looks up "widestring" and
    // "ftLargeint" looks up "largeint".
    const std::string key = ReplaceAll(LowerCase(fieldKindName), "ft", "");
    std::string type = selected_->Value(key);
    // An unlisted kind falls back to the "unknown" entry, which is varchar(255) for SQLite.
    return type.empty() ? selected_->Value("unknown") : type;
}

// ---- TTableInfoMapper

TTableInfoMapper::TTableInfoMapper(TTableInfoReader sourceInfo) : sourceInfo_(std::move(sourceInfo)) {}

std::unique_ptr<TTableInfo> TTableInfoMapper::Map(const std::string& sourceKind, const std::string& sourceSchema,
                                                  const std::string& destTable, const std::string& destSchema,
                                                  const std::string& destKind, const std::string& sourceTable) {
    if (Log().IsEnabled(TLogLevel::Debug))
        Log().Debug("TTableInfoMapper.Map: " + sourceKind + " " + sourceSchema + "." + sourceTable + " to " +
                    destKind + " " + destSchema + "." + destTable);
    // Stored for the steps below, which read them instead of taking parameters.
    sourceKind_ = sourceKind;
    destKind_ = destKind;
    sourceCode_ = TDBFieldTypeMap::KindCodeOf(sourceKind);
    destCode_ = TDBFieldTypeMap::KindCodeOf(destKind);

    // An empty reader fails before anything is allocated or read.
    if (!sourceInfo_) throw TError("TTableInfoMapper.Map: no source dictionary");
    auto info = std::make_unique<TTableInfo>();
    // Whatever schema and table name the reader fills in are then replaced by the destination
    // names.
    sourceInfo_(sourceSchema, sourceTable, *info);
    info->Schema = destSchema;
    info->TableName = destTable;

    // Defaults are simplified for every destination, including one of the same kind.
    ConvertDefaultValuesBySourceDBType(*info);
    ConvertFieldTypes(*info);
    // Codes are compared here, unlike the type map's text comparison, so two spellings of one kind
    // skip these two steps.
    if (sourceCode_ != destCode_) {
        // Runs after type conversion, so it sees destination type texts such as numeric(18,0).
        AdjustFieldTypes(*info);
        ConvertDefaultValuesByDestDBType(*info);
    }
    // Runs for every destination, after the type steps.
    AdjustKeysAndIndexes(*info);
    return info;
}

void TTableInfoMapper::ConvertDefaultValuesBySourceDBType(TTableInfo& info) const {
    // Walks backwards so that Remove does not shift entries not yet visited.
    for (size_t i = info.Defaults.Count(); i-- > 0;) {
        const auto entry = info.Defaults.At(i);
        const std::string simplified = SimplifyDefaultValue(entry.value);
        // An empty result, such as a sequence default, leaves the column with no default at all.
        if (simplified.empty()) info.Defaults.Remove(entry.name);
        else info.Defaults.Set(entry.name, simplified);
        // Logged only for a cross-kind mapping, and only when the text actually changed.
        if (sourceCode_ != destCode_ && simplified != entry.value && Log().IsEnabled(TLogLevel::Debug))
            Log().Debug("TTableInfoMapper.ConvertDefaultValuesBySourceDBType: " + entry.value + " => " + simplified);
    }
}

void TTableInfoMapper::ConvertFieldTypes(TTableInfo& info) {
    typeMap_.SelectSourceKind(sourceKind_);
    typeMap_.SelectTargetKind(destKind_);
    info.FieldTypes = typeMap_.ConvertTypes(info.FieldTypes);
}

void TTableInfoMapper::AdjustFieldTypes(TTableInfo& info) const {
    TNameValueList adjusted;
    for (const auto& entry : info.FieldTypes.Entries()) {
        // Every typed column's flag goes through StrictBool, so a flag text that is neither an
        // integer nor true/false makes the mapping throw.
        const bool autoInc = StrictBool(info.AutoIncFields.Value(entry.name));
        // Example: a DB2 decimal(18,0) identity column arrives as SQLite numeric(18,0) and becomes
        // bigint here; other types pass through.
        adjusted.Add(entry.name, autoInc && entry.value == "numeric(18,0)" ? std::string("bigint") : entry.value);
    }
    info.FieldTypes = std::move(adjusted);
}

void TTableInfoMapper::ConvertDefaultValuesByDestDBType(TTableInfo& info) const {
    for (size_t i = info.Defaults.Count(); i-- > 0;) {
        const auto entry = info.Defaults.At(i);
        // Only a literal NULL default, in any case, is rewritten.
        if (LowerCase(entry.value) != "null") continue;
        std::string changed;
        // Any destination type containing "int", such as integer or bigint, gets 0 instead; other
        // columns lose the default.
        if (info.FieldTypes.Value(entry.name).find("int") != std::string::npos) {
            changed = "0";
            info.Defaults.Set(entry.name, changed);
        } else {
            info.Defaults.Remove(entry.name);
        }
        // A removed default is logged with empty text after the arrow.
        if (Log().IsEnabled(TLogLevel::Debug))
            Log().Debug("TTableInfoMapper.ConvertDefaultValuesByDestDBType: " + entry.value + " => " + changed);
    }
}

void TTableInfoMapper::AdjustKeysAndIndexes(TTableInfo& info) const {
    // Every index is kept on an SQLite destination; an auto-incremented
    // column becomes a key column.
    for (const auto& entry : info.AutoIncFields.Entries())
        if (StrictBool(entry.value)) info.KeyFields.Set(entry.name, "-1");
}

std::string TTableInfoMapper::SimplifyDefaultValue(const std::string& text) {
    std::string v = text;
    // Skipped when the text holds "()", as in a function call. Example: "((1))" keeps the text
    // from the first '(' to the next ')', which is "(1".
    if (v.find("()") == std::string::npos) {
        const size_t open = v.find('(');
        if (open != std::string::npos && v.find(')') != std::string::npos) {
            const size_t close = v.find(')', open + 1);
            v = v.substr(open + 1, close == std::string::npos ? std::string::npos : close - open - 1);
        }
    }
    // Strips anything up to a remaining '(': "(1" becomes "1".
    if (const size_t open = v.find('('); open != std::string::npos) v = v.substr(open + 1);
    if (const size_t cast = v.find("::"); cast != std::string::npos)
        v = v.find("seq") != std::string::npos ? std::string() : v.substr(0, cast);
    // Drops everything up to and including the first 'N', so "N'abc'" becomes "'abc'".
    if (v.find("N'") != std::string::npos) v = v.substr(v.find('N') + 1);
    if (!v.empty() && v.front() == '\'') {
        std::string unquoted;
        bool closed = false;
        for (size_t i = 1; i < v.size(); ++i) {
            if (v[i] != '\'') {
                unquoted += v[i];
            } else if (i + 1 < v.size() && v[i + 1] == '\'') {
                unquoted += '\'';
                ++i;
            } else {
                closed = true;
                break;
            }
        }
        // Without a closing quote the text is left quoted as it was; any text after the closing
        // quote is dropped.
        if (closed) v = std::move(unquoted);
    }
    if (Log().IsEnabled(TLogLevel::Debug))
        Log().Debug("TTableInfoMapper.SimplifyDefaultValue: " + text + " => " + v);
    return v;
}

}  // namespace tessaport
