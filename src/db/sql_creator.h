#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "values/number_format_parser.h"
#include "db/db_helper.h"
#include "db/field_type.h"
#include "db/table_struct.h"
#include "platform/strings.h"

namespace tessaport {

// Builds the statements that write rows into a destination table (insert,
// update, upsert, delete), names one parameter per column, classifies the
// columns as date, number or large-object columns, and fills literal values
// into a statement for SQL script output. The per-value operations are meant
// for the row loop: they allocate nothing but their result text (and what
// the date and number parsers allocate for their own results).
class TSqlCreator {
public:
    // A number value as it travels to the target: NULL, a 64-bit integer, a
    // double that holds every digit of the text, or the exact text itself
    // when no double can hold its digits.
    struct TNumberValue {
        enum class TKind { Null, Integer, Float, Text };
        TKind kind = TKind::Null;
        int64_t integer = 0;
        double real = 0;
        std::string text;  // the normalised text, kept for the Text kind
    };
    using TNoticeHandler = std::function<void(const std::string& text)>;

    // The number parser takes the user's decimal separator.
    TSqlCreator();
    explicit TSqlCreator(char decimalSeparator);
    virtual ~TSqlCreator();
    TSqlCreator(const TSqlCreator&) = delete;
    TSqlCreator& operator=(const TSqlCreator&) = delete;

    // ---- binding
    // Keeps the description (not owned) and makes the dialect helper of its
    // DBType.
    void SetTableStruct(TTableStruct* description);
    TTableStruct* TableStruct() const { return struct_; }
    // Typed number columns := the named columns of a number kind.
    void SetFieldKinds(const std::map<std::string, TFieldType, TTextLess>& kinds);
    // The description's sample step, then date columns := its DateFormats.
    void ReadSourceSampleForNToN(const TSampleRows& sample);

    // ---- statements
    std::string QualifiedTableName() const;
    std::string DeleteSql() const;
    // Prepare, then by LoadType: UpdateSql, the helper's upsert, or
    // InsertSql. An upsert into a table where the key is not unique gives
    // UpdateSql, and InsertsWhenNothingUpdated tells the writer to run
    // InsertSql for a row the update did not find.
    std::string GetSql();
    // GetSql as one text of literal statements for a script: for an upsert
    // by a key that is not unique, the update followed by an insert that
    // runs only when no row holds the key.
    std::string ScriptSql();
    bool InsertsWhenNothingUpdated() const { return insertAfterUpdate_; }
    std::string InsertSql() const;
    // InsertSql for several rows in one statement (valid after Prepare): the
    // parameters of row r are named RowParamName(r, GetParamName(i)), row
    // by row in column order.
    std::string InsertRowsSql(size_t rows);
    static std::string RowParamName(size_t row, const std::string& param);
    // Raises when KeyField is not among the columns in use.
    std::string UpdateSql() const;
    // "insert into T (cols) select values where not exists (select 1 from T
    // where key = value)".
    std::string InsertIfMissingSql() const;
    // Parameter names, classification, number notations, value expressions.
    void Prepare();
    // The value expression of a date column.
    std::string DateExpression(size_t index);
    std::string DateExpression(size_t index, const std::string& param);

    // ---- per column (valid after Prepare)
    const std::string& GetParamName(size_t index) const { return paramNames_.at(index); }
    TFieldType GetFieldKind(size_t index) const;
    bool IsDateColumn(size_t index) const { return columns_.at(index).isDate; }
    bool IsNumberColumn(size_t index) const { return columns_.at(index).isNumber; }
    bool IsBlobColumn(size_t index) const { return columns_.at(index).isBlob; }
    bool HasBlobFields() const { return !blobFields_.empty(); }
    const std::vector<std::string>& ParamNames() const { return paramNames_; }
    const std::vector<std::string>& ValueExpressions() const { return valueExpressions_; }
    const std::vector<std::string>& DateFields() const { return dateFields_; }
    const std::vector<std::string>& NumberFields() const { return numberFields_; }
    const std::vector<std::string>& BlobFields() const { return blobFields_; }

    // ---- values
    // The column's null marker equals the value, in any letter case.
    bool IsNullMarker(std::string_view column, std::string_view value) const;
    // Whether any column has a null marker (most tables have none).
    bool HasNullMarkers() const { return struct_ != nullptr && !struct_->NullMarkers.Empty(); }
    // Empty, "null", "N/A" (any case) or one of the texts that stand for no
    // date ("0000-00-00 00:00:00.0", "00-00-0000", "0/0/0 0:0:0.0"); a real
    // date never is.
    static bool IsNullDate(std::string_view value);
    // The value rewritten by the description's date parser with the
    // column's format. A value the format does not read comes back as it is
    // and is counted for ReportDateMismatches.
    const std::string& ConvertDate(std::string_view column, std::string_view value);
    // The same for the column at index of the description's field names.
    const std::string& ConvertDate(size_t index, std::string_view column, std::string_view value);
    // Tells the notice handler, once per column and format, how many values
    // did not match the column's date format, and starts counting anew.
    void ReportDateMismatches();
    // Detects the column's number notation on its first value, then
    // normalises the value for the target ("DB" or "SQL").
    std::string ParseNumber(size_t index, std::string_view value, std::string_view target);
    // A value of the index-th column read as a number, the one way both the
    // database and the script writer read it: empty, "-", "--", "N/A" (and
    // "NA" unless an integer column) are NULL; a number in parentheses is
    // the number inside; the column's notation (detected on its first
    // value) reads the value when it is well formed in it, else the one
    // notation that reads it, without regard to the locale. Raises, naming
    // the column, the value and the notation, for a text that no notation
    // reads or that two read differently. The result
    // stays valid until the next call. A text value for a column whose type
    // makes SQLite round it is told to the notice handler, once per column.
    const TNumberValue& ReadNumber(size_t index, std::string_view value, bool integerColumn);
    // A boolean value: NULL for the empty text and "N/A"; true for "True" in
    // any letter case and for a number other than zero; false otherwise.
    static std::optional<bool> ReadBoolean(std::string_view value);
    // Whether a column of this kind binds its value as bytes.
    static bool BindsAsBytes(TFieldType kind);
    // Quotes doubled unless a number column; every other character kept.
    std::string PrepareLiteral(std::string_view column, std::string_view value) const;
    // Where notices about the values go (the run's log).
    void SetNoticeHandler(TNoticeHandler handler) { onNotice_ = std::move(handler); }
    // The statement with the index-th column's parameter reference replaced
    // by the value's literal, which gives the value the database writer
    // stores: text keeps every character, bytes become X'..', numbers their
    // exact form, and only a NULL (or the column's null marker, or an empty
    // date) becomes null. Only whole references outside quoted texts and
    // names are replaced, so p_a_0 never touches p_a_0_1 nor a value bound
    // before.
    virtual std::string BindLiteral(const std::string& sql, size_t index, std::string_view value);
    // The same for a value whose NULL travels beside its text.
    std::string BindLiteral(const std::string& sql, size_t index, std::string_view value, bool isNull);

    // ---- script rows: the statement split once, the literals filled per row
    // Splits the statement (valid after Prepare) into literal text and the
    // value slots BindLiteral would replace.
    void SplitScript(const std::string& sql);
    // Empties the slots for the next row.
    void StartScriptRow();
    // Fills the index-th column's slots of the current row with the value's
    // literal, as BindLiteral does; a column keeps its first value of a row.
    void SetScriptValue(size_t index, std::string_view value, bool isNull);
    // Appends the current row's statement to out; a slot without a value
    // keeps its parameter text.
    void AppendScriptRow(std::string& out) const;

    // ---- names
    // The statement parameter name of a column (at most 30 characters, ends in "_0").
    static std::string SafeParamName(std::string_view column);
    // name + "_1", or the number after the kept head counted up.
    static std::string NextUniqueName(const std::string& name, int maximum, int reserve);

private:
    // A piece of a split statement: literal text, or a column's value slot
    // whose text is what the statement holds there.
    struct TScriptPiece {
        static constexpr size_t kText = static_cast<size_t>(-1);
        size_t column = kText;
        std::string text;
    };
    // A column's literal in the current row.
    struct TScriptSlot {
        std::string literal;
        bool set = false;
        bool wholeExpression = false;  // replaces the value expression, not the reference in it
    };
    struct TDateMismatch {
        std::string column;
        std::string format;
        int64_t count = 0;
    };
    struct TColumn {
        bool isDate = false;
        bool isNumber = false;
        bool isBlob = false;
        TFieldType kind = TFieldType::ftUnknown;
    };

    TTableStruct& Struct() const;
    const TDBHelper& Helper() const;
    std::string PlainExpression(const std::string& param, const std::string& dbType) const;
    // The value expression of column index with the parameter param.
    std::string ValueExpression(size_t index, const std::string& param);
    void AppendPrepared(std::string& out, std::string_view value, bool isNumber) const;
    // The value as an SQL string literal, quotes included.
    static void AppendTextLiteral(std::string& out, std::string_view value);
    bool IsNullMarkerAt(size_t index, std::string_view value) const;
    void NumberLiteral(size_t index, std::string_view value);
    // The column's number notation, detected on its first value.
    TNumberFormat ColumnNotation(size_t index, std::string_view value);
    std::string UnreadNumberMessage(size_t index, std::string_view value, TNumberFormat notation,
                                    bool integerColumn) const;
    size_t KeyIndex(std::string_view operation) const;
    void NoticeRounding(size_t index);
    const std::string& ConvertDateIn(std::string_view column, std::string_view value, int formatAt);
    static std::string Replaced(const std::string& sql, std::string_view pattern, std::string_view literal);
    // Sets literal_ to the value's literal and gives the text it replaces:
    // the parameter reference or, for NULL in a date column, its value
    // expression.
    std::string_view Literal(size_t index, std::string_view value, bool isNull);
    // The pieces of sql around whole occurrences, outside quoted texts and
    // names, of the patterns (one per column, the first that fits wins).
    static std::vector<TScriptPiece> SplitOn(const std::string& sql, const std::vector<std::string_view>& patterns);

    TTableStruct* struct_ = nullptr;
    std::unique_ptr<TDBHelper> helper_;
    std::vector<std::string> paramNames_;
    std::vector<std::string> references_;  // ":" + parameter name
    std::vector<std::string> dateFields_;
    std::vector<std::string> numberFields_;
    std::vector<std::string> blobFields_;
    std::vector<std::string> valueExpressions_;
    std::vector<std::string> typedNumberFields_;
    std::vector<TColumn> columns_;
    TNumberFormatParser numberParser_;
    std::vector<TNumberFormat> notations_;
    std::vector<bool> roundingNoticed_;
    TNumberValue number_;
    TNoticeHandler onNotice_;
    std::vector<TDateMismatch> dateMismatches_;
    size_t lastMismatch_ = 0;
    // Per column, where its entry of DateFormats was last found (-1: not
    // found while the list had count entries).
    struct TFormatEntry {
        int at = -1;
        size_t count = SIZE_MAX;
    };
    std::vector<TFormatEntry> dateFormatAt_;
    bool insertAfterUpdate_ = false;
    // Scratch text of BindLiteral; its capacity is reused row after row.
    std::string literal_;
    // The split script statement, each date column's value expression split
    // around its reference, and the current row's literals.
    std::vector<TScriptPiece> scriptPieces_;
    std::vector<std::vector<TScriptPiece>> expressionPieces_;
    std::vector<TScriptSlot> scriptSlots_;
};

}  // namespace tessaport
