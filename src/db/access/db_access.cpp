/*
 * Provides the provider-independent layer of database access: typed field reads over rows,
 * statements with named parameters, connection helpers, scripts, and parsing of SQL text, dates
 * and times. SetSql passes the text through ParseNamedParams and keeps one TDBParam for each
 * distinct name, plus the '?' form of the text and a marker-to-parameter map. The typed reads
 * shown on TDBRows parse its Text, so a row source that supplies Text and IsNull also gets
 * integers, floats and dates. TDBScript splits a script with SplitSqlScript and runs each piece on
 * one statement. TMemoryRows keeps rows as optional strings for results built in memory.
 */
#include "db/access/db_access.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <unordered_map>

#include "db/access/cli_provider.h"
#include "db/access/connection_lease.h"
#include "db/access/memory_rows.h"
#include "db/access/sqlite_provider.h"
#include "platform/error.h"
#include "platform/strings.h"

namespace tessaport {

// ---------------------------------------------------------------- TDBField

const std::string& TDBField::Name() const { return rows_->FieldDef(index_).name; }
// A TDBField holds only its rows and an index, so each accessor reads the rows' current row at the
// moment of the call; definitions go through FieldDef, which throws on a bad index.
TFieldType TDBField::Kind() const { return rows_->FieldDef(index_).kind; }
int64_t TDBField::Size() const { return rows_->FieldDef(index_).size; }
int TDBField::Precision() const { return rows_->FieldDef(index_).precision; }
int TDBField::Scale() const { return rows_->FieldDef(index_).scale; }
bool TDBField::IsNull() const { return rows_->IsNull(index_); }
std::string_view TDBField::AsText() const { return rows_->Text(index_); }
int64_t TDBField::AsInt64() const { return rows_->Int64(index_); }
double TDBField::AsFloat() const { return rows_->Float(index_); }
std::string_view TDBField::AsBytes() const { return rows_->Bytes(index_); }
std::optional<TDBDateTime> TDBField::AsDateTime() const { return rows_->DateTime(index_); }

// NULL reads as false, and text that StrToBoolDef cannot read also gives false.
bool TDBField::AsBoolean() const {
    if (IsNull()) return false;
    return StrToBoolDef(AsText(), false);
}

// ----------------------------------------------------------------- TDBRows

const TDBFieldDef& TDBRows::FieldDef(int index) const {
    const auto& defs = FieldDefs();
    // The negative check comes first, so the cast to size_t cannot turn -1 into a huge
    // valid-looking index.
    if (index < 0 || static_cast<size_t>(index) >= defs.size()) {
        throw TError("Field index " + std::to_string(index) + " out of range");
    }
    return defs[static_cast<size_t>(index)];
}

// Compared with SameText; when names repeat, the first match wins; -1 means not found.
int TDBRows::FindField(std::string_view name) const {
    const auto& defs = FieldDefs();
    for (size_t i = 0; i < defs.size(); ++i) {
        if (SameText(defs[i].name, name)) return static_cast<int>(i);
    }
    return -1;
}

TDBField TDBRows::Field(int index) {
    // Called only to throw on a bad index; its result is discarded.
    FieldDef(index);
    return TDBField(*this, index);
}

TDBField TDBRows::FieldByName(std::string_view name) {
    const int index = FindField(name);
    if (index < 0) throw TError("Field '" + std::string(name) + "' not found");
    return TDBField(*this, index);
}

int64_t TDBRows::Int64(int index) {
    // NULL reads as 0, so a NULL and a stored zero look alike here; text ParseInt rejects throws,
    // naming the field.
    if (IsNull(index)) return 0;
    const std::string_view text = Text(index);
    if (auto value = ParseInt(text)) return *value;
    throw TError("Value '" + std::string(text) + "' of field " + FieldDef(index).name + " is not an integer");
}

double TDBRows::Float(int index) {
    if (IsNull(index)) return 0;
    const std::string_view text = Text(index);
    // The trimmed copy is kept in a std::string so the pointers given to from_chars stay valid.
    // The whole text must be used: for "12abc", ptr stops at 'a' and the read throws.
    const std::string trimmed = Trim(text);
    double value = 0;
    const char* end = trimmed.data() + trimmed.size();
    const auto [ptr, ec] = std::from_chars(trimmed.data(), end, value);
    if (ec != std::errc() || ptr != end || trimmed.empty()) {
        throw TError("Value '" + std::string(text) + "' of field " + FieldDef(index).name + " is not a number");
    }
    return value;
}

std::optional<TDBDateTime> TDBRows::DateTime(int index) {
    // Unlike the number reads, NULL gives an empty optional rather than a default value.
    if (IsNull(index)) return std::nullopt;
    const std::string_view text = Text(index);
    if (auto value = ParseDateTime(text)) return value;
    throw TError("Value '" + std::string(text) + "' of field " + FieldDef(index).name + " is not a date or time");
}

// ------------------------------------------------------------ TDBStatement

TDBStatement::TDBStatement(TDBConnection& connection) : connection_(&connection) {
    // Registration takes the lease mutex because HasOpenResult, ReleaseStatements and the
    // connection's destructor walk statements_ under it.
    const std::lock_guard guard(connection.Lease().mutex);
    connection.statements_.push_back(this);
}

TDBStatement::~TDBStatement() {
    // A null connection_ means the connection was destroyed first and has already let go of this
    // statement.
    if (connection_ == nullptr) return;
    const std::lock_guard guard(connection_->Lease().mutex);
    std::erase(connection_->statements_, this);
}

TDBConnection& TDBStatement::Connection() const {
    if (connection_ == nullptr) throw TError("The statement's connection is gone");
    return *connection_;
}

void TDBStatement::SetSql(std::string_view sql) {
    // SqlChanging is called before any member changes.
    SqlChanging();
    sql_ = sql;
    TParsedParams parsed = ParseNamedParams(sql);
    positionalSql_ = std::move(parsed.positionalSql);
    markerParams_ = std::move(parsed.markers);
    // Parameters are rebuilt from the new text, so all earlier values and kinds are lost, and the
    // cached record count is reset.
    params_.clear();
    params_.reserve(parsed.names.size());
    for (auto& name : parsed.names) {
        TDBParam param;
        param.name = std::move(name);
        params_.push_back(std::move(param));
    }
    cachedRecordCount_ = -1;
}

int TDBStatement::FindParam(std::string_view name) const {
    // Accepts both ":name" and "name".
    if (!name.empty() && name.front() == ':') name.remove_prefix(1);
    for (size_t i = 0; i < params_.size(); ++i) {
        if (SameText(params_[i].name, name)) return static_cast<int>(i);
    }
    return -1;
}

int TDBStatement::ParamIndex(std::string_view name) const {
    const int index = FindParam(name);
    if (index < 0) throw TError("Parameter '" + std::string(name) + "' not found");
    return index;
}

TDBParam& TDBStatement::ParamAt(int index) {
    if (index < 0 || static_cast<size_t>(index) >= params_.size()) {
        throw TError("Parameter index " + std::to_string(index) + " out of range");
    }
    return params_[static_cast<size_t>(index)];
}

void TDBStatement::SetParamKind(int index, TFieldType kind) { ParamAt(index).kind = kind; }

void TDBStatement::SetNull(int index, TFieldType kind) {
    TDBParam& param = ParamAt(index);
    // ftUnknown keeps the kind already declared for the parameter.
    if (kind != TFieldType::ftUnknown) param.kind = kind;
    param.state = TDBParam::TState::Null;
}

void TDBStatement::SetText(int index, std::string_view text, TFieldType kind) {
    TDBParam& param = ParamAt(index);
    param.kind = kind;
    param.state = TDBParam::TState::Text;
    param.bytes.assign(text.data(), text.size());
}

void TDBStatement::SetInt64(int index, int64_t value) {
    TDBParam& param = ParamAt(index);
    // A numeric kind set beforehand, for example by SetParamKind, is kept; otherwise the value is
    // typed ftLargeint.
    if (param.kind == TFieldType::ftUnknown || !IsNumberKind(param.kind)) param.kind = TFieldType::ftLargeint;
    param.state = TDBParam::TState::Int64;
    param.int64Value = value;
}

void TDBStatement::SetFloat(int index, double value) {
    TDBParam& param = ParamAt(index);
    if (param.kind == TFieldType::ftUnknown || !IsNumberKind(param.kind)) param.kind = TFieldType::ftFloat;
    param.state = TDBParam::TState::Float;
    param.floatValue = value;
}

void TDBStatement::SetBoolean(int index, bool value) {
    TDBParam& param = ParamAt(index);
    param.kind = TFieldType::ftBoolean;
    param.state = TDBParam::TState::Boolean;
    // Booleans travel as 0 or 1 in int64Value.
    param.int64Value = value ? 1 : 0;
}

void TDBStatement::SetBlob(int index, std::string_view bytes, TFieldType kind) {
    TDBParam& param = ParamAt(index);
    param.kind = kind;
    param.state = TDBParam::TState::Blob;
    param.bytes.assign(bytes.data(), bytes.size());
}

// Copies the value and kind but keeps this parameter's own name.
void TDBStatement::SetParamValue(int index, const TDBParam& value) {
    TDBParam& param = ParamAt(index);
    param.kind = value.kind;
    param.state = value.state;
    param.bytes.assign(value.bytes);
    param.int64Value = value.int64Value;
    param.floatValue = value.floatValue;
}

void TDBStatement::ClearParams() {
    // Only the state resets to Unset; the declared kinds stay.
    for (auto& param : params_) param.state = TDBParam::TState::Unset;
}

// Counts by wrapping the text in a subquery. Trailing ';' and blanks are stripped first, so
// "select * from t; ;" becomes "select count(*) from (select * from t) a". The result is cached
// until the next SetSql.
int64_t TDBStatement::RecordCount() {
    if (cachedRecordCount_ >= 0) return cachedRecordCount_;
    std::string inner = TrimRight(sql_);
    while (!inner.empty() && inner.back() == ';') {
        inner.pop_back();
        inner = TrimRight(inner);
    }
    // Built through CreateStatement, so the count follows the same routing and busy check as any
    // other statement.
    auto count = Connection().CreateStatement();
    count->SetSql("select count(*) from (" + inner + ") a");
    for (int i = 0; i < count->ParamCount(); ++i) {
        const int mine = FindParam(count->Param(i).name);
        // Values are matched by name, because the wrapper parses the same names, possibly at
        // different indexes; a name this statement lacks stays unset.
        if (mine >= 0) count->params_[static_cast<size_t>(i)] = params_[static_cast<size_t>(mine)];
    }
    count->Execute();
    // No row reads as a count of 0.
    cachedRecordCount_ = count->Eof() ? 0 : count->Int64(0);
    return cachedRecordCount_;
}

// ----------------------------------------------------------- TDBConnection

bool TDBConnection::OptionIsTrue(std::string_view name) const {
    return StrToBoolDef(options_.Value(name), false);
}

void TDBConnection::ReleaseStatements() {
    const std::lock_guard guard(Lease().mutex);
    // Holds the lease mutex so no statement registers or unregisters while handles are released.
    for (TDBStatement* statement : statements_) statement->ReleaseHandles();
}

std::unique_ptr<TDBScript> TDBConnection::CreateScript() { return std::make_unique<TDBScript>(*this); }

void TDBConnection::ExecSql(std::string_view sql) {
    // The statement is destroyed when this call returns, so any result it produced is gone.
    auto statement = CreateStatement();
    statement->SetSql(sql);
    statement->Execute();
}

// By default every unquoted ';' ends a statement.
bool TDBConnection::IsCompleteStatement(std::string_view) const { return true; }

std::unique_ptr<TDBRows> TDBConnection::Metadata(std::string_view kind, const TNameValueList& restrictions) {
    // Routing comes first, so the connected check and CheckUse apply to the connection that runs
    // the query; kind is matched case-insensitively.
    TDBConnection& connection = Routed();
    if (!connection.Connected()) throw TError("Not connected");
    connection.CheckUse();
    if (SameText(kind, "Tables")) return connection.QueryMetadata(TMetaKind::Tables, restrictions);
    if (SameText(kind, "Columns")) return connection.QueryMetadata(TMetaKind::Columns, restrictions);
    if (SameText(kind, "Indexes")) return connection.QueryMetadata(TMetaKind::Indexes, restrictions);
    if (SameText(kind, "IndexColumns")) return connection.QueryMetadata(TMetaKind::IndexColumns, restrictions);
    throw TError("Unknown metadata kind: " + std::string(kind));
}

std::unique_ptr<TDBConnection> CreateConnection(std::string_view providerName) {
    // Provider names are matched with SameText.
    if (SameText(providerName, "SQLite")) return CreateSqliteConnection();
    if (SameText(providerName, "DB2")) return CreateCliConnection();
    throw TError("Unknown database provider: " + std::string(providerName));
}

// --------------------------------------------------------------- TDBScript

TDBScript::TDBScript(TDBConnection& connection) : connection_(&connection) {}

std::vector<std::string> TDBScript::Statements() const {
    TDBConnection* connection = connection_;
    // The split asks this script's connection whether a piece ending at ';' is complete.
    return SplitSqlScript(sql_, [connection](std::string_view piece) { return connection->IsCompleteStatement(piece); });
}

TDBStatement& TDBScript::DataSet() {
    // An external statement takes precedence; otherwise the script's own statement is created on
    // first use.
    if (external_ != nullptr) return *external_;
    if (!own_) own_ = connection_->CreateStatement();
    return *own_;
}

std::unique_ptr<TDBStatement> TDBScript::TakeDataSet() {
    // Ensures the own statement exists before handing it over; the next DataSet call creates a
    // fresh one.
    DataSet();
    return std::move(own_);
}

void TDBScript::Execute() {
    TDBStatement& statement = DataSet();
    for (const std::string& text : Statements()) {
        // Each piece is closed, reset and run on the same statement, so only the last piece's
        // result remains open afterwards.
        try {
            statement.Close();
            statement.SetSql(text);
            statement.Execute();
        } catch (const TError& error) {
            // With no error handler every error fails the script; after a skipped error onDone_ is
            // not called for that piece.
            const TScriptErrorAction action =
                onError_ ? onError_(text, error.what()) : TScriptErrorAction::Fail;
            if (action == TScriptErrorAction::Fail) throw;
            continue;
        }
        if (onDone_) onDone_(text, statement);
    }
}

// ----------------------------------------------------------- text helpers

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v'; }

// Bytes of 0x80 and above count as name characters, so UTF-8 names are read whole.
bool IsNameChar(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '$' ||
           c == '#' || static_cast<unsigned char>(c) >= 0x80;
}

// Skips a quoted part, a comment or a single character at pos; returns the
// position after it, and whether it was a comment.
size_t SkipToken(std::string_view text, size_t pos, bool& comment) {
    // A doubled quote is an escaped quote: 'it''s' is one token. An unclosed quote runs to the end
    // of the text.
    comment = false;
    const char c = text[pos];
    if (c == '\'' || c == '"' || c == '`') {
        size_t i = pos + 1;
        while (i < text.size()) {
            if (text[i] == c) {
                if (i + 1 < text.size() && text[i + 1] == c) {
                    i += 2;
                    continue;
                }
                return i + 1;
            }
            ++i;
        }
        return text.size();
    }
    // A name in square brackets (SQLite's quoting) ends at the first "]";
    // quotes inside it, as in [q"r], open nothing.
    if (c == '[') {
        const size_t close = text.find(']', pos + 1);
        return close == std::string_view::npos ? pos + 1 : close + 1;
    }
    if (c == '-' && pos + 1 < text.size() && text[pos + 1] == '-') {
        comment = true;
        const size_t end = text.find('\n', pos);
        // A line comment takes its newline with it; an unclosed block comment below runs to the
        // end of the text.
        return end == std::string_view::npos ? text.size() : end + 1;
    }
    if (c == '/' && pos + 1 < text.size() && text[pos + 1] == '*') {
        comment = true;
        const size_t end = text.find("*/", pos + 2);
        return end == std::string_view::npos ? text.size() : end + 2;
    }
    return pos + 1;
}

bool StartsWithDefine(std::string_view rest) {
    // The length check makes sure rest[6] exists before it is read.
    return rest.size() > 6 && StartsWithText(rest, "define") && IsBlank(rest[6]);
}

}  // namespace

std::vector<std::string> SplitSqlScript(std::string_view script,
                                        const std::function<bool(std::string_view)>& isComplete) {
    std::vector<std::string> result;
    size_t start = 0;
    bool hasContent = false;
    size_t pos = 0;
    // Pieces are trimmed, and blank or comment-only pieces are dropped. When isComplete refuses,
    // start stays put, so the next ';' yields a piece spanning both. Example: if isComplete
    // rejects "begin x", then "begin x; end;" gives the single piece "begin x; end".
    auto finish = [&](size_t end, bool force) {
        const std::string piece = Trim(script.substr(start, end - start));
        if (!hasContent || piece.empty()) {
            start = end + 1;
            hasContent = false;
            return;
        }
        if (!force && isComplete && !isComplete(piece)) return;  // keep collecting past this ";"
        result.push_back(piece);
        start = end + 1;
        hasContent = false;
    };
    while (pos < script.size()) {
        const char c = script[pos];
        // Only a ';' outside quotes and comments gets here, because SkipToken jumps over those.
        if (c == ';') {
            finish(pos, false);
            ++pos;
            continue;
        }
        // A define line at the start of a statement is skipped whole, and start moves past it so
        // it never joins a piece.
        if (!hasContent && !IsBlank(c) && StartsWithDefine(script.substr(pos))) {
            const size_t end = script.find('\n', pos);
            pos = end == std::string_view::npos ? script.size() : end + 1;
            start = pos;
            continue;
        }
        bool comment = false;
        const size_t next = SkipToken(script, pos, comment);
        // Comments and blanks never set hasContent, so a piece holding only them is dropped.
        if (!comment && !IsBlank(c)) hasContent = true;
        pos = next;
    }
    // Text after the last ';' is forced out even when isComplete would refuse it.
    if (start < script.size()) finish(script.size(), true);
    return result;
}

// Example: "select :a, :b, :A" gives positionalSql "select ?, ?, ?", names ["a", "b"] and markers
// [0, 1, 0]. The first spelling of a name is kept.
TParsedParams ParseNamedParams(std::string_view sql) {
    TParsedParams parsed;
    // Names as SameText compares them -> their index.
    std::unordered_map<std::string, int> indexes;
    parsed.positionalSql.reserve(sql.size());
    size_t pos = 0;
    while (pos < sql.size()) {
        const char c = sql[pos];
        if (c == ':') {
            // "::" is copied as it is and is not a marker.
            if (pos + 1 < sql.size() && sql[pos + 1] == ':') {
                parsed.positionalSql.append("::");
                pos += 2;
                continue;
            }
            size_t end = pos + 1;
            while (end < sql.size() && IsNameChar(sql[end])) ++end;
            // A colon right after a name character, as in "a:b", starts no marker; neither does a
            // lone ':' with no name after it.
            const bool afterName = pos > 0 && IsNameChar(sql[pos - 1]);
            if (end > pos + 1 && !afterName) {
                const std::string name(sql.substr(pos + 1, end - pos - 1));
                // Found by their folded names: an insert of many rows holds
                // thousands of parameters.
                const auto [found, added] = indexes.emplace(LowerCase(name), static_cast<int>(parsed.names.size()));
                if (added) parsed.names.push_back(name);
                parsed.markers.push_back(found->second);
                parsed.positionalSql.push_back('?');
                pos = end;
                continue;
            }
        }
        bool comment = false;
        // Quoted text and comments are copied unchanged, so ":x" inside '...' is not a marker.
        const size_t next = SkipToken(sql, pos, comment);
        parsed.positionalSql.append(sql.substr(pos, next - pos));
        pos = next;
    }
    return parsed;
}

std::string UnquoteName(std::string_view name) {
    if (name.size() >= 2) {
        const char first = name.front();
        const char last = name.back();
        if ((first == '"' && last == '"') || (first == '`' && last == '`')) {
            const std::string quote(1, first);
            // Doubled quotes inside are undone: "a""b" becomes a"b. Bracketed names are only
            // stripped, and names shorter than two characters come back unchanged.
            return ReplaceAll(name.substr(1, name.size() - 2), quote + quote, quote);
        }
        if (first == '[' && last == ']') return std::string(name.substr(1, name.size() - 2));
    }
    return std::string(name);
}

// The returned view points into the caller's 48-byte buffer and is valid only while that buffer
// lives.
std::string_view FormatDateTime(const TDBDateTime& value, TFieldType kind, char (&buffer)[48]) {
    int length = 0;
    switch (kind) {
        case TFieldType::ftDate:
            length = std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02d", value.year, value.month, value.day);
            break;
        case TFieldType::ftTime:
            length = std::snprintf(buffer, sizeof buffer, "%02d:%02d:%02d", value.hour, value.minute, value.second);
            break;
        case TFieldType::ftTimeStamp:
        case TFieldType::ftTimeStampOffset: {
            char fraction[16];
            std::snprintf(fraction, sizeof fraction, "%09u", static_cast<unsigned>(value.fraction % 1000000000U));
            int digits = 9;
            while (digits > 1 && fraction[digits - 1] == '0') --digits;
            fraction[digits] = '\0';
            length = std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02d %02d:%02d:%02d.%s", value.year,
                                   value.month, value.day, value.hour, value.minute, value.second, fraction);
            if (kind == TFieldType::ftTimeStampOffset && length > 0) {
                const int hours = value.offsetHours;
                // The sign is taken from the hours, so hours -5 with minutes 30 prints " -05:30".
                const int minutes = value.offsetMinutes < 0 ? -value.offsetMinutes : value.offsetMinutes;
                length += std::snprintf(buffer + length, sizeof buffer - static_cast<size_t>(length),
                                        hours < 0 ? " -%02d:%02d" : " %02d:%02d", hours < 0 ? -hours : hours,
                                        minutes);
            }
            break;
        }
        default:
            length = std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02d %02d:%02d:%02d", value.year, value.month,
                                   value.day, value.hour, value.minute, value.second);
            break;
    }
    if (length < 0) length = 0;
    // snprintf returns the length it would have written, so a truncated result is clamped to the
    // buffer.
    return std::string_view(buffer, std::min(static_cast<size_t>(length), sizeof buffer - 1));
}

namespace {

// Reads up to maxDigits digits at pos.
bool ReadNumber(std::string_view text, size_t& pos, size_t minDigits, size_t maxDigits, int& out) {
    // Reads at most maxDigits and fails when fewer than minDigits were found; out is written
    // either way.
    size_t digits = 0;
    int value = 0;
    while (pos < text.size() && digits < maxDigits && text[pos] >= '0' && text[pos] <= '9') {
        value = value * 10 + (text[pos] - '0');
        ++pos;
        ++digits;
    }
    out = value;
    return digits >= minDigits;
}

bool ReadTime(std::string_view text, size_t& pos, TDBDateTime& value) {
    if (!ReadNumber(text, pos, 1, 2, value.hour)) return false;
    // ':' and '.' are both accepted as separators, so "10.15.30" reads like "10:15:30"; seconds
    // are required.
    if (pos >= text.size() || (text[pos] != ':' && text[pos] != '.')) return false;
    ++pos;
    if (!ReadNumber(text, pos, 1, 2, value.minute)) return false;
    if (pos >= text.size() || (text[pos] != ':' && text[pos] != '.')) return false;
    ++pos;
    if (!ReadNumber(text, pos, 1, 2, value.second)) return false;
    if (pos < text.size() && text[pos] == '.') {
        ++pos;
        uint32_t fraction = 0;
        int digits = 0;
        // Digits beyond nine are read but dropped, and shorter fractions are padded to nine: ".5"
        // gives 500000000.
        while (pos < text.size() && text[pos] >= '0' && text[pos] <= '9') {
            if (digits < 9) {
                fraction = fraction * 10 + static_cast<uint32_t>(text[pos] - '0');
                ++digits;
            }
            ++pos;
        }
        while (digits < 9) {
            fraction *= 10;
            ++digits;
        }
        value.fraction = fraction;
    }
    return true;
}

}  // namespace

std::optional<TDBDateTime> ParseDateTime(std::string_view input) {
    const std::string text = Trim(input);
    TDBDateTime value;
    size_t pos = 0;
    // The date part is read only when the first '-' sits at index 4, after a four-digit year;
    // otherwise the whole text must be a time.
    if (text.size() >= 5 && text.find('-') == 4) {
        if (!ReadNumber(text, pos, 4, 4, value.year) || text[pos] != '-') return std::nullopt;
        ++pos;
        if (!ReadNumber(text, pos, 1, 2, value.month) || pos >= text.size() || text[pos] != '-') return std::nullopt;
        ++pos;
        if (!ReadNumber(text, pos, 1, 2, value.day)) return std::nullopt;
        // A date alone is complete; after it, ' ', 'T' or '-' must be followed by a time.
        if (pos == text.size()) return value;
        if (text[pos] != ' ' && text[pos] != 'T' && text[pos] != '-') return std::nullopt;
        ++pos;
    }
    if (!ReadTime(text, pos, value)) return std::nullopt;
    // Any text left after the time makes the whole parse fail.
    return pos == text.size() ? std::optional<TDBDateTime>(value) : std::nullopt;
}

// ------------------------------------------------------------- TMemoryRows

TMemoryRows::TMemoryRows(const std::vector<std::string>& columnNames) {
    for (const auto& name : columnNames) {
        TDBFieldDef def;
        def.name = name;
        // Every column is typed ftString; values are kept as text.
        def.kind = TFieldType::ftString;
        defs_.push_back(std::move(def));
    }
}

void TMemoryRows::AddRow(std::vector<std::optional<std::string>> values) {
    // Short rows are padded with NULLs and long rows are cut to the column count.
    values.resize(defs_.size());
    rows_.push_back(std::move(values));
}

void TMemoryRows::Open() {
    active_ = true;
    // Opening always starts again at the first row.
    current_ = 0;
}

void TMemoryRows::Next() {
    if (!Eof()) ++current_;
}

const std::optional<std::string>& TMemoryRows::Cell(int index) const {
    // Throws past the last row; FieldDef checks the index before the cell is read.
    if (Eof()) throw TError("No current row");
    FieldDef(index);
    return rows_[current_][static_cast<size_t>(index)];
}

bool TMemoryRows::IsNull(int index) { return !Cell(index).has_value(); }

std::string_view TMemoryRows::Text(int index) {
    const auto& cell = Cell(index);
    // NULL reads as an empty view; IsNull tells it apart from an empty string.
    return cell ? std::string_view(*cell) : std::string_view();
}

}  // namespace tessaport
