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
// parameterised statement per item, committing every 1000 rows.
class TUniDBWriter : public TDBWriter {
public:
    TUniDBWriter();
    ~TUniDBWriter() override;

    void SetConnection(TDBConnection* connection);
    void BeforeWork() override;
    void AfterWork() override;
    void SetValue(int index, std::string_view value, bool isNull) override;
    void Write() override;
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
    [[noreturn]] void FailWith(const std::string& message) const;
    // Commits the transaction, then starts the next one when restart is set.
    // A failed commit leaves the rows since the last commit lost (rolled
    // back here when the database has not done so): they are counted as
    // rolled back, less the row whose Write reports the failure itself.
    void CommitTransaction(bool restart, bool reportedRow);

    TDBConnection* connection_ = nullptr;
    std::string dateTrace_;
    std::string providerName_;
    size_t columnCount_ = 0;
    std::unique_ptr<TDBHelper> helper_;
    std::vector<int> params_;
    std::vector<TFieldType> kinds_;
    std::vector<TValueRule> rules_;
    std::vector<std::string> names_;
    std::unique_ptr<TDBStatement> statement_;
    std::unique_ptr<TDBStatement> insertStatement_;
    std::vector<int> insertParams_;
    int commitInterval_ = 1000;
    int64_t writeCount_ = 0;
    int64_t uncommitted_ = 0;
    int64_t rolledBack_ = 0;
    bool useUnicode_ = false;
    bool useTransaction_ = true;
};

}  // namespace tessaport
