#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "db/field_type.h"
#include "platform/object.h"

namespace tessaport {

class TDB2RecordCounter;
class TDBConnection;
class TDBHelper;
class TDBScript;
class TDBStatement;

// The conversion engine's view of source rows: a forward cursor over one
// table or query that hands out each row's values as text. A value's NULL
// travels beside its text (IsNull), so NULL and empty text stay apart.
// Value texts stay valid until the cursor moves or the same column is read
// again.
class TDataReader : public TObject {
public:
    virtual int64_t RecordIndex() const { return recordIndex_; }
    // The row number PositionText names: the current row's place in the
    // unfiltered source (a row range counts its skipped rows).
    virtual int64_t PositionIndex() const { return RecordIndex(); }
    virtual std::string PositionText() const;
    // PositionText of the row at a position.
    static std::string PositionTextOf(int64_t position);
    virtual bool HasHeaderRow() const { return hasHeader_; }
    virtual std::string Describe();
    virtual void Open() = 0;
    virtual void Close() = 0;
    virtual void OpenFirst(int rows);
    virtual void GotoIndex(int64_t index) = 0;
    virtual bool HasNext() = 0;
    virtual void Next() = 0;
    virtual std::string FieldName(int index) = 0;
    virtual std::string_view Value(int index) = 0;
    virtual bool IsNull(int index) = 0;
    virtual std::string_view FilteredValue(int index) { return Value(index); }
    // FilteredValue and IsNull of one cell in one call: the row loop reads
    // every cell this way.
    virtual std::string_view FilteredCell(int index, bool& isNull) {
        const std::string_view value = FilteredValue(index);
        isNull = IsNull(index);
        return value;
    }
    // The field kind of a result column (ftUnknown when not known).
    virtual TFieldType FieldKind(int index) = 0;
    virtual int64_t TotalRows() = 0;
    virtual int ColumnCount() = 0;
    virtual std::string SourceDescription() = 0;
    // The bad-row file of the source; a source without a table of its own
    // (a query) names it after the destination table.
    virtual std::string BadFileName(const std::string& destTable) = 0;
    // Counts the rows of the reader's current statement again, before it is
    // opened (the count of a first-rows preview does not hold for it).
    virtual void RecountRows() {}
    // Whether the rows may be read on a thread of their own while the
    // thread that opened the reader writes them; false where the reader
    // shares an unguarded connection.
    virtual bool ReadsOnAnyThread() { return true; }

protected:
    bool hasHeader_ = false;
    int64_t recordIndex_ = 0;
};

// A reader over a database statement.
class TDBReader : public TDataReader {
public:
    int64_t TotalRows() override { return totalRows_; }
    int ColumnCount() override { return static_cast<int>(columnNames_.size()); }
    std::string SourceDescription() override;
    std::string BadFileName(const std::string& destTable) override;
    virtual void SetFetchRows(int rows) = 0;
    virtual int FetchRows() const = 0;

    // "Table" or "Query".
    void SetSourceKind(const std::string& kind) { sourceKind_ = kind; }
    const std::string& SourceKind() const { return sourceKind_; }
    void SetSql(const std::string& sql) { sql_ = sql; }
    const std::string& Sql() const { return sql_; }
    void SetSchemaName(const std::string& schema) { schema_ = schema; }
    void SetTableName(const std::string& table) { table_ = table; }
    const std::string& TableName() const { return table_; }

protected:
    std::string sourceKind_ = "Table";
    std::string sql_;
    std::string schema_;
    std::string table_;
    int64_t totalRows_ = -1;
    std::vector<std::string> columnNames_;
};

// The reader on the database-access layer, for every database kind.
class TUniDBReader : public TDBReader {
public:
    TUniDBReader();
    ~TUniDBReader() override;

    virtual void SetConnection(TDBConnection* connection);
    void SetFetchRows(int rows) override { fetchRows_ = rows < 1 ? 1 : rows; }
    int FetchRows() const override { return fetchRows_; }

    void Open() override;
    void Close() override;
    void OpenFirst(int rows) override;
    void GotoIndex(int64_t index) override;
    bool HasNext() override;
    void Next() override;
    std::string FieldName(int index) override;
    std::string_view Value(int index) override;
    bool IsNull(int index) override;
    std::string_view FilteredCell(int index, bool& isNull) override;
    TFieldType FieldKind(int index) override;
    virtual void CountRows();
    void RecountRows() override { totalRows_ = CountWithQuery(); }
    bool ReadsOnAnyThread() override;

protected:
    // "select count(1) from (sql) a"; -1 when the count fails.
    int64_t CountWithQuery();
    TDBConnection* Connection() const { return connection_; }
    TDBStatement* Statement() const { return statement_.get(); }
    bool CountOnOpen() const { return countOnOpen_; }
    void SetCountOnOpen(bool value) { countOnOpen_ = value; }
    void SetTotalRows(int64_t rows) { totalRows_ = rows; }

private:
    // How a column's value becomes text, decided once per result.
    enum class TTextRule { Layer, Date, Time, DateTime, TimeStamp, TimeStampOffset };

    void NewStatement();
    void AfterOpen();
    void FillColumnNames();
    // The text of a value that is not NULL.
    std::string_view PresentValue(int index);

    TDBConnection* connection_ = nullptr;
    std::unique_ptr<TDBStatement> statement_;
    std::unique_ptr<TDBScript> script_;
    std::unique_ptr<TDBHelper> helper_;
    int fetchRows_ = 50;
    bool countOnOpen_ = true;
    std::vector<TTextRule> rules_;
    std::vector<int> fractionDigits_;
    // Per column: the fraction digits (0 to 12) of a time stamp whose text the
    // source already gives in the written form, else -1.
    std::vector<int> stampDigits_;
    std::vector<std::string> buffers_;
};

// The DB2 reader: version-6 servers are counted with a count query.
class TDB2Reader : public TUniDBReader {
public:
    TDB2Reader();
    ~TDB2Reader() override;
    void SetConnection(TDBConnection* connection) override;
    void CountRows() override;

private:
    // -1 when the count fails.
    int64_t CountWithCounter();

    std::unique_ptr<TDB2RecordCounter> counter_;
};

// Makes the DB2 reader creatable by its qualified name.
void RegisterReaderClasses();

}  // namespace tessaport
