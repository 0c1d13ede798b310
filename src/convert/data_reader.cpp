/*
 * Turns database statements into the row-by-row text the conversion engine reads. TUniDBReader
 * gets its statement, script and provider helper from SetConnection. Open runs sql_ through the
 * script, while OpenFirst opens a row-limited statement directly; either way AfterOpen then
 * decides per column how values become text and counts the rows. The row loop moves with Next or
 * GotoIndex and reads cells through FilteredCell, which either passes the access layer's text
 * through or formats dates into a per-column buffer. TDB2Reader changes only how rows are counted.
 */
#include "convert/data_reader.h"

#include <cstdio>
#include <cstring>
#include <filesystem>

#include "convert/bad_file_creator.h"
#include "convert/convert_global_store.h"
#include "log/log.h"
#include "db/access/db_access.h"
#include "db/db2_record_counter.h"
#include "db/db_helper.h"
#include "db/db_kinds.h"
#include "db/rtti_util.h"
#include "platform/error.h"
#include "platform/strings.h"
#include "platform/user_folders.h"

namespace tessaport {

// ---- TDataReader

std::string TDataReader::PositionText() const {
    return PositionTextOf(PositionIndex());
}

std::string TDataReader::PositionTextOf(int64_t position) {
    // The leading space lets the text be appended directly: position 7 gives " Row 7".
    return " Row " + std::to_string(position);
}

std::string TDataReader::Describe() {
    return "DataReader class " + ClassName() + "\r\n Desc: " + SourceDescription();
}

void TDataReader::OpenFirst(int) {
    // The base ignores the row limit and opens every row.
    Open();
}

// ---- TDBReader

std::string TDBReader::SourceDescription() {
    if (sourceKind_ == "Table") return "From Table: " + (schema_.empty() ? table_ : schema_ + "." + table_);
    return "From Query: " + sql_;
}

std::string TDBReader::BadFileName(const std::string& destTable) {
    // Queries, and tables whose name is blank after trimming, name the file after the destination
    // table instead.
    if (sourceKind_ != "Table" || Trim(table_).empty()) return BadFilePath("", destTable);
    return BadFilePath(schema_, table_);
}

// ---- TUniDBReader

TUniDBReader::TUniDBReader() = default;

TUniDBReader::~TUniDBReader() = default;

void TUniDBReader::SetConnection(TDBConnection* connection) {
    connection_ = connection;
    // The helper class is picked by the connection's provider name, so row limiting and
    // record-count checks follow that provider.
    helper_ = TRttiUtil::CreateAs<TDBHelper>(QualifiedClassName(connection->ProviderName(), "DBHelper"), "TDBHelper");
    // DBF statements are not asked to count on open, so CountRows goes straight to the count
    // query.
    countOnOpen_ = !SameText(connection->ProviderName(), "DBF");
    NewStatement();
}

bool TUniDBReader::ReadsOnAnyThread() {
    // SQLite connections are opened without a mutex of their own.
    return connection_ != nullptr && !SameText(connection_->ProviderName(), "SQLite");
}

void TUniDBReader::NewStatement() {
    // Each call replaces both statement and script; the previous statement is closed first.
    if (statement_) statement_->Close();
    statement_ = connection_->CreateStatement();
    statement_->SetTrimFixedChar(false);
    statement_->SetFetchRows(fetchRows_);
    statement_->SetQueryRecCount(countOnOpen_);
    statement_->SetOption("FetchAll", "False");
    script_ = connection_->CreateScript();
    // The script runs into this statement, so its result is read through statement_.
    script_->SetDataSet(statement_.get());
    script_->SetErrorHandler([](const std::string& statement, const std::string& message) {
        TLog::GetGlobalLogger().Debug("Script Error: " + statement + "\r\n" + message);
        TLog::GetLogger("cmdline").Error("Run sql error: " + statement + "\r\n" + message);
        // Each script error is logged to both loggers and answered with Fail rather than
        // continuing past it.
        return TScriptErrorAction::Fail;
    });
}

void TUniDBReader::Open() {
    if (connection_ == nullptr) throw TError("TUniDBReader.Open: no connection");
    TLogger& log = TLog::GetGlobalLogger();
    log.Debug("TUniDBReader.Open");
    log.Debug(sql_);
    NewStatement();
    // The statement is forward-only unless the lowercased SQL contains "declare ".
    statement_->SetForwardOnly(LowerCase(sql_).find("declare ") == std::string::npos);
    script_->SetSql(sql_);
    script_->Execute();
    AfterOpen();
    // Set after AfterOpen, so GotoIndex and Next count rows from 1.
    recordIndex_ = 1;
}

void TUniDBReader::OpenFirst(int rows) {
    // A query is opened whole; only a table's SQL is limited.
    if (sourceKind_ == "Query") {
        Open();
        return;
    }
    if (connection_ == nullptr) throw TError("TUniDBReader.OpenFirst: no connection");
    // sql_ itself is replaced, so the row count and any later open use the limited text.
    sql_ = helper_->LimitRows(sql_, rows);
    TLogger& log = TLog::GetGlobalLogger();
    log.Debug("TUniDBReader.OpenFirst");
    log.Debug(sql_);
    // A statement of its own each time, on the connection the calling
    // thread uses now (a run may have its own).
    NewStatement();
    statement_->SetForwardOnly(true);
    statement_->SetSql(sql_);
    statement_->Open();
    AfterOpen();
}

void TUniDBReader::AfterOpen() {
    FillColumnNames();
    const auto& defs = statement_->FieldDefs();
    const bool datesAsText = UConvertGlobalStore::readsDatesAsText;
    // Every column starts with the access layer's own text, six fraction digits, no written-stamp
    // length and one reusable buffer.
    rules_.assign(defs.size(), TTextRule::Layer);
    fractionDigits_.assign(defs.size(), 6);
    stampDigits_.assign(defs.size(), -1);
    buffers_.resize(defs.size());
    for (size_t i = 0; i < defs.size(); ++i) {
        const TFieldType kind = defs[i].kind;
        // Bytes of every binary kind travel as they are, as large objects
        // always did: hexadecimal text would reach the target as text.
        if (datesAsText) {
            // Only date and time kinds get a rule of their own, and only while the global store
            // asks for dates as text.
            switch (kind) {
                case TFieldType::ftDate: rules_[i] = TTextRule::Date; break;
                case TFieldType::ftTime: rules_[i] = TTextRule::Time; break;
                case TFieldType::ftDateTime: rules_[i] = TTextRule::DateTime; break;
                case TFieldType::ftTimeStamp: rules_[i] = TTextRule::TimeStamp; break;
                case TFieldType::ftTimeStampOffset: rules_[i] = TTextRule::TimeStampOffset; break;
                default: break;
            }
        }
        // The fraction keeps the source's precision, so no value changes.
        if (defs[i].scale >= 1 && defs[i].scale <= 9) fractionDigits_[i] = defs[i].scale;
        // Example: scale 3 gives 3 fraction digits and a stamp length of 3; scale 10 keeps 6
        // fraction digits but sets a stamp length of 10; scale 0 keeps 6 fraction digits and
        // allows the 19-character stamp.
        if (kind == TFieldType::ftTimeStamp && defs[i].scale >= 0 && defs[i].scale <= 12) stampDigits_[i] = defs[i].scale;
    }
    // A virtual call, made after the columns are set up, so TDB2Reader can count its own way.
    CountRows();
}

void TUniDBReader::FillColumnNames() {
    // Names are filled only while the list is empty; a reopen keeps the earlier names until Close
    // clears them.
    if (!columnNames_.empty()) return;
    for (const TDBFieldDef& def : statement_->FieldDefs()) columnNames_.push_back(def.name);
}

void TUniDBReader::Close() {
    columnNames_.clear();
    if (statement_) statement_->Close();
    totalRows_ = 0;
}

void TUniDBReader::CountRows() {
    // The statement's own count is used only when counting on open and the helper accepts it for
    // this SQL; a thrown error falls through to the count query.
    if (countOnOpen_ && helper_->CanUseRecordCount(*connection_, sql_)) {
        try {
            totalRows_ = statement_->RecordCount();
            return;
        } catch (const std::exception&) {
            // Counted below with a query of our own.
        }
    }
    totalRows_ = CountWithQuery();
}

int64_t TUniDBReader::CountWithQuery() {
    // The SQL becomes a derived table named a, e.g. "select count(1) from (select * from t) a".
    const std::string countSql = "select count(1) from (" + sql_ + ") a";
    try {
        auto count = connection_->CreateStatement();
        count->SetFetchRows(1);
        count->SetSql(countSql);
        count->Open();
        // No result row counts as 0.
        const int64_t rows = count->Eof() ? 0 : count->Int64(0);
        count->Close();
        return rows;
    } catch (const std::exception& error) {
        TLog::GetGlobalLogger().Debug("count query error: " + countSql + "\r\n" + error.what());
        return -1;
    }
}

void TUniDBReader::GotoIndex(int64_t index) {
    TLogger& log = TLog::GetGlobalLogger();
    if (log.IsEnabled(TLogLevel::Debug)) {
        log.Debug("TUniDBReader.GotoIndex, param index: " + std::to_string(index) +
                  ", self index: " + std::to_string(recordIndex_) +
                  ", RecNo: " + std::to_string(statement_ ? statement_->RecNo() : 0));
    }
    // Only a jump to row 1 from another row checks the statement first, throwing when it is
    // missing, inactive or at its end.
    if (index == 1 && recordIndex_ != 1) {
        if (!statement_) throw TError("Query is nil");
        if (!statement_->Active()) throw TError("Query is not active");
        if (statement_->Eof()) throw TError("Query is end");
    }
    while (recordIndex_ < index && HasNext()) Next();
}

bool TUniDBReader::HasNext() {
    return statement_ && statement_->Active() && !statement_->Eof();
}

void TUniDBReader::Next() {
    ++recordIndex_;
    statement_->Next();
}

std::string TUniDBReader::FieldName(int index) {
    return statement_->FieldDef(index).name;
}

TFieldType TUniDBReader::FieldKind(int index) {
    return statement_->FieldDef(index).kind;
}

bool TUniDBReader::IsNull(int index) {
    return statement_->IsNull(index);
}

namespace {

// A date or time text built in place, in a column's buffer of
// kDateTextSize characters: the longest (a year of any int, a time, nine
// fraction digits and an offset) stays well below that.
constexpr size_t kDateTextSize = 64;

// Writes into a caller's buffer without bounds checks, relying on kDateTextSize.
class TDateText {
public:
    explicit TDateText(char* text) : text_(text) {}
    void Add(char c) { text_[size_++] = c; }
    void Add(const char* text, size_t length) {
        std::memcpy(text_ + size_, text, length);
        size_ += length;
    }
    std::string_view View() const { return std::string_view(text_, size_); }

private:
    char* text_;
    size_t size_ = 0;
};

// A negative value gets a leading minus and larger values keep only their last two digits: -5
// gives "-05" and 123 gives "23".
void AppendTwoDigits(TDateText& out, int value) {
    if (value < 0) {
        out.Add('-');
        value = -value;
    }
    out.Add(static_cast<char>('0' + (value / 10) % 10));
    out.Add(static_cast<char>('0' + value % 10));
}

void AppendDate(TDateText& out, const TDBDateTime& value) {
    if (value.year >= 0 && value.year <= 9999) {
        // The common case without printf: this runs for every date value.
        const char year[4] = {static_cast<char>('0' + value.year / 1000), static_cast<char>('0' + value.year / 100 % 10),
                              static_cast<char>('0' + value.year / 10 % 10), static_cast<char>('0' + value.year % 10)};
        out.Add(year, 4);
    } else {
        char year[16];
        // Years outside 0 to 9999 keep their sign and all their digits, padded to four characters:
        // -44 gives "-044" and 12345 gives "12345".
        const int length = std::snprintf(year, sizeof year, "%04d", value.year);
        out.Add(year, static_cast<size_t>(length));
    }
    out.Add('-');
    AppendTwoDigits(out, value.month);
    out.Add('-');
    AppendTwoDigits(out, value.day);
}

void AppendTime(TDateText& out, const TDBDateTime& value) {
    AppendTwoDigits(out, value.hour);
    out.Add(':');
    AppendTwoDigits(out, value.minute);
    out.Add(':');
    AppendTwoDigits(out, value.second);
}

bool AllDigits(std::string_view text, size_t from, size_t to) {
    for (size_t i = from; i < to; ++i)
        if (static_cast<unsigned char>(text[i] - '0') > 9) return false;
    return true;
}

// "yyyy-mm-dd hh:mm:ss", then "." and exactly digits digits when digits > 0:
// a time stamp as it is written, at its precision.
bool IsWrittenTimeStamp(std::string_view text, int digits) {
    // Example: 3 digits expect 23 characters, "yyyy-mm-dd hh:mm:ss.fff"; 0 digits expect 19 and no
    // point.
    const size_t length = digits > 0 ? 20 + static_cast<size_t>(digits) : 19;
    return text.size() == length && text[4] == '-' && text[7] == '-' && text[10] == ' ' && text[13] == ':' &&
           text[16] == ':' && (digits == 0 || text[19] == '.') && AllDigits(text, 0, 4) && AllDigits(text, 5, 7) &&
           AllDigits(text, 8, 10) && AllDigits(text, 11, 13) && AllDigits(text, 14, 16) && AllDigits(text, 17, 19) &&
           AllDigits(text, 20, length);
}

void AppendFraction(TDateText& out, uint32_t nanoseconds, int digits) {
    char all[10];
    all[0] = '.';
    uint32_t rest = nanoseconds % 1000000000u;
    // All nine digits are built from the right, zero-padded, and the leading ones are kept without
    // rounding: 123456789 ns at 3 digits gives ".123".
    for (int i = 9; i >= 1; --i) {
        all[i] = static_cast<char>('0' + rest % 10);
        rest /= 10;
    }
    out.Add(all, static_cast<size_t>(digits) + 1);
}

}  // namespace

std::string_view TUniDBReader::Value(int index) {
    // NULL gives an empty view; only IsNull tells it apart from empty text.
    if (statement_->IsNull(index)) return {};
    return PresentValue(index);
}

std::string_view TUniDBReader::FilteredCell(int index, bool& isNull) {
    // Layer columns let the statement give both the text and the NULL flag in one read.
    if (rules_[static_cast<size_t>(index)] == TTextRule::Layer) return statement_->Read(index, isNull);
    isNull = statement_->IsNull(index);
    return isNull ? std::string_view() : PresentValue(index);
}

std::string_view TUniDBReader::PresentValue(int index) {
    const auto column = static_cast<size_t>(index);
    const TTextRule rule = rules_[column];
    if (rule == TTextRule::Layer) return statement_->Text(index);
    std::string& out = buffers_[column];
    if (rule == TTextRule::TimeStamp && stampDigits_[column] >= 0) {
        // A TIMESTAMP(p) of DB2 has up to 12 fraction digits, more than the
        // date-time value holds; its written form is taken as it is.
        const std::string_view written = statement_->Text(index);
        // A written form that fails the shape check falls back to formatting the date-time value.
        if (IsWrittenTimeStamp(written, stampDigits_[column])) return written;
    }
    const std::optional<TDBDateTime> value = statement_->DateTime(index);
    // A value the statement cannot give as a date-time yields empty text.
    if (!value) return {};
    // The buffer grows once and is reused, so the returned view is overwritten when this column is
    // read again.
    if (out.size() < kDateTextSize) out.resize(kDateTextSize);
    TDateText text(out.data());
    switch (rule) {
        case TTextRule::Date: AppendDate(text, *value); break;
        case TTextRule::Time: AppendTime(text, *value); break;
        case TTextRule::DateTime:
            AppendDate(text, *value);
            text.Add(' ');
            AppendTime(text, *value);
            break;
        // TimeStamp and TimeStampOffset: date, time and the column's fraction digits.
        default:
            AppendDate(text, *value);
            text.Add(' ');
            AppendTime(text, *value);
            AppendFraction(text, value->fraction, fractionDigits_[column]);
            if (rule == TTextRule::TimeStampOffset) {
                text.Add(' ');
                AppendTwoDigits(text, value->offsetHours);
                text.Add(':');
                // The sign rides on the hours and the minutes are printed without one: -5 h -30
                // min gives " -05:30".
                AppendTwoDigits(text, value->offsetMinutes < 0 ? -value->offsetMinutes : value->offsetMinutes);
            }
            break;
    }
    return text.View();
}

// ---- TDB2Reader

TDB2Reader::TDB2Reader() : counter_(std::make_unique<TDB2RecordCounter>()) {}

TDB2Reader::~TDB2Reader() = default;

void TDB2Reader::SetConnection(TDBConnection* connection) {
    TUniDBReader::SetConnection(connection);
    // The base setup runs first; the counter is then created afresh on the same connection.
    counter_ = std::make_unique<TDB2RecordCounter>();
    counter_->SetConnection(connection);
    if (counter_->IsVersion6()) SetCountOnOpen(false);
}

void TDB2Reader::CountRows() {
    // Neither countOnOpen_ nor the count query is used here: version 6 uses the counter only, and
    // other versions try the statement's count first, falling back to the counter.
    if (counter_->IsVersion6()) {
        SetTotalRows(CountWithCounter());
        return;
    }
    try {
        SetTotalRows(Statement()->RecordCount());
    } catch (const std::exception&) {
        SetTotalRows(CountWithCounter());
    }
}

int64_t TDB2Reader::CountWithCounter() {
    // No count from the counter becomes -1, the unknown total.
    return counter_->TryCount(Sql()).value_or(-1);
}

void RegisterReaderClasses() {
    // Registered under this name so that the reader can be created from the name.
    TRttiUtil::Register<TDB2Reader>("UDB2Reader.TDB2Reader");
}

}  // namespace tessaport
