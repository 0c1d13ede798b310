/*
 * Shows a TSqlResultModel in a QTableView and tracks, from header, corner and cell clicks and from
 * keys, which part of the result a copy takes, turning it into tab- and CRLF-separated text. Its
 * delegate starts editing a row in the model when a cell editor opens, and cuts pasted text to one
 * line. Reading the rest of a partly read result goes through RunBehindStop, with a stop test that
 * Escape or StopFetch can trip; a QPointer notices a result that was replaced meanwhile. SetResult
 * resets the selection and ties the width of the row-number column to the model's fetched count.
 */
#include "workspace/sql/pan_db_grid.h"

#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMessageBox>
#include <QStyledItemDelegate>

#include "db/access/db_access.h"
#include "workspace/sql/sql_result_model.h"
#include "workspace/sql/statement_runner.h"

namespace tessaport {

// Cell editors that the grid knows of, and a paste into one that takes the
// clipboard's first line: a cell holds one line, and text copied from a
// grid or a sheet ends with a line break or runs over several rows.
class TGridCellDelegate : public QStyledItemDelegate {
public:
    // Parented to the grid, which therefore owns and deletes it.
    explicit TGridCellDelegate(TPanDBGrid& grid) : QStyledItemDelegate(&grid), grid_(grid) {}

    // Line editors are remembered in the grid's QPointer so that CellEditor and PasteIntoEditor
    // reach the one that is open.
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        QWidget* editor = QStyledItemDelegate::createEditor(parent, option, index);
        if (auto* line = qobject_cast<QLineEdit*>(editor)) {
            line->setObjectName(QStringLiteral("edtCell"));
            grid_.editor_ = line;
        }
        // Opening a cell's editor starts editing its row, as in a data grid.
        if (TSqlResultModel* result = grid_.Result()) result->Edit(index.row());
        return editor;
    }

protected:
    // Accepting ShortcutOverride makes the paste key arrive as a KeyPress instead of firing a
    // window shortcut, and returning true stops QLineEdit's own paste. The clipboard text is cut
    // at its first CR, then at its first LF, e.g. "abc\r\ndef" pastes "abc".
    bool eventFilter(QObject* object, QEvent* event) override {
        auto* line = qobject_cast<QLineEdit*>(object);
        if (line != nullptr && (event->type() == QEvent::ShortcutOverride || event->type() == QEvent::KeyPress) &&
            static_cast<QKeyEvent*>(event)->matches(QKeySequence::Paste)) {
            event->accept();
            if (event->type() == QEvent::KeyPress) {
                QString text = QApplication::clipboard()->text();
                for (const QChar lineEnd : {QChar('\r'), QChar('\n')})
                    if (const qsizetype at = text.indexOf(lineEnd); at >= 0) text.truncate(at);
                line->insert(text);
            }
            return true;
        }
        return QStyledItemDelegate::eventFilter(object, event);
    }

private:
    TPanDBGrid& grid_;
};

TPanDBGrid::TPanDBGrid(QWidget* parent) : QTableView(parent) {
    options_.grid = this;
    setItemDelegate(new TGridCellDelegate(*this));
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectItems);
    setCornerButtonEnabled(true);
    horizontalHeader()->setSectionsClickable(true);
    // A column of short or empty values still leaves room to edit a value.
    horizontalHeader()->setMinimumSectionSize(64);
    verticalHeader()->setSectionsClickable(true);
    verticalHeader()->setDefaultAlignment(Qt::AlignRight | Qt::AlignVCenter);
    verticalHeader()->setMinimumWidth(indicatorWidth_);
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    connect(horizontalHeader(), &QHeaderView::sectionClicked, this, &TPanDBGrid::ColumnClicked);
    connect(verticalHeader(), &QHeaderView::sectionClicked, this, &TPanDBGrid::RowClicked);
    connect(this, &QTableView::clicked, this,
            [this](const QModelIndex& index) { SetMode(TGridSelectMode::Cell, index.column(), index.row()); });
    // The corner button switches to whole-grid mode, keeping the remembered column and row.
    if (auto* corner = findChild<QAbstractButton*>()) {
        connect(corner, &QAbstractButton::clicked, this,
                [this] { SetMode(TGridSelectMode::All, options_.column, options_.row); });
    }
}

TPanDBGrid::~TPanDBGrid() = default;

// The model isn't owned here. Each new result starts with no selection mode and no remembered
// cell, and the row header keeps following the count of fetched rows.
void TPanDBGrid::SetResult(TSqlResultModel* model) {
    model_ = model;
    setModel(model);
    options_ = {this, TGridSelectMode::None, -1, -1};
    if (model == nullptr) return;
    connect(model, &TSqlResultModel::FetchedChanged, this, [this] { FitIndicator(model_->Fetched()); });
    FitIndicator(model->Fetched());
}

void TPanDBGrid::FitIndicator(int64_t recordNumber) {
    // E.g. 12345 rows at 10 points needs 5 × 10 + 11 = 61 pixels; a count below 1 takes one digit.
    const int digits = static_cast<int>(std::to_string(recordNumber < 1 ? 1 : recordNumber).size());
    // pointSize is -1 for a font sized in pixels, so QFontInfo supplies the size in that case.
    const int size = font().pointSize() > 0 ? font().pointSize() : QFontInfo(font()).pointSize();
    const int needed = digits * size + 11;
    if (needed > indicatorWidth_) indicatorWidth_ = needed;
    verticalHeader()->setMinimumWidth(indicatorWidth_);
}

// Every mode first clears the model's highlight. Column keeps the row, Cell replaces both, and Row
// and All keep both; only Column and All highlight again.
void TPanDBGrid::SetMode(TGridSelectMode mode, int column, int row) {
    options_.mode = mode;
    if (model_ != nullptr) model_->SetHighlight(-1, false);
    switch (mode) {
        case TGridSelectMode::Column:
            setSelectionBehavior(QAbstractItemView::SelectItems);
            options_.column = column;
            if (model_ != nullptr) model_->SetHighlight(column, false);
            break;
        case TGridSelectMode::Row:
            setSelectionBehavior(QAbstractItemView::SelectRows);
            break;
        case TGridSelectMode::Cell:
            setSelectionBehavior(QAbstractItemView::SelectItems);
            options_.column = column;
            options_.row = row;
            break;
        case TGridSelectMode::All:
            setSelectionBehavior(QAbstractItemView::SelectItems);
            if (model_ != nullptr) model_->SetHighlight(-1, true);
            break;
        case TGridSelectMode::None:
            break;
    }
}

void TPanDBGrid::ColumnClicked(int column) {
    SetMode(TGridSelectMode::Column, column, options_.row);
}

void TPanDBGrid::RowClicked(int row) {
    // Row mode doesn't store the row: CopyText copies the current row, which the next lines move
    // to the clicked one, keeping the current column or 0.
    SetMode(TGridSelectMode::Row, options_.column, options_.row);
    selectRow(row);
    setCurrentIndex(model_ != nullptr ? model_->index(row, std::max(0, currentIndex().column())) : QModelIndex());
}

bool TPanDBGrid::FetchAll() {
    // Nothing left to read counts as success; a second call while a read is running returns false.
    if (model_ == nullptr || model_->AllFetched()) return true;
    if (fetching_) return false;
    // A QPointer copy, because the result can be replaced or deleted while the window stays live
    // during the read.
    const QPointer<TSqlResultModel> model = model_;
    fetching_ = true;
    stopFetch_ = false;
    emit FetchingChanged(true);
    std::string failure;
    try {
        RunBehindStop(this, model->Connection(), holder_, "Reading every row of the result",
                      [this, &model](const std::atomic<bool>& stop) {
                          // Reading stops when the dialog's Stop or StopFetch raises its flag.
                          model->ReadRest([this, &stop] { return stop || stopFetch_; });
                      });
    } catch (const std::exception& error) {
        // The failure is only kept here, so that fetching_ and FetchingChanged are always reset
        // first.
        failure = error.what();
    }
    fetching_ = false;
    emit FetchingChanged(false);
    // The window keeps its result while the rows are read: neither a new run
    // nor closing replaces it before the reading has ended.
    if (model == nullptr || model != model_) return false;
    model->ShowRead();
    emit FetchProgress();
    // No box when the user stopped the read, whether through StopFetch or by a message that begins
    // "Stopped by the user".
    if (!failure.empty() && !stopFetch_ && failure.rfind("Stopped by the user", 0) != 0)
        QMessageBox::critical(this, tr("Tessaport"), QString::fromStdString(failure));
    return !stopFetch_ && failure.empty() && model->AllFetched();
}

void TPanDBGrid::keyPressEvent(QKeyEvent* event) {
    // Only outside cell editing, so an open editor keeps its own Ctrl+A, Ctrl+End and Escape.
    if (model_ != nullptr && state() != QAbstractItemView::EditingState) {
        if (event->matches(QKeySequence::SelectAll)) {
            SetMode(TGridSelectMode::All, options_.column, options_.row);
            event->accept();
            return;
        }
        if (event->matches(QKeySequence::MoveToEndOfDocument)) {
            event->accept();
            const int column = std::max(0, currentIndex().column());
            // If the read is stopped or fails, the current cell stays where it was.
            if (FetchAll() && model_ != nullptr && model_->rowCount() > 0)
                setCurrentIndex(model_->index(model_->rowCount() - 1, column));
            return;
        }
        if (event->key() == Qt::Key_Escape && fetching_) {
            StopFetch();
            event->accept();
            return;
        }
    }
    QTableView::keyPressEvent(event);
}

void TPanDBGrid::currentChanged(const QModelIndex& current, const QModelIndex& previous) {
    QTableView::currentChanged(current, previous);
    // Only None and Cell modes follow the current cell; after a header or corner click the mode
    // stays until a cell is clicked. Landing on the remembered cell again changes nothing.
    if (!current.isValid() || (options_.mode != TGridSelectMode::None && options_.mode != TGridSelectMode::Cell))
        return;
    if (options_.mode == TGridSelectMode::Cell && options_.column == current.column() && options_.row == current.row())
        return;
    SetMode(TGridSelectMode::Cell, current.column(), current.row());
}

// Row and Cell use the current row, 0 when there is none; Column and Cell use the remembered
// column. Column and All read the whole result first and give empty text if that fails. E.g. All
// on columns ID, NAME with one row (1, a) gives "ID\tNAME\r\n1\ta\r\n", while Row gives "1\ta"
// with no line break.
std::string TPanDBGrid::CopyText() {
    if (model_ == nullptr || model_->rowCount() == 0) return {};
    const int columns = model_->columnCount();
    const int current = std::max(0, currentIndex().row());
    std::string text;
    switch (options_.mode) {
        case TGridSelectMode::Column: {
            if (options_.column < 0 || options_.column >= columns) return {};
            if (!FetchAll()) return {};
            text = model_->Field(options_.column).name + "\r\n";
            for (int r = 0; r < model_->rowCount(); ++r) text += model_->Text(r, options_.column) + "\r\n";
            break;
        }
        case TGridSelectMode::Row:
            for (int c = 0; c < columns; ++c) {
                if (c > 0) text += '\t';
                text += model_->Text(current, c);
            }
            break;
        case TGridSelectMode::Cell:
            if (options_.column < 0 || options_.column >= columns) return {};
            text = model_->Text(current, options_.column);
            break;
        case TGridSelectMode::All: {
            if (!FetchAll()) return {};
            for (int c = 0; c < columns; ++c) {
                if (c > 0) text += '\t';
                text += model_->Field(c).name;
            }
            text += "\r\n";
            for (int r = 0; r < model_->rowCount(); ++r) {
                for (int c = 0; c < columns; ++c) {
                    if (c > 0) text += '\t';
                    text += model_->Text(r, c);
                }
                text += "\r\n";
            }
            break;
        }
        case TGridSelectMode::None:
            break;
    }
    return text;
}

QLineEdit* TPanDBGrid::CellEditor() const {
    // Null once the editor is deleted, since editor_ is a QPointer.
    return state() == QAbstractItemView::EditingState ? editor_.data() : nullptr;
}

bool TPanDBGrid::PasteIntoEditor(const QString& text) {
    QLineEdit* editor = CellEditor();
    if (editor == nullptr) return false;
    editor->insert(text);
    return true;
}

void TPanDBGrid::CloseCellEditor(bool keepText) {
    QLineEdit* editor = CellEditor();
    if (editor == nullptr) return;
    // commitData hands the text to the model before the editor goes; with NoHint, no move to
    // another cell follows.
    if (keepText) commitData(editor);
    closeEditor(editor, QAbstractItemDelegate::NoHint);
}

}  // namespace tessaport
