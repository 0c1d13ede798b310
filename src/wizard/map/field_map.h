#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "wizard/framework/area_controllers.h"
#include "wizard/framework/control_package.h"
#include "wizard/framework/wizard_context.h"
#include "wizard/framework/data_convert_view.h"

class QComboBox;
class QPushButton;
class QTableWidget;

namespace tessaport {

class TDestOptions;
class TTableDestOptions;

// The column map's controls: the grid and its two Select buttons.
class TFieldMapUIPackage : public TUIPackage {
public:
    void InitByForm(QWidget& form) override;

    QTableWidget* grdFields = nullptr;
    QPushButton* btnSelectAll = nullptr;
    QPushButton* btnSelectNone = nullptr;
};

// One row per source column: a tick, the column's name, the target column
// it fills (a list), its format (an editable list) and a NULLIF text.
class TFieldMapView : public TDataConvertView {
public:
    enum TColumn { colInclude = 0, colSource = 1, colTarget = 2, colFormat = 3, colNullIf = 4 };

    explicit TFieldMapView(TFieldMapUIPackage& package);

    QTableWidget& Grid() const { return *grid_; }
    int RowCount() const;

    // One ticked row per name, without target, NULLIF "NULL".
    void FillRows(const std::vector<std::string>& names);
    // The target choices of every row; a row keeps its target when it is
    // still a choice.
    void SetTargets(const std::vector<std::string>& names);
    const std::vector<std::string>& Targets() const { return targets_; }
    // The format choices; without any the format column is hidden.
    void SetFormats(const std::vector<std::string>& names);

    bool Included(int row) const;
    void SetIncluded(int row, bool included);
    std::string SourceName(int row) const;
    void SetSourceName(int row, const std::string& name);
    std::string Target(int row) const;
    // Chooses the target of that name (letter case ignored; none when it is
    // not a choice) and sets NULLIF to the proposed value. True when one was
    // chosen.
    bool SetTarget(int row, const std::string& name);
    // "NULL" where the user sees and can change the NULLIF column. Where the
    // column is hidden nothing is proposed: an invisible "NULL" would turn
    // the source text NULL into a NULL value behind the user's back.
    void SetProposedNullIf(const std::string& text) { proposedNullIf_ = text; }
    std::string Format(int row) const;
    void SetFormat(int row, const std::string& format);
    std::string NullIf(int row) const;
    void SetNullIf(int row, const std::string& text);
    bool Flag(int row) const;
    void SetFlag(int row, bool flag);
    // Empties the row's target, format and NULLIF.
    void ClearRow(int row);
    void SelectAll(bool included);

    // Puts the focus on a row: its target list.
    void FocusRow(int row);
    bool Validate() override;

    // The user chose a target: the controller proposes the row's format.
    std::function<void(int row)> OnTargetChosen;
    // The user moved to a row: the preview shows that source column.
    std::function<void(int row)> OnRowSelected;

private:
    QComboBox* TargetBox(int row) const;
    QComboBox* FormatBox(int row) const;
    void WireRow(int row);
    void SpreadWidths();

    QTableWidget* grid_;
    std::vector<std::string> targets_;
    std::vector<std::string> formats_;
    std::string proposedNullIf_;
};

// The column map of the current source item and destination table.
class TFieldMapController : public TFieldMapAreaController {
public:
    explicit TFieldMapController(const TWizardContext& context) : context_(context) {}

    void CreateView() override;
    void SetItemOptions(TSourceOptions* source, TDestOptions* dest) override;
    TFieldMapView* FieldMapView() const { return static_cast<TFieldMapView*>(View()); }

protected:
    const TWizardContext& Context() const { return context_; }

private:
    // A copy: the context a maker is given need not outlive the call.
    TWizardContext context_;
};

// The column map into one table of the target database.
class TTableFieldMapController : public TFieldMapController {
public:
    using TFieldMapController::TFieldMapController;

    void CreateView() override;
    void SetItemOptions(TSourceOptions* source, TDestOptions* dest) override;
    void SaveSessionOptions() override;
    void LoadSessionOptions() override;
    bool Validate() override;
    void SourcesChanged() override;
    void DestsChanged() override;

    void FillRows();
    void FillTargets();
    // Maps every row by name, by name with ".", ":" and "\" made "_", or by
    // position when the table has exactly as many columns as there are rows.
    void AutoMap();
    // The date format detected from the row's sample values when its target
    // is a date column; otherwise none.
    void ProposeFormat(int row);

    // The map of the grid as text: per row, include, source column, target
    // column, format and flag.
    std::string MapText() const;
    void ApplyMapText(const std::string& text);

    // Every typed date format of a ticked date column reads the column's
    // sample values; otherwise says which does not and focuses it.
    bool CheckDateFormats();

private:
    TTableDestOptions* TableDest() const;
    void FillFormats();
    bool CheckUpdateKey();
};

// The kinds whose column maps live elsewhere.
class TNullFieldMapController : public TFieldMapAreaController {};

}  // namespace tessaport
