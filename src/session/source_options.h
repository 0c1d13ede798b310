#pragma once

#include <memory>
#include <string>
#include <vector>

#include "convert/convert_item.h"
#include "session/data_convert_model.h"
#include "session/source_part_options.h"

namespace tessaport {

class TDataReader;
class TDBHelper;
class TDBConnection;
class TDBDictionary;
class TDBObjectFactory;
class TDBReader;
class TDBTableStruct;
class TPartColumnDataReaderAdapter;
class TTableStruct;

// One source item, a table or a query: its columns, the chosen columns, a
// preview of its first rows, the reader that delivers its rows and the
// statement the reader runs. Key "Columns": the chosen column indexes plus 1,
// joined by "|".
class TSourceOptions : public TDataConvertModel, public TConvertItemSource {
public:
    static constexpr int kPreviewRows = 10;

    ~TSourceOptions() override;

    // "SetType1To1"; "SetTypeNTo1" or "SetTypeNToN" inside a set of tables.
    std::string SetType = "SetType1To1";
    // 0-based column indexes as decimal text, in selection order; empty
    // until a choice is made.
    std::vector<std::string> SelectedColumns;
    // Every column of the item, from the last preview.
    std::vector<std::string> ColumnNames;
    // At most 10 rows, each the values of every column as text.
    std::vector<std::vector<std::string>> PreviewRows;

    // ---- TDataConvertModel
    void SaveToFile(TIniFile& file, const std::string& section) override;
    void LoadFromFile(TIniFile& file, const std::string& section) override;
    bool Equals(const TDataConvertModel& other) const override;
    // Loading ends with a preview.
    void AfterLoad() override { LoadPreview(); }
    std::string Describe() override;

    // ---- virtual operations
    // Reads the first rows: column names and preview rows. A table or query
    // not chosen yet gives an empty preview.
    virtual void LoadPreview();
    // The reader of the conversion: the reader itself when every column is
    // chosen, else a reader of the chosen columns only.
    virtual TDataReader& GetDataReader();
    virtual void PrepareConvertReader() = 0;
    virtual void PreparePreviewReader() { PrepareConvertReader(); }
    virtual void FillTableStruct() = 0;
    // Drops a choice that names a column beyond the current columns.
    virtual void CheckColumnSelection();
    virtual void BeforePrepare() {}
    virtual void RefreshStruct() { FillTableStruct(); }
    virtual std::string GetDisplayName() const = 0;
    virtual std::string GetItemName() const { return itemName_; }
    virtual void SetItemName(const std::string& name) { itemName_ = name; }
    // True when there is something to read (a table or a query is chosen).
    virtual bool HasItem() const = 0;

    // Sample rows, column choice, table description and reader, in this
    // order; called before each item is converted.
    void PrepareConvert() override;
    // The preview just loaded for the item of a run serves the conversion
    // that follows it: the next PrepareConvert reads the first rows again
    // only when the preview was loaded anew since or the source now names
    // another item.
    void KeepPreviewForConvert();

    // ---- the item's view (TConvertItemSource)
    TDataReader& ConvertDataReader() override { return GetDataReader(); }
    TTableStruct& ConvertTableStruct() override { return TableStruct(); }
    // The preview rows as the conversion reads them: the chosen columns, in
    // choice order, so a destination field's index finds its own values.
    const TSampleRows& ConvertSampleRows() override;
    std::string ConvertDescription() override { return Describe(); }
    int SelectedColumnCount() override { return static_cast<int>(SelectedColumns.size()); }
    int OriginColumnCount() override { return static_cast<int>(ColumnNames.size()); }
    void SelectAllColumns();
    // The names of the chosen columns, in selection order.
    std::vector<std::string> SelectedColumnNames() const;
    TTableStruct& TableStruct();
    TDBReader& Reader() { return EnsureReader(); }
    // The source database's connection, which the reader reads through.
    TDBConnection& SourceConnection() const;
    // The source database's dictionary; none without a source database.
    TDBDictionary* SourceDictionary() const;

protected:
    // Creates the reader of the source database and the table description.
    TSourceOptions();
    TDBObjectFactory& Factory() const;
    TDBTableStruct& DBTableStruct();
    // The reader of the source database, made on first use.
    TDBReader& EnsureReader();

    std::string itemName_;
    std::unique_ptr<TDBReader> reader_;
    std::unique_ptr<TDBTableStruct> tableStruct_;
    std::unique_ptr<TPartColumnDataReaderAdapter> columnAdapter_;
    TDBObjectFactory* factory_;
    TSampleRows sampleRows_;
    bool previewKept_ = false;
    std::string previewKeptFor_;
};

// A source table. Keys "Columns", "SourceSchema", "ShowViews",
// "SourceTable", "SelectedFields".
class TTableSourceOptions : public TSourceOptions {
public:
    TTableSourceOptions();
    ~TTableSourceOptions() override;

    // Filled only from "Unload" sections.
    std::vector<std::string> SelectedFieldNames;
    TSourceSchemaOptions SchemaOptions;
    TSourceTableOptions TableOptions;

    void SaveToFile(TIniFile& file, const std::string& section) override;
    void LoadFromFile(TIniFile& file, const std::string& section) override;
    bool Equals(const TDataConvertModel& other) const override;
    std::string Describe() override;

    // The statement chooses the columns already.
    TDataReader& GetDataReader() override;
    void PrepareConvertReader() override;
    void PreparePreviewReader() override;
    void FillTableStruct() override;
    std::string GetDisplayName() const override;
    std::string GetItemName() const override;
    void SetItemName(const std::string& name) override;
    bool HasItem() const override;

    // "select " + the quoted chosen names + " from " + the qualified table.
    virtual std::string BuildSelectSql() const;

    void SetSchema(const std::string& schema);
    std::string QualifiedTableName() const;

private:
    std::unique_ptr<TDBHelper> helper_;
};

// A query. Keys "Columns", "Sql". Its item name is "Data".
class TQuerySourceOptions : public TSourceOptions {
public:
    TQuerySourceOptions();

    TSourceQueryOptions QueryOptions;

    void SaveToFile(TIniFile& file, const std::string& section) override;
    void LoadFromFile(TIniFile& file, const std::string& section) override;
    bool Equals(const TDataConvertModel& other) const override;
    std::string Describe() override;

    void PrepareConvertReader() override;
    void FillTableStruct() override;
    // The query text, cut to 80 characters and " ..." from 85 characters on.
    std::string GetDisplayName() const override;
    bool HasItem() const override;

    // The query trimmed, without one final ";".
    std::string StatementText() const;
};

// The dialect helper of a database kind ("DB2", "Sqlite").
std::unique_ptr<TDBHelper> CreateDialectHelper(const std::string& kind);

}  // namespace tessaport
