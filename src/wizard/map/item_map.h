#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "wizard/framework/area_controllers.h"
#include "wizard/framework/control_package.h"
#include "wizard/framework/wizard_context.h"
#include "wizard/framework/data_convert_view.h"

class QPushButton;
class QTableWidget;

namespace tessaport {

class TFieldsMapper;
class TNItemSourceSetOptions;
class TNToNItemMapOptions;
class TTableItemMapDestColumnOptions;

// The table map's controls: the grid and its two Select buttons.
class TItemMapUIPackage : public TUIPackage {
public:
    void InitByForm(QWidget& form) override;

    QTableWidget* grdTables = nullptr;
    QPushButton* btnSelectAll = nullptr;
    QPushButton* btnSelectNone = nullptr;
};

// The kinds without a table map.
class TNullItemMapUIPackage : public TUIPackage {};

// The rows of the table map as the three column views share them: a tick,
// the source table, its destination ("To Be Created" for a new one) and the
// Fields cell.
class TItemMapGrid {
public:
    enum TColumn { colInclude = 0, colSource = 1, colDest = 2, colFields = 3, colResult = 4, colRows = 5 };
    static constexpr const char* kToBeCreated = "To Be Created";

    explicit TItemMapGrid(QTableWidget& grid) : grid_(&grid) {}

    QTableWidget& Grid() const { return *grid_; }
    int RowCount() const;
    bool Included(int row) const;
    void SetIncluded(int row, bool included);
    std::string Source(int row) const;
    std::string Dest(int row) const;
    void SetDest(int row, const std::string& name);
    // Not empty and not "To Be Created".
    bool HasExistingDest(int row) const;
    void FocusRow(int row);

private:
    QTableWidget* grid_;
};

// The base of the three column controllers: the map's options and the
// relays of the whole map.
class TItemMapColumnController : public TDataConvertController {
public:
    explicit TItemMapColumnController(const TWizardContext& context) : context_(context) {}

    void SetOptions(TDataConvertModel* options) override;
    void CreateView() override;
    virtual void SourcesChanged() {}
    virtual void DestsChanged() {}
    virtual void AfterRun() {}

protected:
    const TWizardContext& Context() const { return context_; }
    TNToNItemMapOptions& MapOptions() const;
    TNItemSourceSetOptions& SourceSet() const;
    TItemMapUIPackage& MapPackage() const;
    TItemMapGrid& Rows() const { return *rows_; }

private:
    // A copy: the context a maker is given need not outlive the call.
    TWizardContext context_;
    TNToNItemMapOptions* mapOptions_ = nullptr;
    std::unique_ptr<TItemMapGrid> rows_;
};

// Source tables: one ticked row per selected table; "..." shows its rows.
class TTableItemMapSourceColumnView : public TDataConvertView {
public:
    TTableItemMapSourceColumnView(TItemMapUIPackage& package, TItemMapGrid& rows);

    void FillSources(const std::vector<std::string>& names);
    std::function<void(int row)> OnShowData;

private:
    TItemMapGrid& rows_;
};

class TTableItemMapSourceColumnController : public TItemMapColumnController {
public:
    using TItemMapColumnController::TItemMapColumnController;

    void CreateView() override;
    void LoadSessionOptions() override;
    void SaveSessionOptions() override;
    bool Validate() override;
    void SourcesChanged() override;

    void FillSources(const std::vector<std::string>& names);
    // The rows of the source table of a row, in a modal window.
    void ShowData(int row);
};

// Destination tables: an existing table of the target schema or
// "To Be Created".
class TTableItemMapDestColumnView : public TDataConvertView {
public:
    TTableItemMapDestColumnView(TItemMapUIPackage& package, TItemMapGrid& rows);

    void SetChoices(const std::vector<std::string>& tables);
    const std::vector<std::string>& Choices() const { return choices_; }
    // The choice of that name (letter case ignored); empty when none.
    std::string FindChoice(const std::string& name) const;
    void AddChoice(const std::string& name);

private:
    TItemMapGrid& rows_;
    std::vector<std::string> choices_;
};

class TTableItemMapDestColumnController : public TItemMapColumnController {
public:
    using TItemMapColumnController::TItemMapColumnController;

    void CreateView() override;
    void LoadSessionOptions() override;
    void SaveSessionOptions() override;
    bool Validate() override;
    void SourcesChanged() override { ChooseDestinations(); }
    void DestsChanged() override;
    void AfterRun() override;

    // Every row gets the table of its source's name, or "To Be Created".
    void ChooseDestinations();

private:
    TTableItemMapDestColumnView& DestView() const;
};

// The Fields cell of each row, which opens the row's column map.
class TItemMapFiledsConfigColumnView : public TDataConvertView {
public:
    TItemMapFiledsConfigColumnView(TItemMapUIPackage& package, TItemMapGrid& rows);
    std::function<void(int row)> OnFieldsClicked;
};

class TTableItemMapFiledsConfigColumnController : public TItemMapColumnController {
public:
    explicit TTableItemMapFiledsConfigColumnController(const TWizardContext& context);
    ~TTableItemMapFiledsConfigColumnController() override;

    void CreateView() override;
    void LoadSessionOptions() override;
    bool Validate() override;
    void SourcesChanged() override;
    void DestsChanged() override;

    // Opens the column map of the row; the map is stored when OK closes it.
    void EditRow(int row);
    // A fresh map for a row with an existing destination.
    void AutoMapRow(int row);
    TFieldsMapper& Mapper();

private:
    // Makes the row's tables the current source and destination.
    void SelectRow(int row);
    TTableItemMapDestColumnOptions& StoredMaps() const;

    std::unique_ptr<TFieldsMapper> mapper_;
};

// The table map of a Tables To Tables session and its three columns.
class TNToNItemMapController : public TItemMapAreaController {
public:
    explicit TNToNItemMapController(const TWizardContext& context);
    ~TNToNItemMapController() override;

    void SetOptions(TDataConvertModel* options) override;
    void InitUIForSubControllers() override;
    void SourcesChanged() override;
    void DestsChanged() override;
    void AfterRun() override;

    TTableItemMapSourceColumnController& SourceColumn() const { return *source_; }
    TTableItemMapDestColumnController& DestColumn() const { return *dest_; }
    TTableItemMapFiledsConfigColumnController& FieldsColumn() const { return *fields_; }

private:
    std::vector<std::unique_ptr<TDataConvertController>> columns_;
    TTableItemMapSourceColumnController* source_ = nullptr;
    TTableItemMapDestColumnController* dest_ = nullptr;
    TTableItemMapFiledsConfigColumnController* fields_ = nullptr;
};

// The kinds with one target table have no table map.
class TNullItemMapController : public TItemMapAreaController {};

}  // namespace tessaport
