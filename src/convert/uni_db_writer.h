#pragma once

#include <memory>
#include <string>
#include <vector>

#include "convert/data_writer.h"
#include "db/field_type.h"

namespace tessaport {

class TDBConnection;
class TDBHelper;
class TDBStatement;
class TDBTableStruct;
class TSqlCreator;

// A writer bound to a destination table structure, owning the statement
// generator of that table.
class TDBWriter : public TDataWriter {
public:
    TDBWriter();
    ~TDBWriter() override;

    void SetTableStruct(TDBTableStruct* table);
    TDBTableStruct& TableStruct() const;
    std::vector<std::string> FieldNames() override;
    bool NeedInitBySourceTableStruct() override { return false; }
    bool NeedReadSourceSample() override;
    void ReadSourceSample(const TSampleRows& sample) override;
    const std::string& LoadType() const;

protected:
    TSqlCreator& Creator() const { return *creator_; }

private:
    TDBTableStruct* table_ = nullptr;
    std::unique_ptr<TSqlCreator> creator_;
};

// Writes rows into a table of the target database through one prepared,
// parameterised statement per item, committing every 1000 rows. Where the
// database takes several rows in one insert, the rows of an insert are held
// and stored together (see TDataWriter::HoldLimit); an insert that fails is
// stored again row by row, so each row still succeeds or fails on its own.
class TUniDBWriter : public TDBWriter {
public:
    TUniDBWriter();
    ~TUniDBWriter() override;

    void SetConnection(TDBConnection* connection);
    void BeforeWork() override;
    void AfterWork() override;
    void StartRow() override;
    void SetValue(int index, std::string_view value, bool isNull) override;
    void Write() override;
    void AllowHeldRows(bool allow) override { holdsRows_ = allow; }
    size_t HeldRows() const override { return held_; }
    size_t HoldLimit() const override;
    bool WriteHeldRows(std::string& rolledBackReason) override;
    void WriteHeldRow(size_t row) override;
    std::string Description() override;
    int64_t UncommittedRows() const override { return useTransaction_ ? uncommitted_ : -1; }
    int64_t TakeRolledBackRows() override;
    void Commit() override;

    // Rows executed since BeforeWork.
    int64_t WriteCount() const { return writeCount_; }

protected:
    virtual void PrepareStatement();
    virtual void FinishStatement();
    virtual void ReleaseStatement();

private:
    // How a column's value is set, decided once per item.
    enum class TValueRule { WideLob, BinaryLob, TextLob, SmallInteger, Boolean, Float, Date, Other };

    void SetValueByRule(size_t index, std::string_view value);
    void SetNullParam(size_t index);
    // The row's statement; for an upsert by a key that is not unique, the
    // update and, when it found no row, the insert.
    void ExecuteRow();
    // Write of the row in the one-row statement.
    void StoreRow();
    // Chooses the insert of several rows, when the load type and the
    // database allow; PrepareManyRowsInsert prepares it when it is due.
    void PrepareRowsStatement();
    void PrepareManyRowsInsert();
    // An insert of rows rows and its parameters; false when the database
    // cannot take it.
    bool PrepareInsertOf(size_t rows, std::unique_ptr<TDBStatement>& insert, std::vector<int>& params);
    [[noreturn]] void FailWith(const std::string& message) const;
    // Commits the transaction, then starts the next one when restart is set.
    // A failed commit leaves the rows since the last commit lost (rolled
    // back here when the database has not done so): they are counted as
    // rolled back, less the row whose Write reports the failure itself.
    void CommitTransaction(bool restart, bool reportedRow);
    // Runs a statement of the held rows' savepoint; false when it failed.
    bool TryExecSql(const char* sql);
    // The same, prepared on first use and kept with the insert statements.
    bool TryRun(std::unique_ptr<TDBStatement>& statement, const char* sql);
    // Ends the connection's bulk-write mode when this writer began it.
    void EndBulkWrite();

    TDBConnection* connection_ = nullptr;
    std::string dateTrace_;
    std::string providerName_;
    size_t columnCount_ = 0;
    std::unique_ptr<TDBHelper> helper_;
    std::vector<TFieldType> kinds_;
    std::vector<TValueRule> rules_;
    std::vector<std::string> names_;
    // The statement of one row and its parameters in column order.
    std::unique_ptr<TDBStatement> oneRow_;
    std::vector<int> oneRowParams_;
    // The insert of rowsPerInsert_ rows (none when 1) and its parameters,
    // row by row in column order; held_ of its rows are set.
    std::unique_ptr<TDBStatement> manyRows_;
    std::unique_ptr<TDBStatement> savepoint_;
    std::unique_ptr<TDBStatement> release_;
    std::vector<int> manyRowsParams_;
    size_t rowsPerInsert_ = 1;
    size_t held_ = 0;
    // The insert of rowsWanted_ rows still to be prepared once
    // manyRowsFrom_ rows are written (none when 1).
    size_t rowsWanted_ = 1;
    int64_t manyRowsFrom_ = 0;
    // An insert of fewer rows, shortRowsCount_ of them.
    std::unique_ptr<TDBStatement> shortRows_;
    std::vector<int> shortRowsParams_;
    size_t shortRowsCount_ = 0;
    // The count of the last short run of rows: a count that comes again is
    // worth an insert of its own, a count seen once is not worth preparing.
    size_t lastShortCount_ = 0;
    bool holdsRows_ = false;
    // Where SetValue puts the current row: the one-row statement, or the
    // next held row's place in the insert of several rows.
    TDBStatement* statement_ = nullptr;
    const int* params_ = nullptr;
    std::unique_ptr<TDBStatement> insertStatement_;
    std::vector<int> insertParams_;
    int commitInterval_ = 1000;
    int64_t writeCount_ = 0;
    int64_t uncommitted_ = 0;
    int64_t rolledBack_ = 0;
    bool useUnicode_ = false;
    bool useTransaction_ = true;
    bool bulkWrite_ = false;
};

}  // namespace tessaport
