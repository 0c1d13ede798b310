#pragma once

#include <QPointer>
#include <QTableView>

#include <atomic>
#include <functional>
#include <memory>
#include <string>

class QKeyEvent;
class QLineEdit;

namespace tessaport {

class TPanDBGrid;
class TSqlResultModel;

// What a copy from the grid takes, by the way the user last clicked.
enum class TGridSelectMode { None = 0, Column = 1, Row = 2, Cell = 3, All = 4 };

struct TDBGridSelectOptions {
    TPanDBGrid* grid = nullptr;
    TGridSelectMode mode = TGridSelectMode::None;
    int column = -1;
    int row = -1;
};

// A data grid with numbered rows and column, row, cell or whole-grid
// selection for copying.
class TPanDBGrid : public QTableView {
    Q_OBJECT
public:
    explicit TPanDBGrid(QWidget* parent = nullptr);
    ~TPanDBGrid() override;

    void SetResult(TSqlResultModel* model);
    TSqlResultModel* Result() const { return model_; }
    const TDBGridSelectOptions& SelectOptions() const { return options_; }
    int IndicatorWidth() const { return indicatorWidth_; }

    // The clipboard text of the selection mode; the column and all modes
    // first read every row of the result. Empty when stopped or nothing to
    // copy.
    std::string CopyText();
    // Reads the rest of the result on a thread of its own, the window alive
    // behind a dialog with Stop; false when stopped, failed (the failure is
    // shown), or when the result was closed meanwhile.
    bool FetchAll();
    void StopFetch() { stopFetch_ = true; }
    bool Fetching() const { return fetching_; }
    // Whose reading it is, for whoever waits for the connection meanwhile.
    void SetHolderName(std::string name) { holder_ = std::move(name); }
    // Puts the text into the cell being edited; false when no cell is.
    bool PasteIntoEditor(const QString& text);
    // The open cell editor, or null.
    QLineEdit* CellEditor() const;
    // Closes the cell editor, giving its text to the result first (or not).
    void CloseCellEditor(bool keepText);

    // Widens the indicator column for the record number (never narrower).
    void FitIndicator(int64_t recordNumber);

signals:
    void FetchProgress();
    // Reading the rest of the result started (true) or ended (false).
    void FetchingChanged(bool fetching);

protected:
    // Ctrl+A selects the whole result for copying, Ctrl+End goes to the
    // result's real last row (reading the rest first), Escape stops that.
    void keyPressEvent(QKeyEvent* event) override;
    // Moving the current cell by keyboard moves the copied cell with it.
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;

private:
    void SetMode(TGridSelectMode mode, int column, int row);
    void ColumnClicked(int column);
    void RowClicked(int row);
    friend class TGridCellDelegate;

    TSqlResultModel* model_ = nullptr;
    TDBGridSelectOptions options_;
    int indicatorWidth_ = 30;
    std::atomic<bool> stopFetch_ = false;
    bool fetching_ = false;
    std::string holder_ = "SQL window";
    QPointer<QLineEdit> editor_;
};

}  // namespace tessaport
