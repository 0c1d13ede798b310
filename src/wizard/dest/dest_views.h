#pragma once

#include <functional>
#include <string>

#include "wizard/dest/dest_packages.h"
#include "wizard/framework/data_convert_view.h"

namespace tessaport {

class TDBDictionary;

// The target schema list and, on pages that have it, the list of its
// tables. A target without schemas (SQLite) hides the list.
class TDestSchemaView : public TDataConvertView {
public:
    TDestSchemaView(TDestSchemaUIPackage& package, TDBDictionary& dictionary);

    // A name not in a filled list selects the first entry.
    void SelectSchema(const std::string& name);
    std::string Schema() const;

private:
    void RefreshTableGrid();

    TDestSchemaUIPackage& package_;
    TDBDictionary& dictionary_;
};

// The target table, how it is loaded and the key of an update.
class TDestTableView : public TDataConvertView {
public:
    TDestTableView(TDestTableUIPackage& package, TDBDictionary& dictionary);

    void SetSchema(const std::string& schema);
    const std::string& Schema() const { return schema_; }
    void SelectTable(const std::string& name);
    std::string TableName() const;
    void SelectLoadType(const std::string& loadType);
    std::string LoadType() const;
    void SelectUpdateKey(const std::string& key);
    std::string UpdateKey() const;
    // The table of the source item's name, when the target has one.
    void SelectSourceItem(const std::string& name);
    // Lists the schema's tables again, keeping the shown one.
    void RefreshTables();
    bool Validate() override;

    // "Create New Table": creates a table for the source and answers its
    // name; empty when none was created.
    std::function<std::string()> CreateTable;

private:
    void FillTables();
    void RefreshUpdateKeys();
    void ShowUpdateKey();
    void NewTableClick();
    void ReportTableChange();

    TDestTableUIPackage& package_;
    TDBDictionary& dictionary_;
    std::string schema_;
};

// The import type of all tables, by the radio buttons' captions.
class TDestBatchDBView : public TDataConvertView {
public:
    explicit TDestBatchDBView(TDestBatchDBUIPackage& package);

    void SelectConvertType(const std::string& caption);
    std::string SelectedConvertType() const;

private:
    TDestBatchDBUIPackage& package_;
};

}  // namespace tessaport
