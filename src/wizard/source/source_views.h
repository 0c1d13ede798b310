#pragma once

#include <string>
#include <vector>

#include "wizard/framework/data_convert_view.h"
#include "wizard/source/source_packages.h"

namespace tessaport {

class TDBDictionary;
class TSourceOptions;

// The source schema list and "Show Views", on the source dictionary.
class TSourceSchemaView : public TDataConvertView {
public:
    TSourceSchemaView(TSourceSchemaUIPackage& package, TDBDictionary& dictionary, const std::string& initialSchema);

    // An absent name is reported and leaves the list without a selection.
    void SelectSchema(const std::string& name);
    std::string Schema() const;
    void SetShowViews(bool showViews);
    bool ShowViews() const;
    bool Validate() override;

private:
    TSourceSchemaUIPackage& package_;
};

// The tables (and views) of one source schema.
class TSourceTableView : public TDataConvertView {
public:
    TSourceTableView(TSourceTableUIPackage& package, TDBDictionary& dictionary, const std::string& initialSchema);

    void SetSchema(const std::string& schema);
    void SetShowViews(bool showViews);
    const std::string& Schema() const { return schema_; }
    bool ShowViews() const { return showViews_; }
    // An absent name is reported and leaves the list without a selection.
    void SelectTable(const std::string& name);
    std::string TableName() const;
    bool Validate() override;
    // Reports the list as changed (the user's choice moved with a refill).
    void ReportTableChange();

private:
    void FillTables();

    TSourceTableUIPackage& package_;
    TDBDictionary& dictionary_;
    std::string schema_;
    bool showViews_ = false;
};

class TSourceQueryView : public TDataConvertView {
public:
    explicit TSourceQueryView(TSourceQueryUIPackage& package);

    std::string Sql() const;
    void SetSql(const std::string& sql);
    bool Validate() override;
    QWidget* Editor() const;

private:
    TSourceQueryUIPackage& package_;
};

// The ticked list of a set's tables. Ticking is no change of its own: the
// ticks reach the session when the page is left.
class TSourceItemsView : public TDataConvertView {
public:
    explicit TSourceItemsView(TSourceItemsUIPackage& package);

    void FillItems(const std::vector<std::string>& names);
    void TickItems(const std::vector<std::string>& names);
    std::vector<std::string> TickedItems() const;
    void TickAll(bool ticked);
    bool Validate() override;

private:
    TSourceItemsUIPackage& package_;
};

// Fills a sample grid from the source's columns and first rows: the title
// row and the numbering column are the grid's fixed row and column.
class TSourceDataGridMapper {
public:
    static constexpr int kMaxColumnWidth = 200;
    static void Fill(QTableWidget& grid, const TSourceOptions& source);
};

}  // namespace tessaport
