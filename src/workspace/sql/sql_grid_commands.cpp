/*
 * Wires an SQL window's result grid to its Copy, Paste and Font actions, and to a click that opens
 * a viewer for a text or binary value. The commands reach the result only through the window's
 * hooks and ask for the model on each call, so a missing model makes Copy and the viewer do
 * nothing. While Copy builds its text it turns on the window's Stop, then sets Stop back to
 * whether the window's statement is still running.
 */
#include "workspace/sql/sql_grid_commands.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QFontDialog>
#include <QMessageBox>

#include <utility>

#include "db/access/db_access.h"
#include "db/field_type.h"
#include "workspace/qt_text.h"
#include "workspace/sql/pan_db_grid.h"
#include "workspace/sql/sql_result_model.h"
#include "workspace/sql/text_viewer_form.h"

namespace tessaport {

// Parented to the window, so Qt deletes the commands with it; the one text viewer made here is
// reused for every click.
TSqlGridCommands::TSqlGridCommands(QWidget& window, TPanDBGrid& grid, TActions actions, TWindow hooks)
    : QObject(&window),
      window_(window),
      grid_(grid),
      actions_(actions),
      hooks_(std::move(hooks)),
      textViewer_(new TTextViewerForm(&window)) {
    // With ActionsContextMenu, the grid's right-click menu is exactly the three actions added
    // next.
    grid_.setContextMenuPolicy(Qt::ActionsContextMenu);
    grid_.addActions({actions_.font, actions_.copy, actions_.paste});
    connect(actions_.copy, &QAction::triggered, this, &TSqlGridCommands::Copy);
    connect(actions_.paste, &QAction::triggered, this, &TSqlGridCommands::Paste);
    connect(actions_.font, &QAction::triggered, this, &TSqlGridCommands::ChooseFont);
    connect(&grid_, &QTableView::clicked, this, &TSqlGridCommands::ShowValue);
    // Ctrl+C in the grid copies as the grid's Copy does.
    actions_.copy->setShortcut(QKeySequence::Copy);
    // WidgetShortcut makes Ctrl+C fire only while the grid itself has focus, not from other
    // widgets of the window.
    actions_.copy->setShortcutContext(Qt::WidgetShortcut);
}

void TSqlGridCommands::Copy() {
    TSqlResultModel* model = hooks_.result();
    if (model == nullptr || model->rowCount() == 0) return;
    const QModelIndex current = grid_.currentIndex();
    // CopyText may read the rest of the result, so Stop is offered during it and afterwards
    // follows the window's own run again.
    grid_.viewport()->setCursor(Qt::WaitCursor);
    actions_.stop->setEnabled(true);
    const std::string text = grid_.CopyText();
    actions_.stop->setEnabled(hooks_.running());
    grid_.viewport()->unsetCursor();
    // The current cell saved before copying is put back, when there was one.
    if (current.isValid()) grid_.setCurrentIndex(current);
    // Copying may have read more rows, so the window updates its fetched count.
    hooks_.fetchedChanged();
    // In cell mode even an empty text is put on the clipboard; in other modes an empty copy leaves
    // the clipboard as it was.
    if (!text.empty() || grid_.SelectOptions().mode == TGridSelectMode::Cell)
        QApplication::clipboard()->setText(ToQt(text));
}

void TSqlGridCommands::Paste() {
    const QString text = QApplication::clipboard()->text();
    if (grid_.PasteIntoEditor(text)) return;
    // Without an open cell editor the text goes to the selected field of the
    // row being edited or inserted.
    TSqlResultModel* model = hooks_.result();
    const QModelIndex cell = grid_.currentIndex();
    // Only the cell in the model's edit row takes the text, and only while that row is being
    // edited or inserted.
    if (model != nullptr && model->EditState() != TSqlResultModel::TEditState::Browse &&
        cell.row() == model->EditRow() && model->setData(cell, text))
        return;
    QMessageBox::critical(&window_, tr("Tessaport"), tr("No row is being edited or inserted."));
}

void TSqlGridCommands::ChooseFont() {
    bool chosen = false;
    const QFont font = QFontDialog::getFont(&chosen, grid_.font(), &window_);
    if (chosen) grid_.setFont(font);
}

void TSqlGridCommands::ShowValue(const QModelIndex& index) {
    TSqlResultModel* model = hooks_.result();
    if (model == nullptr || !index.isValid()) return;
    const TFieldType kind = model->Field(index.column()).kind;
    std::string text;
    // Text blobs show as they are, binary blobs as hexadecimal; a click on any other kind of field
    // opens nothing.
    if (IsTextBlob(kind))
        text = model->Text(index.row(), index.column());
    else if (IsBinaryBlob(kind))
        text = TSqlResultModel::Hex(model->Text(index.row(), index.column()));
    else
        return;
    textViewer_->SetText(ToQt(text));
    // Centres the viewer on the window's top-level window before showing it modally.
    textViewer_->move(window_.window()->geometry().center() - textViewer_->rect().center());
    textViewer_->exec();
}

}  // namespace tessaport
