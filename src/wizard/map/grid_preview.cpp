/*
 * Shows the source's preview rows in a read-only grid, titles each column with the target field it
 * feeds, and hides the columns left out of the conversion. FillRows rebuilds the grid with blank
 * headers, so FillTitles and HideColumns must follow it; PreviewChanged reruns only those two.
 * Column widths grow with their text through FitWidth, capped at 200 pixels.
 */
#include "wizard/map/grid_preview.h"

#include <QFontInfo>
#include <QHeaderView>
#include <QScrollBar>
#include <QTableWidget>

#include <algorithm>

#include "session/dest_options.h"
#include "session/source_options.h"
#include "workspace/qt_text.h"

namespace tessaport {

namespace {

constexpr int kWidestColumn = 200;

}  // namespace

void TGridPreviewUIPackage::InitByForm(QWidget& form) {
    grdPreview = FindControl<QTableWidget>(form, "grdPreview");
}

QTableWidget& TGridPreviewController::Grid() const {
    return *PackageAs<TGridPreviewUIPackage>(*Package(), "TUIPackage", "TGridPreviewUIPackage").grdPreview;
}

void TGridPreviewController::CreateView() {
    QTableWidget& grid = Grid();
    grid.setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid.setSelectionBehavior(QAbstractItemView::SelectColumns);
    // Per-pixel scrolling keeps the scroll bar's value in pixels, which is what ShowColumn sets
    // from a section position.
    grid.setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
}

void TGridPreviewController::LoadSessionOptions() {
    FillRows();
    FillTitles();
    HideColumns();
}

void TGridPreviewController::Refresh() {
    FillRows();
    FillTitles();
    HideColumns();
}

void TGridPreviewController::PreviewChanged() {
    FillTitles();
    HideColumns();
}

// A column grows to the text: the font's size per character, at most 200
// pixels.
void TGridPreviewController::FitWidth(int column, const std::string& text) {
    QTableWidget& grid = Grid();
    const int width = grid.columnWidth(column);
    // A column already wider than the cap is pulled back to 200 and the text is not weighed.
    if (width > kWidestColumn) {
        grid.setColumnWidth(column, kWidestColumn);
        return;
    }
    // Point size times character count: at 9 points a 5-character value wants 45 pixels and leaves
    // a 100-pixel column alone, while 30 characters want 270, cut to 200.
    const int wanted = QFontInfo(grid.font()).pointSize() * static_cast<int>(QString::fromStdString(text).size());
    if (wanted > width) grid.setColumnWidth(column, std::min(wanted, kWidestColumn));
}

void TGridPreviewController::FillTitles() {
    if (Source() == nullptr || Dest() == nullptr) return;
    QTableWidget& grid = Grid();
    const std::vector<std::string>& columns = Source()->ColumnNames;
    const int mappings = Dest()->FieldInfoCount();
    const int sourceCount = static_cast<int>(columns.size());
    std::vector<std::string> titles(columns.size());
    // Equal counts map column i to field i. Otherwise SelectedColumns holds source indexes as
    // decimal text, and a column's place in that list picks its field: with 3 columns, 2 fields
    // and SelectedColumns "0","2", column 0 gets field 0, column 1 an empty title and column 2
    // field 1.
    if (mappings == sourceCount) {
        for (int i = 0; i < sourceCount; ++i) titles[static_cast<size_t>(i)] = Dest()->FieldInfo(i).FieldName;
    } else if (mappings > 0 && sourceCount > 0) {
        const std::vector<std::string>& chosen = Source()->SelectedColumns;
        for (int i = 0; i < sourceCount; ++i) {
            const auto found = std::find(chosen.begin(), chosen.end(), std::to_string(i));
            const int position = static_cast<int>(found - chosen.begin());
            if (found != chosen.end() && position < mappings)
                titles[static_cast<size_t>(i)] = Dest()->FieldInfo(position).FieldName;
        }
    } else {
        // With no fields or no source columns the current headers stay untouched.
        return;
    }
    // The bound keeps titles within the grid's columns, which were made from ColumnNames at the
    // last FillRows.
    for (int i = 0; i < std::min(sourceCount, grid.columnCount()); ++i) {
        const std::string& title = titles[static_cast<size_t>(i)];
        grid.setHorizontalHeaderItem(i, new QTableWidgetItem(ToQt(title)));
        FitWidth(i, title);
    }
}

void TGridPreviewController::FillRows() {
    QTableWidget& grid = Grid();
    grid.clear();
    grid.setRowCount(0);
    grid.setColumnCount(0);
    if (Source() == nullptr || Source()->ColumnNames.empty()) return;
    const int columns = static_cast<int>(Source()->ColumnNames.size());
    grid.setColumnCount(columns);
    for (int i = 0; i < columns; ++i) {
        // Blank header items stand until FillTitles names them.
        grid.setHorizontalHeaderItem(i, new QTableWidgetItem);
        grid.setColumnWidth(i, grid.horizontalHeader()->defaultSectionSize());
    }
    const auto& rows = Source()->PreviewRows;
    grid.setRowCount(static_cast<int>(rows.size()));
    for (int r = 0; r < static_cast<int>(rows.size()); ++r) {
        const auto& values = rows[static_cast<size_t>(r)];
        // A short row leaves its trailing cells empty; values beyond the column count are dropped.
        for (int i = 0; i < std::min(columns, static_cast<int>(values.size())); ++i) {
            const std::string& value = values[static_cast<size_t>(i)];
            grid.setItem(r, i, new QTableWidgetItem(ToQt(value)));
            FitWidth(i, value);
        }
    }
}

// Without any choice every column is converted, so none is hidden then.
void TGridPreviewController::HideColumns() {
    QTableWidget& grid = Grid();
    // Every column is shown first, so a column dropped by an earlier choice comes back.
    for (int i = 0; i < grid.columnCount(); ++i) grid.setColumnHidden(i, false);
    if (Source() == nullptr || Source()->SelectedColumns.empty()) return;
    const std::vector<std::string>& chosen = Source()->SelectedColumns;
    for (int i = 0; i < grid.columnCount(); ++i)
        if (std::find(chosen.begin(), chosen.end(), std::to_string(i)) == chosen.end()) grid.setColumnHidden(i, true);
}

void TGridPreviewController::ShowColumn(int column) {
    QTableWidget& grid = Grid();
    if (column < 0 || column >= grid.columnCount()) return;
    grid.selectColumn(column);
    QHeaderView& header = *grid.horizontalHeader();
    // Scrolls only when the headers overflow the viewport, putting the column's left edge at the
    // left of the view.
    if (header.length() > grid.viewport()->width())
        grid.horizontalScrollBar()->setValue(header.sectionPosition(column));
}

}  // namespace tessaport
