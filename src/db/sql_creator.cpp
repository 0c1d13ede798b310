/*
 * Builds SQL statements for one table description and turns raw source values into SQL literals
 * for written scripts. SetTableStruct binds the description and picks a dialect helper. Prepare,
 * run by GetSql, fills the per-column parameter names, references, flags and value expressions,
 * and resets per-column caches; everything that binds values indexes these by column position, so
 * it must run first. Dates go through the description's date parser, with mismatches counted;
 * numbers are read in a notation detected from each column's first value. Scripts are split once
 * into text and column slots, and those slots are filled row by row.
 */
#include "db/sql_creator.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "log/log.h"
#include "values/date_format_parser.h"
#include "values/param_name.h"
#include "db/db_kinds.h"
#include "platform/error.h"
#include "platform/unicode.h"

namespace tessaport {

namespace {

const char* const kCrLf = "\r\n";

// "Sqlite" must match KindCode's result exactly, while "DB2" goes through SameText. Any other kind
// throws with the same wording that TRttiUtil uses for unknown classes.
std::unique_ptr<TDBHelper> HelperOfKind(const std::string& kind) {
    const std::string code = KindCode(kind);
    if (code == "Sqlite") return std::make_unique<TSqliteDBHelper>();
    if (SameText(code, "DB2")) return std::make_unique<TDB2DBHelper>();
    throw TError("Can not find class type: " + QualifiedClassName(kind, "DBHelper"));
}

// Space and every control byte count as blank; bytes of 0x80 and above do not, because the
// comparison is unsigned.
bool IsBlank(char c) {
    return static_cast<unsigned char>(c) <= ' ';
}

// The result is a view into the caller's text, so it must not outlive that text.
std::string_view TrimView(std::string_view text) {
    while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
    while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
    return text;
}

// Every byte of 0x80 and above counts, so a UTF-8 name stays whole. SplitOn uses this so that ":A"
// is not matched inside ":AB".
bool IsNameChar(char c) {
    const auto u = static_cast<unsigned char>(c);
    return u >= 0x80 || c == '_' || (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool ContainsName(const std::vector<std::string>& names, std::string_view name) {
    return std::any_of(names.begin(), names.end(), [name](const std::string& n) { return SameText(n, name); });
}

// The shared global logger, fetched on each use rather than held.
TLogger& Log() {
    return TLog::GetGlobalLogger();
}

// The significant digits of a decimal number text ("-0012.50e3": 1, 2, 5)
// one after the other, and the power of ten of the first one.
class TSignificantDigits {
public:
    // False for a text that is no plain decimal number.
    bool Read(std::string_view text) {
        // For "-0012.50e3" this gives negative_ = true, mantissa "0012.50" and exponent 3. Then
        // first_ = 2, last_ = 5 and pointAt = 4, so power_ = 3 + (4 - 2 - 1) = 4, since the value
        // is 1.25e4. For "0.005" the power is -(4 - 1) = -3.
        negative_ = false;
        if (!text.empty() && (text.front() == '-' || text.front() == '+')) {
            negative_ = text.front() == '-';
            text.remove_prefix(1);
        }
        // The mantissa takes at most one point; a second point stops the scan and then fails the
        // exponent check below.
        size_t length = 0;
        bool point = false;
        while (length < text.size() &&
               ((text[length] >= '0' && text[length] <= '9') || (text[length] == '.' && !point))) {
            point = point || text[length] == '.';
            ++length;
        }
        mantissa_ = text.substr(0, length);
        int exponent = 0;
        // Whatever follows the mantissa must be an exponent, so "12abc" and "1.2.3" are both
        // rejected.
        if (length < text.size()) {
            if (text[length] != 'e' && text[length] != 'E') return false;
            std::string_view digits = text.substr(length + 1);
            if (!digits.empty() && digits.front() == '+') digits.remove_prefix(1);
            // The exponent must fill the rest and fit an int; "+" was stripped above because
            // from_chars for integers rejects it.
            const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), exponent);
            if (error != std::errc() || end != digits.data() + digits.size()) return false;
        }
        // Without a point, the point is taken to sit after the last digit.
        const size_t dot = mantissa_.find('.');
        const size_t pointAt = dot == std::string_view::npos ? mantissa_.size() : dot;
        first_ = mantissa_.find_first_of("123456789");
        last_ = mantissa_.find_last_of("123456789");
        at_ = first_;
        // power_ is set only when a non-zero digit exists; the zero case is settled by Zero()
        // before Power() is used.
        if (first_ != std::string_view::npos)
            power_ = exponent + (first_ < pointAt ? static_cast<int>(pointAt - first_) - 1
                                                  : -static_cast<int>(first_ - pointAt));
        return true;
    }
    bool Zero() const { return first_ == std::string_view::npos; }
    // How many significant digits there are (0 for zero).
    size_t DigitCount() const {
        // Interior zeros count and the point does not: "1002.5" has first 0, last 5 and the dot at
        // 4, so the count is 6 - 1 = 5.
        if (Zero()) return 0;
        const size_t dot = mantissa_.find('.', first_);
        return last_ - first_ + 1 - (dot != std::string_view::npos && dot < last_ ? 1 : 0);
    }
    bool Negative() const { return negative_; }
    int Power() const { return power_; }
    // The next significant digit, '\0' after the last.
    char Next() {
        while (at_ <= last_ && mantissa_[at_] == '.') ++at_;
        // Points are skipped, and '\0' marks the end; HoldsEveryDigit compares on it.
        return at_ <= last_ ? mantissa_[at_++] : '\0';
    }

private:
    std::string_view mantissa_;
    size_t first_ = std::string_view::npos;
    size_t last_ = 0;
    size_t at_ = 0;
    int power_ = 0;
    bool negative_ = false;
};

// Whether the double, written in its shortest exact form, has the same
// significant digits and magnitude as the text it was read from.
bool HoldsEveryDigit(std::string_view text, double value) {
    // For example, "9007199254740993" has 16 digits and reads as 2^53, whose shortest form
    // "9007199254740992" differs in the last digit, so the result is false.
    TSignificantDigits a;
    if (!a.Read(text)) return false;
    // Up to 15 significant digits (DBL_DIG) come back unchanged from any
    // normal double read from them: the common case needs no writing out.
    if (a.DigitCount() <= 15 && std::fpclassify(value) == FP_NORMAL) return true;
    // 40 characters hold the shortest round-trip form of any double.
    char buffer[40];
    const auto written = std::to_chars(buffer, buffer + sizeof(buffer), value);
    TSignificantDigits b;
    if (!b.Read(std::string_view(buffer, static_cast<size_t>(written.ptr - buffer)))) return false;
    // A zero text matches only a double written as zero, of either sign.
    if (a.Zero() || b.Zero()) return a.Zero() && b.Zero();
    if (a.Negative() != b.Negative() || a.Power() != b.Power()) return false;
    // Trailing zeros are never compared, because last_ stops at the last non-zero digit, so "1.50"
    // matches the written "1.5".
    for (;;) {
        const char c = a.Next();
        if (c != b.Next()) return false;
        if (c == '\0') return true;
    }
}

// SQLite's affinity of a declared column type keeps a text that looks like
// a number as text only for TEXT and BLOB (or no declared type).
bool SqliteTypeRoundsNumberText(std::string_view declaredType) {
    // "INT" is looked for first, so that "POINT" counts as an integer type. "VARCHAR(20)" keeps
    // text and gives false, "DECIMAL(10,2)" gives true, and an empty type gives false.
    const std::string type = UpperCase(declaredType);
    if (type.find("INT") != std::string::npos) return true;
    for (const char* keeps : {"CHAR", "CLOB", "TEXT", "BLOB"})
        if (type.find(keeps) != std::string::npos) return false;
    return !Trim(type).empty();
}

// A plain decimal ("-12.50", "+7", ".5", "7.") read in one pass, as the
// general way would read it: without a point and with at most 18
// significant digits, the integer; with a point, at most 15 significant
// digits and 22 after it, the double: its digits as an integer below 2^53
// divided by an exact power of ten is the correctly rounded double, the one
// from_chars gives. False for any other text, which takes the general way.
bool ReadShortDecimal(std::string_view text, TSqlCreator::TNumberValue& number) {
    // Every power up to 1e22 is an exact double, which is why at most 22 digits may follow the
    // point.
    static constexpr double kPowers[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                         1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
    // Characters below '0' wrap around to large unsigned values, so one comparison checks both
    // bounds.
    const auto isDigit = [](char c) { return static_cast<unsigned char>(c - '0') <= 9; };
    const char* at = text.data();
    const char* const end = at + text.size();
    const bool negative = at != end && *at == '-';
    if (at != end && (*at == '-' || *at == '+')) ++at;
    const char* const wholeStart = at;
    while (at != end && *at == '0') ++at;
    // Wraps harmlessly when too long: such a text is refused below.
    uint64_t digits = 0;
    // Leading zeros were skipped, so "007" has one significant whole digit.
    const char* const significantStart = at;
    while (at != end && isDigit(*at)) digits = digits * 10 + static_cast<unsigned>(*at++ - '0');
    const auto wholeDigits = static_cast<size_t>(at - significantStart);
    const bool wholeAny = at != wholeStart;
    if (at == end) {
        // The text needs at least one digit, and 18 digits stay below 2^63, so "+" is refused and
        // "-0" gives the integer 0.
        if (!wholeAny || wholeDigits > 18) return false;
        number.kind = TSqlCreator::TNumberValue::TKind::Integer;
        number.integer = negative ? -static_cast<int64_t>(digits) : static_cast<int64_t>(digits);
        return true;
    }
    // An exponent or any other character sends the text the general way.
    if (*at != '.') return false;
    const char* const fractionStart = ++at;
    // Zeros after the point of a number below one are not significant.
    if (wholeDigits == 0)
        while (at != end && *at == '0') ++at;
    // For "0.005" the two zeros after the point are skipped, which leaves digits = 5, fraction = 3
    // and significant = 1.
    const char* const fractionSignificant = at;
    while (at != end && isDigit(*at)) digits = digits * 10 + static_cast<unsigned>(*at++ - '0');
    const auto fraction = static_cast<size_t>(at - fractionStart);
    const size_t significant = wholeDigits + static_cast<size_t>(at - fractionSignificant);
    // "." alone is refused, while "7." is allowed and gives 7.0. Trailing zeros count as
    // significant, so "1.000000000000000" (16 digits) goes the general way.
    if (at != end || (!wholeAny && fraction == 0) || significant > 15 || fraction > 22) return false;
    // Both operands are exact, so the division rounds only once. For "-012.50" this is 1250 / 1e2
    // = 12.5, then negated.
    const double magnitude = static_cast<double>(digits) / kPowers[fraction];
    number.kind = TSqlCreator::TNumberValue::TKind::Float;
    number.real = negative ? -magnitude : magnitude;
    return true;
}

// Only the text between the first '(' and the next ')' (or the end) is kept: "(12.5)" gives
// "12.5", "x(1)" gives "1", and text with no '(' comes back whole.
std::string_view Unbracketed(std::string_view trimmed) {
    const size_t open = trimmed.find('(');
    if (open == std::string_view::npos) return trimmed;
    const size_t close = trimmed.find(')', open + 1);
    return trimmed.substr(open + 1, (close == std::string_view::npos ? trimmed.size() : close) - open - 1);
}

// Decides whether ReadNumber treats "NA" as null: for these kinds it does not.
bool IsIntegerKind(TFieldType kind) {
    return kind == TFieldType::ftSmallint || kind == TFieldType::ftInteger || kind == TFieldType::ftWord ||
           kind == TFieldType::ftAutoInc;
}

}  // namespace

TSqlCreator::TSqlCreator() = default;

// The separator goes to the number parser used for notation detection and normalisation.
TSqlCreator::TSqlCreator(char decimalSeparator) : numberParser_(decimalSeparator) {}

TSqlCreator::~TSqlCreator() = default;

// ---- binding

void TSqlCreator::SetTableStruct(TTableStruct* description) {
    // The description is only pointed to, not owned. Null clears both, after which Struct() and
    // Helper() throw.
    struct_ = description;
    helper_ = description != nullptr ? HelperOfKind(description->DBType) : nullptr;
}

// Every statement and binding method goes through this check.
TTableStruct& TSqlCreator::Struct() const {
    if (struct_ == nullptr) throw TError("TSqlCreator: no table description.");
    return *struct_;
}

const TDBHelper& TSqlCreator::Helper() const {
    if (helper_ == nullptr) throw TError("TSqlCreator: no table description.");
    return *helper_;
}

// Only non-empty names of number kinds are kept. Prepare uses them when the description has no
// FieldKinds, and then they take precedence over its NumberFields.
void TSqlCreator::SetFieldKinds(const std::map<std::string, TFieldType, TTextLess>& kinds) {
    typedNumberFields_.clear();
    for (const auto& [name, kind] : kinds)
        if (!name.empty() && IsNumberKind(kind)) typedNumberFields_.push_back(name);
}

// Reading the sample can change DateFormats, so the date column list is rebuilt afterwards.
void TSqlCreator::ReadSourceSampleForNToN(const TSampleRows& sample) {
    Struct().ReadSourceSampleForNToN(sample);
    dateFields_.clear();
    for (const auto& entry : Struct().DateFormats.Entries()) dateFields_.push_back(entry.name);
}

// ---- statements

std::string TSqlCreator::QualifiedTableName() const {
    // Schema and table are quoted by the dialect helper.
    return Helper().QualifiedName(Struct().Schema, Struct().TableName);
}

std::string TSqlCreator::DeleteSql() const {
    return "delete from " + QualifiedTableName();
}

// Because Prepare runs first, every call rebuilds parameter names and resets notations, format
// lookups, date mismatches and rounding notices. LoadType is lower-cased, and anything other than
// "update" or "upsert" gives an insert.
std::string TSqlCreator::GetSql() {
    Prepare();
    insertAfterUpdate_ = false;
    const std::string loadType = LowerCase(Struct().LoadType);
    if (loadType == "update") return UpdateSql();
    if (loadType == "upsert") {
        TTableStruct& description = Struct();
        const std::string& key = description.FieldNames.at(KeyIndex("TSqlCreator.UpsertSql"));
        // When the dialect needs a unique key and the key column is not one, the statement becomes
        // an update. insertAfterUpdate_ makes ScriptSql append InsertIfMissingSql.
        if (Helper().UpsertNeedsUniqueKey()) {
            // Without a unique key no insert can clash with the row to update.
            description.ReadUniqueFields();
            if (!ContainsName(description.UniqueFields, key)) {
                insertAfterUpdate_ = true;
                return UpdateSql();
            }
        }
        // The lambda captures this and is valid only during the call; a bad index throws from
        // at().
        return Helper().GetUpsertSql(
            description.Schema, description.TableName, [this](size_t i) { return valueExpressions_.at(i); },
            description.FieldNames, key);
    }
    return InsertSql();
}

// Statements are joined with ";" and CRLF, so a script runs the update first and then inserts the
// row if it is still missing.
std::string TSqlCreator::ScriptSql() {
    std::string sql = GetSql();
    if (insertAfterUpdate_) sql += ";" + std::string(kCrLf) + InsertIfMissingSql();
    return sql;
}

// For columns A and B this gives "insert into T (A,B) \r\n  values (:A,:B) ", with names quoted by
// the helper and each value written as its value expression.
std::string TSqlCreator::InsertSql() const {
    const auto& names = Struct().FieldNames;
    std::string sql = "insert into " + QualifiedTableName() + " (" + Helper().QuoteNameList(names) + ") " + kCrLf +
                      "  values (";
    for (size_t i = 0; i < names.size(); ++i) {
        if (i > 0) sql += ",";
        sql += valueExpressions_.at(i);
    }
    return sql + ") ";
}

// The key's value expression appears twice, so binding by replacement has to fill every
// occurrence, which Replaced and SplitOn do.
std::string TSqlCreator::InsertIfMissingSql() const {
    const auto& names = Struct().FieldNames;
    const size_t key = KeyIndex("TSqlCreator.InsertIfMissingSql");
    std::string sql = "insert into " + QualifiedTableName() + " (" + Helper().QuoteNameList(names) + ") " + kCrLf +
                      "  select ";
    for (size_t i = 0; i < names.size(); ++i) {
        if (i > 0) sql += ",";
        sql += valueExpressions_.at(i);
    }
    return sql + kCrLf + "  where not exists (select 1 from " + QualifiedTableName() + " where " +
           Helper().QuoteName(names[key]) + "=" + valueExpressions_.at(key) + ") ";
}

// The first name matching KeyField by SameText wins. An empty key or a missing column throws,
// naming the operation and the columns.
size_t TSqlCreator::KeyIndex(std::string_view operation) const {
    const auto& names = Struct().FieldNames;
    const std::string& key = Struct().KeyField;
    const auto keyAt = std::find_if(names.begin(), names.end(), [&key](const std::string& n) { return SameText(n, key); });
    if (key.empty() || keyAt == names.end())
        throw TError(std::string(operation) + ": the key field \"" + key + "\" is not among the columns in use (" +
                     Join(names, ", ") + ")");
    return static_cast<size_t>(keyAt - names.begin());
}

// Every column except the key goes into the set list, and the key alone forms the where clause.
std::string TSqlCreator::UpdateSql() const {
    const auto& names = Struct().FieldNames;
    const size_t keyIndex = KeyIndex("TSqlCreator.UpdateSql");
    std::string sql = "update " + QualifiedTableName() + " set ";
    bool first = true;
    for (size_t i = 0; i < names.size(); ++i) {
        if (i == keyIndex) continue;
        if (!first) sql += ",";
        first = false;
        sql += Helper().QuoteName(names[i]) + "=" + valueExpressions_.at(i);
    }
    return sql + kCrLf + "where " + Helper().QuoteName(names[keyIndex]) + "=" + valueExpressions_.at(keyIndex) + " ";
}

// Without a declared type the reference stays plain ":param"; otherwise the helper builds the
// expression from the declared type.
std::string TSqlCreator::PlainExpression(const std::string& param, const std::string& dbType) const {
    return dbType.empty() ? ":" + param : Helper().GetParamExpression(param, dbType);
}

// Order matters: names come before references and expressions, and the column flags come before
// ValueExpression, which reads isBlob and isDate.
void TSqlCreator::Prepare() {
    TTableStruct& description = Struct();
    const auto& names = description.FieldNames;
    description.DateParser().ResetCaches();

    paramNames_.clear();
    for (const std::string& name : names) {
        // Duplicates get suffixes: if three columns all give "X", the second becomes "X_1", and
        // the third, after finding "X_1" taken, becomes "X_1_1".
        std::string param = SafeParamName(name);
        while (ContainsName(paramNames_, param)) param = NextUniqueName(param, 30, 4);
        paramNames_.push_back(std::move(param));
    }
    references_.clear();
    for (const std::string& param : paramNames_) references_.push_back(":" + param);

    // Flags are cleared for each column before either branch sets them.
    columns_.assign(names.size(), TColumn());
    numberFields_.clear();
    blobFields_.clear();
    // Without field kinds, date and number flags come from the names in the description's lists,
    // and no column is marked as a blob.
    if (description.FieldKinds.empty()) {
        dateFields_.clear();
        for (const auto& entry : description.DateFormats.Entries()) dateFields_.push_back(entry.name);
        numberFields_ = !typedNumberFields_.empty() ? typedNumberFields_ : description.NumberFields;
        for (size_t i = 0; i < names.size(); ++i) {
            columns_[i].isDate = ContainsName(dateFields_, names[i]);
            columns_[i].isNumber = ContainsName(numberFields_, names[i]);
        }
    } else {
        dateFields_.clear();
        for (size_t i = 0; i < names.size(); ++i) {
            TColumn& column = columns_[i];
            column.kind = GetFieldKind(i);
            if (IsDateTimeKind(column.kind)) {
                column.isDate = true;
                dateFields_.push_back(names[i]);
            } else if (IsNumberKind(column.kind)) {
                column.isNumber = true;
                numberFields_.push_back(names[i]);
            } else if (IsBlob(column.kind)) {
                column.isBlob = true;
                blobFields_.push_back(names[i]);
            }
        }
    }
    // In the branch without kinds, GetFieldKind yields ftUnknown, so every literal there depends
    // only on the flags.
    for (size_t i = 0; i < names.size(); ++i) columns_[i].kind = GetFieldKind(i);

    // Per-column caches start over, so each column's notation is detected again from its first
    // value.
    notations_.assign(names.size(), TNumberFormat::nfUndefined);
    dateMismatches_.clear();
    dateFormatAt_.assign(names.size(), {});
    roundingNoticed_.assign(names.size(), false);

    valueExpressions_.clear();
    for (size_t i = 0; i < names.size(); ++i) valueExpressions_.push_back(ValueExpression(i, paramNames_[i]));
}

// Checks run in this order: blob wrapping, then date conversion, then the plain or typed
// parameter.
std::string TSqlCreator::ValueExpression(size_t index, const std::string& param) {
    TTableStruct& description = Struct();
    const std::string dbType = description.DBFieldTypes.Value(description.FieldNames.at(index));
    if (columns_.at(index).isBlob)
        return dbType.empty() ? ":" + param : Helper().GetBlobParamExpression(param, dbType);
    if (columns_[index].isDate) return DateExpression(index, param);
    return PlainExpression(param, dbType);
}

// For example, row 1 of "1_A" gives "R1_1_A", while row 11 of "A" gives "R11_A".
std::string TSqlCreator::RowParamName(size_t row, const std::string& param) {
    // The row number ends at the first "_", so no two rows' names meet.
    return "R" + std::to_string(row) + "_" + param;
}

// Each row uses its own parameter names with the same wrapping as single-row statements, and
// valueExpressions_ is left unchanged.
std::string TSqlCreator::InsertRowsSql(size_t rows) {
    const auto& names = Struct().FieldNames;
    std::string sql = "insert into " + QualifiedTableName() + " (" + Helper().QuoteNameList(names) + ") " + kCrLf +
                      "  values ";
    for (size_t row = 0; row < rows; ++row) {
        sql += row > 0 ? ",(" : "(";
        for (size_t i = 0; i < names.size(); ++i) {
            if (i > 0) sql += ",";
            sql += ValueExpression(i, RowParamName(row, paramNames_.at(i)));
        }
        sql += ")";
    }
    return sql + " ";
}

std::string TSqlCreator::DateExpression(size_t index) {
    return DateExpression(index, paramNames_.at(index));
}

// When the dialect needs no string-to-date conversion, the plain reference is used.
std::string TSqlCreator::DateExpression(size_t index, const std::string& param) {
    TTableStruct& description = Struct();
    const std::string& name = description.FieldNames.at(index);
    const std::string dbType = description.DBFieldTypes.Value(name);
    if (!Helper().NeedsStringToDate()) return PlainExpression(param, dbType);

    // When there are no kinds, the column is treated as a date-time.
    const TFieldType kind = description.FieldKinds.empty() ? TFieldType::ftDateTime : GetFieldKind(index);
    TDateFormatParser& parser = description.DateParser();
    // The time-zone flag is set before the format is looked up, and it depends on the declared
    // type containing "WITH TIME ZONE".
    parser.SetTimeZoneFlag(dbType.find("WITH TIME ZONE") != std::string::npos);
    const std::string format = Trim(parser.DBFormatOf(description.DateFormats.Value(name)));
    // An empty format or "auto detect" in any case leaves the value as a plain parameter.
    if (format.empty() || LowerCase(format) == "auto detect") return PlainExpression(param, dbType);
    // This gives the helper's function applied as <function>(:D,'<format>'), with the format
    // escaped by the helper.
    return Helper().GetStringToDateFunction(kind) + "(:" + param + ",'" + Helper().QuoteString(format) + "')";
}

// ---- per column

TFieldType TSqlCreator::GetFieldKind(size_t index) const {
    // A column missing from FieldKinds, or an empty map, gives ftUnknown.
    const TTableStruct& description = Struct();
    const auto it = description.FieldKinds.find(description.FieldNames.at(index));
    return it == description.FieldKinds.end() ? TFieldType::ftUnknown : it->second;
}

// Only the marker listed for this column applies; its value is compared with SameText.
bool TSqlCreator::IsNullMarker(std::string_view column, std::string_view value) const {
    const TNameValueList& markers = Struct().NullMarkers;
    const int at = markers.IndexOf(column);
    return at >= 0 && SameText(markers.At(static_cast<size_t>(at)).value, value);
}

// An empty marker list skips the lookup altogether.
bool TSqlCreator::IsNullMarkerAt(size_t index, std::string_view value) const {
    return !Struct().NullMarkers.Empty() && IsNullMarker(Struct().FieldNames.at(index), value);
}

bool TSqlCreator::IsNullDate(std::string_view value) {
    if (value.empty()) return true;
    // Every text that is no date starts with one of these; a real date,
    // 1900-01-01 and 1899-12-30 included, is none of them.
    if (value.front() != '0' && value.front() != 'n' && value.front() != 'N') return false;
    // "null" must match exactly, so "NULL" falls through every test and is not treated as an empty
    // date.
    if (value == "null" || SameText(value, "N/A")) return true;
    for (std::string_view empty : {"0000-00-00 00:00:00.0", "00-00-0000", "0/0/0 0:0:0.0"})
        if (value == empty) return true;
    return false;
}

const std::string& TSqlCreator::ConvertDate(std::string_view column, std::string_view value) {
    TTableStruct& description = Struct();
    return ConvertDateIn(column, value, description.DateFormats.IndexOf(column));
}

// If the column had no format ({-1, 3} in a list of three), that miss stays valid until the count
// changes; a fourth entry triggers a new lookup.
const std::string& TSqlCreator::ConvertDate(size_t index, std::string_view column, std::string_view value) {
    // Every value of a column asks for the same entry: it is looked up by
    // name only when the list no longer holds it where it was.
    const TNameValueList& formats = Struct().DateFormats;
    // The cache grows to cover the index when needed.
    if (dateFormatAt_.size() <= index) dateFormatAt_.resize(index + 1);
    TFormatEntry& entry = dateFormatAt_[index];
    const bool holds = entry.at >= 0 ? static_cast<size_t>(entry.at) < formats.Count() &&
                                           formats.At(static_cast<size_t>(entry.at)).name == column
                                     : entry.count == formats.Count();
    // A stale position, with a changed name or a shorter list, is replaced by a fresh lookup.
    if (!holds) entry = {formats.IndexOf(column), formats.Count()};
    const int at = entry.at;
    return ConvertDateIn(column, value, at);
}

// The counting below happens only for a failed conversion under a non-empty format.
const std::string& TSqlCreator::ConvertDateIn(std::string_view column, std::string_view value, int formatAt) {
    TTableStruct& description = Struct();
    const std::string_view format =
        formatAt >= 0 ? std::string_view(description.DateFormats.At(static_cast<size_t>(formatAt)).value)
                      : std::string_view();
    TDateFormatParser& parser = description.DateParser();
    // The converted text, or the value left as it is, is what the caller writes.
    const std::string& text = parser.ConvertDate(value, format);
    // A column without a format keeps its texts as they are: nothing was
    // asked of them that they could fail.
    if (!parser.LastValueMatched() && !format.empty()) {
        // Counted per column and format, told once when the writer finishes.
        if (lastMismatch_ >= dateMismatches_.size() || dateMismatches_[lastMismatch_].column != column ||
            dateMismatches_[lastMismatch_].format != format) {
            const auto found = std::find_if(dateMismatches_.begin(), dateMismatches_.end(), [&](const TDateMismatch& m) {
                return SameText(m.column, column) && m.format == format;
            });
            // A miss yields the index equal to size(), which the push_back just below makes valid.
            lastMismatch_ = static_cast<size_t>(found - dateMismatches_.begin());
            if (found == dateMismatches_.end())
                dateMismatches_.push_back({std::string(column), std::string(format), 0});
        }
        // lastMismatch_ lets a run of failures in one column skip the search; the fast test
        // compares the column exactly, the search with SameText.
        ++dateMismatches_[lastMismatch_].count;
    }
    return text;
}

// Messages use singular or plural wording, for example "1 value does ... was stored as it is".
void TSqlCreator::ReportDateMismatches() {
    for (const TDateMismatch& mismatch : dateMismatches_) {
        if (!onNotice_) break;
        onNotice_("Column " + mismatch.column + ": " + std::to_string(mismatch.count) +
                  (mismatch.count == 1 ? " value does" : " values do") + " not match the date format \"" +
                  mismatch.format + "\" and " + (mismatch.count == 1 ? "was" : "were") + " stored as " +
                  (mismatch.count == 1 ? "it is" : "they are"));
    }
    // The list is cleared even without a handler, so counts start over for the next run.
    dateMismatches_.clear();
}

// The first value reaching this decides the notation for the whole column until Prepare resets it.
TNumberFormat TSqlCreator::ColumnNotation(size_t index, std::string_view value) {
    if (notations_.size() <= index) notations_.resize(index + 1, TNumberFormat::nfUndefined);
    TNumberFormat& notation = notations_[index];
    // Only an undetected column runs detection, so later values reuse the first result.
    if (notation == TNumberFormat::nfUndefined) {
        notation = numberParser_.DetectFormat(value);
        // The level check avoids building the message when debug logging is off.
        if (Log().IsEnabled(TLogLevel::Debug))
            Log().Debug("In TSqlCreator.ParseNumber, " + Struct().FieldNames.at(index) + " => " +
                        NumberFormatName(notation));
    }
    return notation;
}

// The value is rewritten in the column's notation for the given target.
std::string TSqlCreator::ParseNumber(size_t index, std::string_view value, std::string_view target) {
    return numberParser_.Normalize(value, ColumnNotation(index, value), target);
}

// The result is the member number_, so the next call overwrites it.
const TSqlCreator::TNumberValue& TSqlCreator::ReadNumber(size_t index, std::string_view value, bool integerColumn) {
    using TKind = TNumberValue::TKind;
    TNumberValue& number = number_;
    number.kind = TKind::Null;
    const std::string_view trimmed = TrimView(value);
    // Empty, "-", "--" and "N/A" give null; "NA" does only in non-integer columns.
    if (trimmed.empty() || trimmed == "-" || trimmed == "--" ||
        ((trimmed.front() == 'N' || trimmed.front() == 'n') &&
         (SameText(trimmed, "N/A") || (!integerColumn && SameText(trimmed, "NA")))))
        return number;
    // Most values of a column in the normal notation are plain decimals.
    if (index < notations_.size() && notations_[index] == TNumberFormat::nfNormal && ReadShortDecimal(trimmed, number))
        return number;
    // Any other value is read in the column's notation when it is well
    // formed in it, else in the one notation that reads it.
    const std::string_view unbracketed = Unbracketed(trimmed);
    // The bracketed inner text decides the notation when this is the column's first value.
    const TNumberFormat notation = ColumnNotation(index, unbracketed);
    number.text.clear();
    // A text that the parser cannot read in any notation throws, naming the column and its
    // notation.
    if (numberParser_.Read(unbracketed, notation, number.text) == TNumberFormat::nfUndefined)
        throw TError(UnreadNumberMessage(index, unbracketed, notation, integerColumn));
    std::string_view text = number.text;
    const char* const end = text.data() + text.size();
    // Text that fits int64 fully becomes an integer; larger integers fall through to the double
    // reading.
    if (const auto [at, error] = std::from_chars(text.data(), end, number.integer); error == std::errc() && at == end) {
        number.kind = TKind::Integer;
        return number;
    }
    // A short fraction holds every digit by construction.
    if (ReadShortDecimal(text, number)) return number;
    // An out-of-range result is accepted here but leaves real unset; the checks below then keep it
    // as text, so "1e400" becomes '1e400'.
    const auto [at, error] = std::from_chars(text.data(), end, number.real, std::chars_format::general);
    if (text.empty() || at != end || (error != std::errc() && error != std::errc::result_out_of_range))
        throw TError(UnreadNumberMessage(index, unbracketed, notation, integerColumn));
    // kind is still Null, so NaN is written as null.
    if (error == std::errc() && std::isnan(number.real)) return number;  // SQLite stores NaN as NULL
    if (error == std::errc() && (std::isinf(number.real) || HoldsEveryDigit(text, number.real))) {
        number.kind = TKind::Float;
        return number;
    }
    // Digits the double would lose stay as the normalised text, and the column is checked once for
    // SQLite rounding.
    number.kind = TKind::Text;
    NoticeRounding(index);
    return number;
}

// The value and notation in the message are those the column failed on.
std::string TSqlCreator::UnreadNumberMessage(size_t index, std::string_view value, TNumberFormat notation,
                                             bool integerColumn) const {
    std::string message = "'" + std::string(value) + "' is not a valid " +
                          (integerColumn ? "integer" : "floating point") + " value (column " +
                          Struct().FieldNames.at(index) + ", notation " + NumberFormatName(notation) + ")";
    // Two notations read it, differently, and the column's own reads neither.
    if (const std::string readings = numberParser_.Readings(value); !readings.empty())
        message += ": it reads as " + readings;
    return message;
}

// Nothing is recorded without a handler, so a handler set later still hears of the column.
void TSqlCreator::NoticeRounding(size_t index) {
    if (roundingNoticed_.size() <= index) roundingNoticed_.resize(index + 1, false);
    if (roundingNoticed_[index] || !onNotice_) return;
    // The column's type decides once whether its texts are rounded.
    roundingNoticed_[index] = true;
    // The column is marked before the type checks, so a column that keeps its text is also checked
    // only once.
    const std::string& name = Struct().FieldNames.at(index);
    const int at = Struct().DBFieldTypes.IndexOf(name);
    // The notice is only given for SQLite targets, and only for a declared type whose affinity
    // turns number text into a number.
    if (KindCode(Struct().DBType) != "Sqlite" || at < 0 ||
        !SqliteTypeRoundsNumberText(Struct().DBFieldTypes.At(static_cast<size_t>(at)).value))
        return;
    onNotice_("Column " + name +
              ": values with more than 15 significant digits are stored rounded by SQLite; map it to a text type "
              "to keep them exact");
}

// "True" gives true; any number gives true when it is not zero. Text such as "False" or "abc"
// gives false, and empty or "N/A" gives null.
std::optional<bool> TSqlCreator::ReadBoolean(std::string_view value) {
    // This test runs before trimming, so blanks alone give false rather than null.
    if (value.empty() || SameText(value, "N/A")) return std::nullopt;
    const std::string_view trimmed = TrimView(value);
    if (SameText(trimmed, "True")) return true;
    std::string_view text = trimmed;
    // from_chars rejects a leading '+', so it is dropped: "+1" gives true, while "+-1" keeps the
    // '+' and gives false.
    if (text.size() > 1 && text.front() == '+' && text[1] != '-') text.remove_prefix(1);
    double number = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
    // Trailing characters make the value false, so "1x" gives false.
    return !text.empty() && error == std::errc() && end == text.data() + text.size() && number != 0;
}

// These kinds are written as hexadecimal blob literals.
bool TSqlCreator::BindsAsBytes(TFieldType kind) {
    return kind == TFieldType::ftBytes || kind == TFieldType::ftVarBytes || kind == TFieldType::ftBlob ||
           kind == TFieldType::ftGraphic || kind == TFieldType::ftOraBlob || kind == TFieldType::ftTypedBinary;
}

// Number text is copied as it is, and only quotes in other values are doubled.
void TSqlCreator::AppendPrepared(std::string& out, std::string_view value, bool isNumber) const {
    // SQLite's string literals hold every character, line breaks included;
    // only the quote itself is doubled.
    for (const char c : value) {
        if (c == '\'' && !isNumber) out += "''";
        else out += c;
    }
}

// For example, a'b, CR, LF, c becomes 'a''b'||char(13)||' followed by LF and c'.
void TSqlCreator::AppendTextLiteral(std::string& out, std::string_view value) {
    // The sqlite3 shell drops a CR that stands before an LF, also inside a
    // literal: every CR is spelled char(13), joined to the rest with ||.
    out += '\'';
    for (const char c : value) {
        if (c == '\'') out += "''";
        else if (c == '\r') out += "'||char(13)||'";
        else out += c;
    }
    out += '\'';
}

// Room for two extra characters is reserved up front.
std::string TSqlCreator::PrepareLiteral(std::string_view column, std::string_view value) const {
    std::string out;
    out.reserve(value.size() + 2);
    // Whether the column is a number decides the escaping, and the name is looked up in
    // numberFields_ by SameText.
    AppendPrepared(out, value, ContainsName(numberFields_, column));
    return out;
}

// The result goes to literal_, which BindLiteral and SetScriptValue read right after.
void TSqlCreator::NumberLiteral(size_t index, std::string_view value) {
    using TKind = TNumberValue::TKind;
    // The column kind decides whether "NA" counts as null.
    const TNumberValue& number = ReadNumber(index, value, IsIntegerKind(columns_[index].kind));
    char buffer[48];
    switch (number.kind) {
        case TKind::Null:
            literal_ = "null";
            return;
        case TKind::Integer:
            literal_.assign(buffer, std::to_chars(buffer, buffer + sizeof(buffer), number.integer).ptr);
            return;
        case TKind::Float: {
            if (std::isinf(number.real)) {
                // SQLite reads a literal beyond the double range as infinity, so infinities are
                // written this way.
                literal_ = number.real < 0 ? "-9e999" : "9e999";
                return;
            }
            // The shortest round-trip form is used, and 2.0 is written "2", which is then extended
            // to "2.0".
            literal_.assign(buffer, std::to_chars(buffer, buffer + sizeof(buffer), number.real).ptr);
            // A real stays a real, as the database writer binds it.
            if (literal_.find_first_of(".e") == std::string::npos) literal_ += ".0";
            return;
        }
        // The text is quoted so that no digit is lost to double rounding.
        case TKind::Text:
            // Only digits, sign, point and exponent: ReadNumber read all of it.
            literal_ = "'" + number.text + "'";
            return;
    }
}

// Non-null form: a null marker in the value still gives null.
std::string TSqlCreator::BindLiteral(const std::string& sql, size_t index, std::string_view value) {
    return BindLiteral(sql, index, value, false);
}

// Every occurrence of the column's pattern outside quoted parts is replaced.
std::string TSqlCreator::BindLiteral(const std::string& sql, size_t index, std::string_view value, bool isNull) {
    const std::string_view pattern = Literal(index, value, isNull);
    return Replaced(sql, pattern, literal_);
}

// Returns the text to replace and leaves the replacement in literal_. An index outside the columns
// from Prepare throws.
std::string_view TSqlCreator::Literal(size_t index, std::string_view value, bool isNull) {
    if (index >= columns_.size()) throw TError("TSqlCreator.BindLiteral: no column " + std::to_string(index));
    const TColumn& column = columns_[index];
    // For a null date the whole value expression is the pattern, so F(:D,'fmt') becomes plain
    // null.
    if (isNull || IsNullMarkerAt(index, value)) {
        literal_ = "null";
        return column.isDate ? valueExpressions_.at(index) : references_.at(index);
    }
    literal_.clear();
    std::string_view pattern = references_.at(index);  // the parameter reference: ":" + name

    // Dates become text literals after conversion; empty dates become null.
    if (column.isDate) {
        // The same empty dates the database writer stores as NULL.
        if (IsNullDate(value)) {
            pattern = valueExpressions_.at(index);
            literal_ = "null";
        } else {
            AppendTextLiteral(literal_, ConvertDate(struct_->FieldNames.at(index), value));
        }
    } else if (column.kind == TFieldType::ftBoolean) {
        // Unreadable text gives "0"; only empty or "N/A" gives null.
        const std::optional<bool> truth = ReadBoolean(value);
        literal_ = !truth ? "null" : *truth ? "1" : "0";
    } else if (column.isNumber || column.kind == TFieldType::ftFMTBcd) {
        // NUMERIC(p,s) and DECIMAL(p,s) too, as the database writer reads them.
        NumberLiteral(index, value);
    } else if (BindsAsBytes(column.kind)) {
        // Each byte becomes two upper-case digits, so "AB" gives X'4142'.
        static constexpr char kHex[] = "0123456789ABCDEF";
        literal_.reserve(value.size() * 2 + 3);
        literal_ = "X'";
        for (const char c : value) {
            const auto byte = static_cast<unsigned char>(c);
            literal_ += kHex[byte >> 4];
            literal_ += kHex[byte & 15];
        }
        literal_ += "'";
    } else {
        AppendTextLiteral(literal_, value);
    }
    return pattern;
}

// This must run after Prepare, on SQL built from the same value expressions; every slot starts
// unset.
void TSqlCreator::SplitScript(const std::string& sql) {
    // A date column's slot is its whole value expression: an empty date
    // replaces all of it, any other date only the reference inside.
    std::vector<std::string_view> patterns;
    // Only date columns get expression pieces; other columns leave theirs empty.
    expressionPieces_.assign(columns_.size(), {});
    for (size_t i = 0; i < columns_.size(); ++i) {
        if (columns_[i].isDate) {
            patterns.push_back(valueExpressions_.at(i));
            expressionPieces_[i] = SplitOn(valueExpressions_.at(i), {references_.at(i)});
        } else {
            patterns.push_back(references_.at(i));
        }
    }
    // Patterns are indexed by column, so each slot piece carries its column number.
    scriptPieces_ = SplitOn(sql, patterns);
    scriptSlots_.assign(columns_.size(), TScriptSlot());
}

// An index outside the columns from the last SplitScript throws.
void TSqlCreator::SetScriptValue(size_t index, std::string_view value, bool isNull) {
    if (index >= scriptSlots_.size()) throw TError("TSqlCreator.BindLiteral: no column " + std::to_string(index));
    TScriptSlot& slot = scriptSlots_[index];
    // The first value in a row wins, and later calls for the column are ignored until
    // StartScriptRow.
    if (slot.set) return;
    const std::string_view pattern = Literal(index, value, isNull);
    slot.literal.assign(literal_);
    // The check compares pointers: only a pattern that is the stored expression itself, as Literal
    // returns for a null date, replaces the whole expression.
    slot.wholeExpression = columns_[index].isDate && pattern.data() == valueExpressions_[index].data();
    slot.set = true;
}

// This must be called before each row; without it, every slot keeps the previous row's value.
void TSqlCreator::StartScriptRow() {
    for (TScriptSlot& slot : scriptSlots_) slot.set = false;
}

// An unset slot writes its original pattern, the parameter reference or date expression,
// unchanged.
void TSqlCreator::AppendScriptRow(std::string& out) const {
    for (const TScriptPiece& piece : scriptPieces_) {
        if (piece.column == TScriptPiece::kText || !scriptSlots_[piece.column].set) {
            out.append(piece.text);
            continue;
        }
        const TScriptSlot& slot = scriptSlots_[piece.column];
        // Non-date columns and null dates write the literal alone; other dates keep their
        // conversion function around it.
        if (!columns_[piece.column].isDate || slot.wholeExpression) {
            out.append(slot.literal);
            continue;
        }
        for (const TScriptPiece& part : expressionPieces_[piece.column])
            out.append(part.column == TScriptPiece::kText ? part.text : slot.literal);
    }
}

// Patterns match only outside '...', "..." and [...] parts, so a look-alike inside a string or
// quoted name stays text.
std::vector<TSqlCreator::TScriptPiece> TSqlCreator::SplitOn(const std::string& sql,
                                                             const std::vector<std::string_view>& patterns) {
    std::vector<TScriptPiece> pieces;
    // The first matching pattern in list order wins, unless its last character is a name character
    // and the next one is too.
    const auto matchAt = [&](size_t i) -> size_t {
        for (size_t c = 0; c < patterns.size(); ++c) {
            const std::string_view pattern = patterns[c];
            if (pattern.empty() || sql.compare(i, pattern.size(), pattern) != 0) continue;
            const size_t after = i + pattern.size();
            // In "values (:A,:AB)", ":A" is skipped at ":AB" because 'B' follows, and ":AB"
            // matches. This gives text "values (", slot 0, text ",", slot 1 and text ")".
            if (IsNameChar(pattern.back()) && after < sql.size() && IsNameChar(sql[after])) continue;
            return c;
        }
        return TScriptPiece::kText;
    };
    // A doubled quote inside a string or quoted name keeps the state, and ']' ends a bracket
    // without doubling.
    enum class TState { Outside, Single, Double, Bracket } state = TState::Outside;
    size_t copied = 0;
    for (size_t i = 0; i < sql.size(); ++i) {
        const char c = sql[i];
        switch (state) {
            case TState::Outside: {
                if (c == '\'') state = TState::Single;
                else if (c == '"') state = TState::Double;
                else if (c == '[') state = TState::Bracket;
                else if (const size_t column = matchAt(i); column != TScriptPiece::kText) {
                    if (i > copied) pieces.push_back({TScriptPiece::kText, sql.substr(copied, i - copied)});
                    pieces.push_back({column, std::string(patterns[column])});
                    // The index jumps to the pattern's last character, and the loop's increment
                    // moves past it.
                    i += patterns[column].size() - 1;
                    copied = i + 1;
                }
                break;
            }
            case TState::Single:
                if (c == '\'') {
                    // The doubled quote is consumed here so that it does not close the string.
                    if (i + 1 < sql.size() && sql[i + 1] == '\'') ++i;
                    else state = TState::Outside;
                }
                break;
            case TState::Double:
                if (c == '"') {
                    if (i + 1 < sql.size() && sql[i + 1] == '"') ++i;
                    else state = TState::Outside;
                }
                break;
            case TState::Bracket:
                if (c == ']') state = TState::Outside;
                break;
        }
    }
    // Text after the last match becomes the final text piece.
    if (copied < sql.size()) pieces.push_back({TScriptPiece::kText, sql.substr(copied)});
    return pieces;
}

// Uses the same quoting rules as scripts, so literals inside strings are never replaced.
std::string TSqlCreator::Replaced(const std::string& sql, std::string_view pattern, std::string_view literal) {
    // With no occurrence, a copy of the input is returned without splitting.
    if (pattern.empty() || sql.find(pattern) == std::string::npos) return sql;
    std::string out;
    out.reserve(sql.size() + literal.size());
    for (const TScriptPiece& piece : SplitOn(sql, {pattern}))
        out.append(piece.column == TScriptPiece::kText ? std::string_view(piece.text) : literal);
    return out;
}

// ---- names

std::string TSqlCreator::SafeParamName(std::string_view column) {
    // The column name is turned into a parameter name by ParamNameOf.
    return ParamNameOf(column);
}

// With 30 and 4 the limit is 26 characters.
std::string TSqlCreator::NextUniqueName(const std::string& name, int maximum, int reserve) {
    const size_t limit = static_cast<size_t>(std::max(maximum - reserve, 0));
    // A name of up to 26 characters just gets "_1", so "X" gives "X_1".
    if (Utf8Length(name) <= limit) return name + "_1";
    const std::string head(Utf8Prefix(name, limit));
    const std::string_view tail = std::string_view(name).substr(head.size());
    // For a longer name, a "_<number>" right after the first 26 characters, with no blanks, is
    // incremented, so "_1" gives "_2". Otherwise the rest is dropped and "_1" is added.
    if (!tail.empty() && tail.front() == '_') {
        if (const auto number = ParseInt(tail.substr(1)); number && Trim(tail.substr(1)) == tail.substr(1))
            return head + "_" + std::to_string(*number + 1);
    }
    return head + "_1";
}

}  // namespace tessaport
