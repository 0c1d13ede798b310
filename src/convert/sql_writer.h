#pragma once

#include <memory>
#include <string>

#include "convert/file_writer.h"

namespace tessaport {

class TDBTableStruct;
class TSqlCreator;

// One SQL statement with literal values per row, appended to a script file
// instead of loading the table.
class TSqlWriter : public TFlatFileWriter {
public:
    TSqlWriter();
    ~TSqlWriter() override;

    void SetTableStruct(TDBTableStruct* table);
    void InitBySourceTableStruct(TTableStruct& source) override;
    void BeforeWork() override;
    void StartRow() override;
    void SetValue(int index, std::string_view value, bool isNull) override;
    void Write() override;
    void AfterWork() override;

private:
    // Rows gather in one buffer that goes to the file in blocks of about
    // this size, always ending with a whole row.
    static constexpr size_t kBlockSize = 1 << 20;

    std::unique_ptr<TSqlCreator> creator_;
    TDBTableStruct* table_ = nullptr;
    std::string block_;
};

}  // namespace tessaport
