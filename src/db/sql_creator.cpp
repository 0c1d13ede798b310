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

std::unique_ptr<TDBHelper> HelperOfKind(const std::string& kind) {
    const std::string code = KindCode(kind);
    if (code == "Sqlite") return std::make_unique<TSqliteDBHelper>();
    if (SameText(code, "DB2")) return std::make_unique<TDB2DBHelper>();
    throw TError("Can not find class type: " + QualifiedClassName(kind, "DBHelper"));
}

bool IsBlank(char c) {
    return static_cast<unsigned char>(c) <= ' ';
}

std::string_view TrimView(std::string_view text) {
    while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
    while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
    return text;
}

bool IsNameChar(char c) {
    const auto u = static_cast<unsigned char>(c);
    return u >= 0x80 || c == '_' || (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool ContainsName(const std::vector<std::string>& names, std::string_view name) {
    return std::any_of(names.begin(), names.end(), [name](const std::string& n) { return SameText(n, name); });
}

bool IsAnyOf(std::string_view text, std::initializer_list<std::string_view> words) {
    return std::any_of(words.begin(), words.end(), [text](std::string_view w) { return SameText(text, w); });
}

TLogger& Log() {
    return TLog::GetGlobalLogger();
}

}  // namespace

TSqlCreator::TSqlCreator() = default;

TSqlCreator::TSqlCreator(char decimalSeparator) : numberParser_(decimalSeparator) {}

TSqlCreator::~TSqlCreator() = default;

// ---- binding

void TSqlCreator::SetTableStruct(TTableStruct* description) {
    struct_ = description;
    helper_ = description != nullptr ? HelperOfKind(description->DBType) : nullptr;
}

TTableStruct& TSqlCreator::Struct() const {
    if (struct_ == nullptr) throw TError("TSqlCreator: no table description.");
    return *struct_;
}

const TDBHelper& TSqlCreator::Helper() const {
    if (helper_ == nullptr) throw TError("TSqlCreator: no table description.");
    return *helper_;
}

void TSqlCreator::SetFieldKinds(const std::map<std::string, TFieldType, TTextLess>& kinds) {
    typedNumberFields_.clear();
    for (const auto& [name, kind] : kinds)
        if (!name.empty() && IsNumberKind(kind)) typedNumberFields_.push_back(name);
}

void TSqlCreator::ReadSourceSampleForNToN(const TSampleRows& sample) {
    Struct().ReadSourceSampleForNToN(sample);
    dateFields_.clear();
    for (const auto& entry : Struct().DateFormats.Entries()) dateFields_.push_back(entry.name);
}

// ---- statements

std::string TSqlCreator::QualifiedTableName() const {
    return Helper().QualifiedName(Struct().Schema, Struct().TableName);
}

std::string TSqlCreator::DeleteSql() const {
    return "delete from " + QualifiedTableName();
}

std::string TSqlCreator::GetSql() {
    Prepare();
    const std::string loadType = LowerCase(Struct().LoadType);
    if (loadType == "update") return UpdateSql();
    if (loadType == "upsert")
        return Helper().GetUpsertSql(
            Struct().Schema, Struct().TableName, [this](size_t i) { return valueExpressions_.at(i); },
            Struct().FieldNames, Struct().KeyField);
    return InsertSql();
}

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

std::string TSqlCreator::UpdateSql() const {
    const auto& names = Struct().FieldNames;
    const std::string& key = Struct().KeyField;
    const auto keyAt = std::find_if(names.begin(), names.end(), [&key](const std::string& n) { return SameText(n, key); });
    if (key.empty() || keyAt == names.end())
        throw TError("TSqlCreator.UpdateSql: the key field \"" + key + "\" is not among the columns in use (" +
                     Join(names, ", ") + ")");
    const size_t keyIndex = static_cast<size_t>(keyAt - names.begin());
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

std::string TSqlCreator::PlainExpression(const std::string& param, const std::string& dbType) const {
    return dbType.empty() ? ":" + param : Helper().GetParamExpression(param, dbType);
}

void TSqlCreator::Prepare() {
    TTableStruct& description = Struct();
    const auto& names = description.FieldNames;
    description.DateParser().ResetCaches();

    paramNames_.clear();
    for (const std::string& name : names) {
        std::string param = SafeParamName(name);
        while (ContainsName(paramNames_, param)) param = NextUniqueName(param, 30, 4);
        paramNames_.push_back(std::move(param));
    }
    references_.clear();
    for (const std::string& param : paramNames_) references_.push_back(":" + param);

    columns_.assign(names.size(), TColumn());
    numberFields_.clear();
    blobFields_.clear();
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
    for (size_t i = 0; i < names.size(); ++i) columns_[i].kind = GetFieldKind(i);

    notations_.assign(names.size(), TNumberFormat::nfUndefined);

    valueExpressions_.clear();
    for (size_t i = 0; i < names.size(); ++i) {
        const std::string& param = paramNames_[i];
        const std::string dbType = description.DBFieldTypes.Value(names[i]);
        if (columns_[i].isBlob)
            valueExpressions_.push_back(dbType.empty() ? ":" + param : Helper().GetBlobParamExpression(param, dbType));
        else if (columns_[i].isDate)
            valueExpressions_.push_back(DateExpression(i));
        else
            valueExpressions_.push_back(PlainExpression(param, dbType));
    }
}

std::string TSqlCreator::DateExpression(size_t index) {
    TTableStruct& description = Struct();
    const std::string& name = description.FieldNames.at(index);
    const std::string& param = paramNames_.at(index);
    const std::string dbType = description.DBFieldTypes.Value(name);
    if (!Helper().NeedsStringToDate()) return PlainExpression(param, dbType);

    const TFieldType kind = description.FieldKinds.empty() ? TFieldType::ftDateTime : GetFieldKind(index);
    TDateFormatParser& parser = description.DateParser();
    parser.SetTimeZoneFlag(dbType.find("WITH TIME ZONE") != std::string::npos);
    const std::string format = Trim(parser.DBFormatOf(description.DateFormats.Value(name)));
    if (format.empty() || LowerCase(format) == "auto detect") return PlainExpression(param, dbType);
    return Helper().GetStringToDateFunction(kind) + "(:" + param + ",'" + Helper().QuoteString(format) + "')";
}

// ---- per column

TFieldType TSqlCreator::GetFieldKind(size_t index) const {
    const TTableStruct& description = Struct();
    const auto it = description.FieldKinds.find(description.FieldNames.at(index));
    return it == description.FieldKinds.end() ? TFieldType::ftUnknown : it->second;
}

bool TSqlCreator::IsNullMarker(std::string_view column, std::string_view value) const {
    const TNameValueList& markers = Struct().NullMarkers;
    const int at = markers.IndexOf(column);
    return at >= 0 && SameText(markers.At(static_cast<size_t>(at)).value, value);
}

bool TSqlCreator::IsNullMarkerAt(size_t index, std::string_view value) const {
    return !Struct().NullMarkers.Empty() && IsNullMarker(Struct().FieldNames.at(index), value);
}

bool TSqlCreator::IsNullDate(std::string_view value) {
    if (value.empty() || value == "null" || SameText(value, "N/A")) return true;
    for (std::string_view empty : {"1899-12-30", "1899-12-30 00:00:00", "1900-01-01", "1900-01-01 00:00:00",
                                   "0000-00-00 00:00:00.0", "00-00-0000", "0/0/0 0:0:0.0"})
        if (value == empty) return true;
    return false;
}

std::string TSqlCreator::ConvertDate(std::string_view column, std::string_view value) {
    TTableStruct& description = Struct();
    const int at = description.DateFormats.IndexOf(column);
    const std::string_view format =
        at >= 0 ? std::string_view(description.DateFormats.At(static_cast<size_t>(at)).value) : std::string_view();
    return description.DateParser().ConvertDate(value, format);
}

std::string TSqlCreator::ParseNumber(size_t index, std::string_view value, std::string_view target) {
    if (notations_.size() <= index) notations_.resize(index + 1, TNumberFormat::nfUndefined);
    TNumberFormat& notation = notations_[index];
    if (notation == TNumberFormat::nfUndefined) {
        notation = numberParser_.DetectFormat(value);
        if (Log().IsEnabled(TLogLevel::Debug))
            Log().Debug("In TSqlCreator.ParseNumber, " + Struct().FieldNames.at(index) + " => " +
                        NumberFormatName(notation));
    }
    return numberParser_.Normalize(value, notation, target);
}

void TSqlCreator::AppendPrepared(std::string& out, std::string_view value, bool isNumber) const {
    for (size_t i = 0; i < value.size(); ++i) {
        const char c = value[i];
        if (c == '\'' && i + 1 < value.size() && value[i + 1] == '&') continue;  // "'&" -> "&"
        if (c == '\r' || c == '\n') out += ' ';
        else if (c == '\'' && !isNumber) out += "''";
        else out += c;
    }
}

std::string TSqlCreator::PrepareLiteral(std::string_view column, std::string_view value) const {
    std::string out;
    out.reserve(value.size() + 2);
    AppendPrepared(out, value, ContainsName(numberFields_, column));
    return out;
}

void TSqlCreator::NumberLiteral(size_t index, std::string_view trimmed) {
    // trimmed views prepared_; the rules read it in lower case.
    std::string_view value = prepared_;
    if (const size_t open = trimmed.find('('); open != std::string_view::npos) {
        const size_t close = trimmed.find(')', open + 1);
        const size_t from = static_cast<size_t>(trimmed.data() - prepared_.data()) + open + 1;
        const size_t count = (close == std::string_view::npos ? trimmed.size() : close) - open - 1;
        for (size_t i = from; i < from + count; ++i)
            if (prepared_[i] >= 'A' && prepared_[i] <= 'Z') prepared_[i] = static_cast<char>(prepared_[i] - 'A' + 'a');
        value = std::string_view(prepared_).substr(from, count);
    }
    if (IsAnyOf(trimmed, {"null", "n/a", "na", "nan", "-", "--", ""})) {
        literal_ = "null";
        return;
    }
    const char separator = numberParser_.DecimalSeparator();
    if (separator == ',') {
        // The parser's text in the locale's form stands; it goes into the
        // statement unquoted, so it may hold number characters only.
        literal_ = ParseNumber(index, value, "SQL");
        const bool numeric = !literal_.empty() && std::all_of(literal_.begin(), literal_.end(), [](char c) {
            return (c >= '0' && c <= '9') || c == '.' || c == ',' || c == '-' || c == '+' || c == 'e' || c == 'E';
        });
        if (!numeric) throw TError("'" + std::string(value) + "' is not a valid floating point value");
        return;
    }
    const std::string_view number = TrimView(value);
    char buffer[128];
    if (number.empty() || number.size() >= sizeof(buffer))
        throw TError("'" + std::string(value) + "' is not a valid floating point value");
    size_t length = 0;
    for (char c : number) buffer[length++] = c == separator ? '.' : c;
    const char* begin = buffer;
    if (length > 1 && *begin == '+' && begin[1] != '-') ++begin;
    double parsed = 0;
    const auto [end, error] = std::from_chars(begin, buffer + length, parsed, std::chars_format::general);
    if (error != std::errc() || end != buffer + length || !std::isfinite(parsed))
        throw TError("'" + std::string(value) + "' is not a valid floating point value");
    const auto written = std::to_chars(buffer, buffer + sizeof(buffer), parsed, std::chars_format::general, 15);
    literal_.assign(buffer, written.ptr);
    if (separator != '.' && separator != ' ')
        std::replace(literal_.begin(), literal_.end(), '.', separator);
}

std::string TSqlCreator::BindLiteral(const std::string& sql, size_t index, std::string_view value) {
    if (index >= columns_.size()) throw TError("TSqlCreator.BindLiteral: no column " + std::to_string(index));
    const TColumn& column = columns_[index];
    if (IsNullMarkerAt(index, value)) value = "null";
    prepared_.clear();
    AppendPrepared(prepared_, value, column.isNumber);
    const std::string_view lower = TrimView(prepared_);  // compared without regard to case
    std::string_view pattern;  // the parameter reference: ":" + name
    literal_.clear();

    if (column.isDate) {
        if (IsNullDate(lower) || SameText(lower, "null")) {
            pattern = valueExpressions_.at(index);
            literal_ = "null";
        } else {
            literal_ = "'";
            literal_ += ConvertDate(struct_->FieldNames.at(index), prepared_);
            literal_ += "'";
        }
    } else if (column.kind == TFieldType::ftBoolean) {
        if (lower.empty() || SameText(lower, "null")) {
            literal_ = "null";
        } else {
            const std::string number = ParseNumber(index, prepared_, "SQL");
            const auto parsed = ParseInt(number);
            if (!parsed) throw TError("'" + number + "' is not a valid integer value");
            char buffer[24];
            literal_.assign(buffer, std::to_chars(buffer, buffer + sizeof(buffer), *parsed).ptr);
        }
    } else if (column.isNumber) {
        NumberLiteral(index, lower);
    } else if (SameText(lower, "null")) {
        literal_ = "null";
    } else {
        literal_ = "'";
        literal_ += prepared_;
        literal_ += "'";
    }

    if (pattern.empty()) pattern = references_.at(index);
    return Replaced(sql, pattern, literal_);
}

std::string TSqlCreator::BindLiteral(const std::string& sql, size_t index, std::string_view value, bool isNull) {
    if (index >= columns_.size()) throw TError("TSqlCreator.BindLiteral: no column " + std::to_string(index));
    const TColumn& column = columns_[index];
    if (isNull) return Replaced(sql, column.isDate ? valueExpressions_.at(index) : references_.at(index), "null");
    const bool textColumn = !column.isDate && !column.isNumber && column.kind != TFieldType::ftBoolean;
    if (!textColumn || IsNullMarkerAt(index, value)) return BindLiteral(sql, index, value);
    literal_ = "'";
    AppendPrepared(literal_, value, false);
    literal_ += "'";
    return Replaced(sql, references_.at(index), literal_);
}

std::string TSqlCreator::Replaced(const std::string& sql, std::string_view pattern, std::string_view literal) {
    if (pattern.empty() || sql.find(pattern) == std::string::npos) return sql;
    const bool wholeName = IsNameChar(pattern.back());
    std::string out;
    out.reserve(sql.size() + literal.size());
    enum class TState { Outside, Single, Double, Bracket } state = TState::Outside;
    size_t copied = 0;
    for (size_t i = 0; i < sql.size(); ++i) {
        const char c = sql[i];
        switch (state) {
            case TState::Outside:
                if (c == '\'') state = TState::Single;
                else if (c == '"') state = TState::Double;
                else if (c == '[') state = TState::Bracket;
                else if (c == pattern.front() && sql.compare(i, pattern.size(), pattern) == 0 &&
                         !(wholeName && i + pattern.size() < sql.size() && IsNameChar(sql[i + pattern.size()]))) {
                    out.append(sql, copied, i - copied);
                    out.append(literal);
                    i += pattern.size() - 1;
                    copied = i + 1;
                }
                break;
            case TState::Single:
                if (c == '\'') {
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
    out.append(sql, copied, std::string::npos);
    return out;
}

// ---- names

std::string TSqlCreator::SafeParamName(std::string_view column) {
    return ParamNameOf(column);
}

std::string TSqlCreator::NextUniqueName(const std::string& name, int maximum, int reserve) {
    const size_t limit = static_cast<size_t>(std::max(maximum - reserve, 0));
    if (Utf8Length(name) <= limit) return name + "_1";
    const std::string head(Utf8Prefix(name, limit));
    const std::string_view tail = std::string_view(name).substr(head.size());
    if (!tail.empty() && tail.front() == '_') {
        if (const auto number = ParseInt(tail.substr(1)); number && Trim(tail.substr(1)) == tail.substr(1))
            return head + "_" + std::to_string(*number + 1);
    }
    return head + "_1";
}

}  // namespace tessaport
