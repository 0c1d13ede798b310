#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "db/table_struct.h"

namespace tessaport {

class TBadFileCreator;
class TDataReader;
class TDataWriter;
class TPartRowDataReader;

// What an item needs of the source options of its current source item.
class TConvertItemSource {
public:
    virtual ~TConvertItemSource() = default;
    // Sample rows, column selection and source table structure.
    virtual void PrepareConvert() = 0;
    // The reader (the column-selecting wrapper when columns are selected).
    virtual TDataReader& ConvertDataReader() = 0;
    virtual TTableStruct& ConvertTableStruct() = 0;
    virtual const TSampleRows& ConvertSampleRows() = 0;
    virtual std::string ConvertDescription() = 0;
    virtual int SelectedColumnCount() = 0;
    virtual int OriginColumnCount() = 0;
};

// What an item needs of the destination options of its current table.
class TConvertItemDestination {
public:
    virtual ~TConvertItemDestination() = default;
    // Destination table structure and the writer of the item.
    virtual void PrepareConvert() = 0;
    virtual TDataWriter& ConvertDataWriter() = 0;
    virtual std::string ConvertDescription() = 0;
    // The destination table's name.
    virtual std::string ConvertTableName() = 0;
    // False for "Struct Only": the table is created and no row is written.
    virtual bool HasRows() = 0;
    // Similar Tables To 1 Table: all items share one destination.
    virtual bool ManyToOne() const = 0;
    virtual bool FirstOfMany() const = 0;
    virtual bool LastOfMany() const = 0;
};

// The row selection and limits of a run.
struct TConvertItemLimits {
    std::string loadRowsType;  // only "part" (any case) has an effect
    int64_t loadRows = 0;
    int64_t skipRows = 0;
    int errorsToAllow = 50;  // 0 or less: no limit
};

// One source table or query converted into one destination table: holds
// the options of the current item and prepares its reader and writer.
class TConvertItem {
public:
    TConvertItem();
    ~TConvertItem();
    TConvertItem(const TConvertItem&) = delete;
    TConvertItem& operator=(const TConvertItem&) = delete;

    void SetSource(TConvertItemSource* source) { source_ = source; }
    void SetDestination(TConvertItemDestination* destination) { destination_ = destination; }
    void SetLimits(const TConvertItemLimits& limits) { limits_ = limits; }
    TConvertItemSource* Source() const { return source_; }
    TConvertItemDestination* Destination() const { return destination_; }

    void Prepare();
    void ConfigDataReaderWithConvertRowsSelectOptions();
    void DoAfterDataReaderOpen();
    bool IsReady() const;
    int MaxErrors() const { return limits_.errorsToAllow; }

    // The writer runs BeforeWork for this item (AfterWork for IsLast...).
    bool StartsDestination() const;
    bool EndsDestination() const;

    TDataReader& DataReader() const;
    TDataWriter& DataWriter() const;
    TBadFileCreator& BadFileCreator() const { return *badFileCreator_; }

private:
    TConvertItemSource* source_ = nullptr;
    TConvertItemDestination* destination_ = nullptr;
    TConvertItemLimits limits_;
    TDataReader* reader_ = nullptr;
    TDataWriter* writer_ = nullptr;
    std::unique_ptr<TPartRowDataReader> rowRange_;
    std::unique_ptr<TBadFileCreator> badFileCreator_;
};

}  // namespace tessaport
