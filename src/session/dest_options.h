#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "convert/convert_item.h"
#include "platform/name_value_list.h"
#include "session/data_convert_model.h"
#include "session/dest_part_options.h"

namespace tessaport {

class TDataWriter;
class TDBConnection;
class TDBObjectFactory;
class TDBTableStruct;
class TTableDateFormatMatcher;
class TTableDestOptions;

// One destination field as a field map gives it.
struct TDestItemInfo {
    std::string FieldName;
    // A date or number format name.
    std::string Format;
    // The text written as NULL.
    std::string NullIf;
    bool Flag = false;
};

// One destination table: the fields that receive data (in source-column
// order) with their formats and NULLIF values, and the writer of the rows.
class TDestOptions : public TDataConvertModel, public TConvertItemDestination {
public:
    ~TDestOptions() override;

    std::vector<std::string> FieldNames;
    TNameValueList Formats;
    TNameValueList NullIfs;
    // Fields whose flag is set; kept in field maps only.
    std::vector<std::string> Flags;

    // ---- TDataConvertModel
    bool Equals(const TDataConvertModel& other) const override;
    void AfterLoad() override { LoadTableStruct(); }

    // ---- virtual operations
    virtual void LoadTableStruct() = 0;
    // Chooses the writer of the current table and returns it.
    virtual TDataWriter& CreateWriter() = 0;
    bool HasRows() override { return true; }
    virtual std::string GetDisplayName() const = 0;
    virtual std::string GetItemName() const = 0;
    // One "auto detect" field info per field of the table description.
    virtual void FillAutoDetectFields() = 0;
    // True when the field of the destination table is a date field.
    virtual bool IsDateField(const std::string& fieldName) const = 0;
    // The connection the rows are written to; none for a script file.
    virtual TDBConnection* TargetConnection() const { return nullptr; }

    // Adds a field; its format is kept only for a date field.
    void AddFieldInfo(const TDestItemInfo& info);
    // Adds a field with any non-empty format.
    void AddFieldInfoAsIs(const TDestItemInfo& info);
    void ClearFieldInfos();
    int FieldInfoCount() const { return static_cast<int>(FieldNames.size()); }
    TDestItemInfo FieldInfo(int index) const;

    // ---- the item's view (TConvertItemDestination)
    // LoadTableStruct, then CreateWriter.
    void PrepareConvert() override;
    TDataWriter& ConvertDataWriter() override;
    std::string ConvertDescription() override { return Describe(); }
    std::string ConvertTableName() override { return GetItemName(); }
    bool ManyToOne() const override { return manyToOne_; }
    bool FirstOfMany() const override { return firstOfMany_; }
    bool LastOfMany() const override { return lastOfMany_; }

    // Set per item by the item map.
    bool ManyToMany() const { return manyToMany_; }
    void SetManyToMany(bool value) { manyToMany_ = value; }
    void SetManyToOne(bool value) { manyToOne_ = value; }
    void SetFirstOfMany(bool value) { firstOfMany_ = value; }
    void SetLastOfMany(bool value) { lastOfMany_ = value; }

protected:
    TDestOptions() = default;
    void AddField(const TDestItemInfo& info, bool formatAsIs);

    TDataWriter* writer_ = nullptr;

private:
    bool manyToMany_ = false;
    bool manyToOne_ = false;
    bool firstOfMany_ = false;
    bool lastOfMany_ = false;
};

// A destination table of the target database. Keys "DestSchema",
// "DestTable", "LoadType", "UpdateKey", "SaveToSqlFile", "SqlToSqlEncoding",
// "DestFields".
class TTableDestOptions : public TDestOptions {
public:
    // How the writers are made; by default the database writer of the
    // target connection and the SQL script writer. Set to replace them.
    using TWriterCreator = std::function<std::unique_ptr<TDataWriter>(TTableDestOptions& options)>;
    static void SetWriterCreators(TWriterCreator databaseWriter, TWriterCreator sqlFileWriter);

    TTableDestOptions();
    ~TTableDestOptions() override;

    TDestSchemaOptions SchemaOptions;
    TDestTableOptions TableOptions;

    void SaveToFile(TIniFile& file, const std::string& section) override;
    void LoadFromFile(TIniFile& file, const std::string& section) override;
    // The schema and table options only.
    bool Equals(const TDataConvertModel& other) const override;
    std::string Describe() override;

    void LoadTableStruct() override;
    // The SQL script writer when SaveToSqlFile is set, else the database
    // writer.
    TDataWriter& CreateWriter() override;
    // False for "Struct Only".
    bool HasRows() override;
    std::string GetDisplayName() const override;
    std::string GetItemName() const override;
    void FillAutoDetectFields() override;
    bool IsDateField(const std::string& fieldName) const override;
    TDBConnection* TargetConnection() const override;

    // Sets the schema of both the schema and the table options.
    void SetSchema(const std::string& schema);
    TDBTableStruct& TableStruct() { return *tableStruct_; }
    // The target database's connection, which the writer writes through.
    TDBConnection& TargetDatabase() const;
    // The "DestFields" text of the current field infos.
    std::string FieldsText() const;
    // Reads a "DestFields" text into the field infos; fails with
    // "TTableDestOptions.LoadFromFile, Parse Fields Error." on an entry with
    // fewer than 3 parts.
    void ReadFieldsText(const std::string& text);

private:
    void CreateWriters();

    TDBObjectFactory* factory_;
    std::unique_ptr<TDBTableStruct> tableStruct_;
    std::unique_ptr<TTableDateFormatMatcher> dateMatcher_;
    std::unique_ptr<TDataWriter> databaseWriter_;
    std::unique_ptr<TDataWriter> sqlFileWriter_;
};

}  // namespace tessaport
