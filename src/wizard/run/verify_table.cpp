/*
 * Shows per-table verification results in a five-column grid, fed from the worker thread and drawn
 * on the window's thread. Add and Clear only queue results under a mutex; Flush takes them over,
 * empties the grid when a Clear came first, appends one row per result, and hides the grid and its
 * caption while it has no rows. Details condenses a result into one line, while the full log lines
 * go into that cell's tooltip.
 */
#include "wizard/run/verify_table.h"

#include <QBrush>
#include <QColor>
#include <QHeaderView>
#include <QLabel>
#include <QStringList>
#include <QTableWidget>

#include <memory>

#include "platform/strings.h"
#include "workspace/qt_text.h"

namespace tessaport {

namespace {

QString Count(int64_t value) {
    // A negative count shows as an empty cell; any other count is grouped by WithThousands.
    return value < 0 ? QString() : ToQt(WithThousands(std::to_string(value)));
}

}  // namespace

TPostedVerifyTable::TPostedVerifyTable(QTableWidget& grid, QLabel* caption) : grid_(&grid), caption_(caption) {
    grid.setColumnCount(kColumns);
    grid.setHorizontalHeaderLabels({QStringLiteral("Table"), QStringLiteral("Result"), QStringLiteral("Source rows"),
                                    QStringLiteral("Target rows"), QStringLiteral("Details")});
    grid.setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid.setSelectionBehavior(QAbstractItemView::SelectRows);
    grid.verticalHeader()->setVisible(false);
    grid.horizontalHeader()->setStretchLastSection(true);
    grid.setRowCount(0);
    // The grid and its caption stay hidden until a flush leaves rows in the grid.
    grid.setVisible(false);
    if (caption != nullptr) caption->setVisible(false);
}

void TPostedVerifyTable::Clear() {
    std::lock_guard lock(mutex_);
    cleared_ = true;
    pending_.clear();
}

void TPostedVerifyTable::Add(const TVerifyResult& result) {
    std::lock_guard lock(mutex_);
    pending_.push_back(result);
}

void TPostedVerifyTable::Flush() {
    bool cleared = false;
    std::vector<TVerifyResult> results;
    {
        std::lock_guard lock(mutex_);
        // Same take-over as the message list: a pending clear is read and reset in one step, and
        // results queued before the Clear were dropped by it.
        std::swap(cleared, cleared_);
        results.swap(pending_);
    }
    if (grid_ == nullptr) return;
    if (cleared) grid_->setRowCount(0);
    for (const TVerifyResult& result : results) Show(result);
    const bool any = grid_->rowCount() > 0;
    grid_->setVisible(any);
    if (caption_ != nullptr) caption_->setVisible(any);
}

std::string TPostedVerifyTable::Details(const TVerifyResult& result) {
    if (result.verdict == TVerifyVerdict::NotVerified)
        return result.lines.empty() ? std::string() : result.lines.front().substr(result.lines.front().find(": ") + 2);
    if (result.verdict == TVerifyVerdict::Match)
        return result.badRows > 0 ? "rows match; columns not compared while rows are in the bad-row file"
                                  : std::to_string(result.columns.size()) + " columns match";
    std::vector<std::string> parts;
    // Counts agree when the source rows equal rows written plus bad rows and the target rows equal
    // rows written: 100 source, 95 written, 5 bad and 95 target add nothing, while 94 target rows
    // add "row counts".
    if (result.sourceRows != result.rowsWritten + result.badRows || result.targetRows != result.rowsWritten)
        parts.push_back("row counts");
    for (const TColumnVerdict& column : result.columns)
        if (!column.differences.empty())
            parts.push_back(column.column.target + " (" + Join(column.differences, ", ") + ")");
    return "differs in " + Join(parts, ", ");
}

void TPostedVerifyTable::Show(const TVerifyResult& result) {
    const int row = grid_->rowCount();
    grid_->insertRow(row);
    const QString word = QString::fromLatin1(VerdictWord(result.verdict));
    const QStringList cells = {ToQt(result.name), word, Count(result.sourceRows), Count(result.targetRows),
                               ToQt(Details(result))};
    for (int column = 0; column < cells.size(); ++column) {
        auto cell = std::make_unique<QTableWidgetItem>(cells[column]);
        // The details cell's tooltip holds every log line of the result, one per line; other cells
        // repeat their own text.
        cell->setToolTip(column == kColumns - 1 ? ToQt(Join(result.lines, "\n")) : cells[column]);
        // Columns 2 and 3 are the source and target row counts.
        if (column >= 2 && column <= 3) cell->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        grid_->setItem(row, column, cell.release());  // the grid owns its items
    }
    // The colours of the run's own status words: green, red, olive.
    const QColor colour = result.verdict == TVerifyVerdict::Match     ? QColor(0x00, 0x80, 0x00)
                          : result.verdict == TVerifyVerdict::Differs ? QColor(0xFF, 0x00, 0x00)
                                                                      : QColor(0x80, 0x80, 0x00);
    // Only the result cell is coloured.
    grid_->item(row, 1)->setForeground(QBrush(colour));
    // Columns are refitted after each added row so the longest text so far stays readable.
    grid_->resizeColumnsToContents();
    grid_->horizontalHeader()->setStretchLastSection(true);
}

}  // namespace tessaport
