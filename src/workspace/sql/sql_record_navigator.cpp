/*
 * Builds the record navigator's toolbar actions and carries each one out on the window's result
 * grid. Moves go through MoveTo, which fetches blocks until the target row exists and then clamps
 * to the rows there are. Edit actions change the model's edit state, and each write first asks
 * CanWrite whether the connection is free. Update sets which edit actions are enabled from the
 * model, the current cell and whether a statement runs, and the navigator calls it after its own
 * edits. Errors from Delete and Post are shown in a message box and not thrown on.
 */
#include "workspace/sql/sql_record_navigator.h"

#include <QMessageBox>
#include <QStyle>
#include <QToolBar>

#include <algorithm>
#include <utility>

#include "db/access/connection_lease.h"
#include "workspace/qt_text.h"
#include "workspace/sql/pan_db_grid.h"
#include "workspace/sql/sql_edit_source.h"
#include "workspace/sql/sql_result_model.h"

namespace tessaport {

TSqlRecordNavigator::TSqlRecordNavigator(QWidget& window, QToolBar& bar, TPanDBGrid& grid, TWindow hooks)
    : QObject(&window), window_(window), grid_(grid), hooks_(std::move(hooks)) {
    Build(bar);
}

void TSqlRecordNavigator::Build(QToolBar& bar) {
    bar.setIconSize(QSize(16, 16));
    // Each action gets an object name so it can be found by name; its tooltip starts as its hint,
    // which Update may replace with the refusal text.
    auto add = [&](const char* name, const QString& hint, QStyle::StandardPixmap icon) {
        QAction* action = bar.addAction(window_.style()->standardIcon(icon), hint);
        action->setObjectName(name);
        action->setToolTip(hint);
        return action;
    };
    // With no current cell the row is -1, so Prior asks for row -2 and Next for row 0; MoveTo
    // clamps both to row 0.
    connect(add("nbFirst", tr("First record"), QStyle::SP_MediaSkipBackward), &QAction::triggered, this,
            [this] { MoveTo(0); });
    connect(add("nbPrior", tr("Prior record"), QStyle::SP_MediaSeekBackward), &QAction::triggered, this,
            [this] { MoveTo(grid_.currentIndex().row() - 1); });
    connect(add("nbNext", tr("Next record"), QStyle::SP_MediaSeekForward), &QAction::triggered, this,
            [this] { MoveTo(grid_.currentIndex().row() + 1); });
    connect(add("nbLast", tr("Last record"), QStyle::SP_MediaSkipForward), &QAction::triggered, this, [this] {
        TSqlResultModel* model = hooks_.result();
        // Moves to the last row only when the grid's FetchAll returns true.
        if (model != nullptr && grid_.FetchAll()) MoveTo(model->rowCount() - 1);
    });
    nbInsert_ = add("nbInsert", tr("Insert record"), QStyle::SP_FileDialogNewFolder);
    nbDelete_ = add("nbDelete", tr("Delete record"), QStyle::SP_TrashIcon);
    nbEdit_ = add("nbEdit", tr("Edit record"), QStyle::SP_FileDialogDetailedView);
    nbPost_ = add("nbPost", tr("Post edit"), QStyle::SP_DialogApplyButton);
    nbCancel_ = add("nbCancel", tr("Cancel edit"), QStyle::SP_DialogCancelButton);
    connect(nbInsert_, &QAction::triggered, this, &TSqlRecordNavigator::InsertRecord);
    connect(nbDelete_, &QAction::triggered, this, &TSqlRecordNavigator::DeleteRecord);
    connect(nbEdit_, &QAction::triggered, this, &TSqlRecordNavigator::EditRecord);
    connect(nbPost_, &QAction::triggered, this, &TSqlRecordNavigator::PostEdits);
    connect(nbCancel_, &QAction::triggered, this, &TSqlRecordNavigator::CancelEdits);
    connect(add("nbRefresh", tr("Refresh data"), QStyle::SP_BrowserReload), &QAction::triggered, this, [this] {
        // A row being edited is written before the result is read again.
        if (hooks_.running() || !PostEdits()) return;
        hooks_.refresh();
    });
}

// Insert and Edit need the model in Browse state; Delete is allowed in any edit state because the
// model cancels an inserted row itself; Post and Cancel need a row being edited or inserted. Every
// edit action is disabled while the window's statement runs.
void TSqlRecordNavigator::Update() {
    TSqlResultModel* model = hooks_.result();
    const bool editable = model != nullptr && model->Editable();
    const bool idle = !hooks_.running();
    // browsing implies editable, so with no model or a read-only result the Browse check is never
    // reached.
    const bool browsing = editable && model->EditState() == TSqlResultModel::TEditState::Browse;
    const bool onRow = model != nullptr && grid_.currentIndex().isValid();
    nbInsert_->setEnabled(idle && browsing);
    nbEdit_->setEnabled(idle && browsing && onRow);
    nbDelete_->setEnabled(idle && editable && onRow);
    nbPost_->setEnabled(idle && editable && !browsing);
    nbCancel_->setEnabled(idle && editable && !browsing);
    const QString refusal = ToQt(hooks_.refusal());
    // A result that cannot be edited shows the window's refusal as the hint of all five edit
    // actions, so the user sees why they are off.
    for (auto [action, hint] : {std::pair{nbInsert_, tr("Insert record")}, std::pair{nbDelete_, tr("Delete record")},
                                std::pair{nbEdit_, tr("Edit record")}, std::pair{nbPost_, tr("Post edit")},
                                std::pair{nbCancel_, tr("Cancel edit")}})
        action->setToolTip(editable ? hint : refusal);
}

bool TSqlRecordNavigator::CanWrite() {
    TDBConnection& connection = hooks_.connection();
    const bool running = hooks_.running();
    // The connection is free only when this window runs nothing, the grid is not fetching, and the
    // lease is not held by anyone else; otherwise the message names this window's run or the
    // lease's holder.
    if (!running && !grid_.Fetching() && !TConnectionLease::BusyForOthers(connection)) return true;
    QMessageBox::critical(&window_, tr("Tessaport"),
                          ToQt(running ? "The statement of this window is still running."
                                       : TConnectionLease::BusyText(connection)));
    return false;
}

void TSqlRecordNavigator::EditRecord() {
    TSqlResultModel* model = hooks_.result();
    // Model Edit only starts the row's edit state; grid_.edit then opens the cell editor on the
    // current cell.
    if (model == nullptr || !model->Editable() || !grid_.currentIndex().isValid()) return;
    model->Edit(grid_.currentIndex().row());
    grid_.edit(grid_.currentIndex());
}

void TSqlRecordNavigator::InsertRecord() {
    TSqlResultModel* model = hooks_.result();
    // A pending edit is posted first; when the database refuses it, no new row is inserted.
    if (model == nullptr || !model->Editable() || !PostEdits()) return;
    // The new row comes before the current one, or first in an empty result.
    const int row = std::max(0, grid_.currentIndex().row());
    model->Insert(row);
    // Keeps the current column, or column 0 when there is no current cell.
    const QModelIndex cell = model->index(row, std::max(0, grid_.currentIndex().column()));
    grid_.setCurrentIndex(cell);
    grid_.edit(cell);
    Update();
}

void TSqlRecordNavigator::DeleteRecord() {
    TSqlResultModel* model = hooks_.result();
    if (model == nullptr || !model->Editable() || !grid_.currentIndex().isValid()) return;
    // Cancel is the default button, so Enter does not delete.
    if (QMessageBox::question(&window_, tr("Confirm"), tr("Delete record?"), QMessageBox::Ok | QMessageBox::Cancel,
                              QMessageBox::Cancel) != QMessageBox::Ok)
        return;
    // The open cell editor is closed with false here, where PostEdits passes true.
    grid_.CloseCellEditor(false);
    if (!CanWrite()) return;
    try {
        model->Delete(grid_.currentIndex().row());
    } catch (const std::exception& error) {
        QMessageBox::critical(&window_, tr("Tessaport"), ToQt(error.what()));
    }
    // Reported even after a failure, since Delete may already have removed an inserted row.
    hooks_.fetchedChanged();
    Update();
}

void TSqlRecordNavigator::CancelEdits() {
    TSqlResultModel* model = hooks_.result();
    if (model == nullptr) return;
    grid_.CloseCellEditor(false);
    model->Cancel();
    Update();
}

bool TSqlRecordNavigator::PostEdits() {
    TSqlResultModel* model = hooks_.result();
    if (model == nullptr) return true;
    // Closing the editor with true comes before the state check because setData on a browsed row
    // starts an edit: text typed into a cell turns Browse into Edit only here.
    grid_.CloseCellEditor(true);
    if (model->EditState() == TSqlResultModel::TEditState::Browse) return true;
    if (!CanWrite()) return false;
    bool written = true;
    try {
        // When Post throws, the model has already undone the edit, so the model is back in Browse
        // state when the message shows.
        model->Post();
    } catch (const std::exception& error) {
        written = false;
        QMessageBox::critical(&window_, tr("Tessaport"), ToQt(error.what()));
    }
    hooks_.fetchedChanged();
    Update();
    return written;
}

void TSqlRecordNavigator::MoveTo(int row) {
    TSqlResultModel* model = hooks_.result();
    if (model == nullptr || model->rowCount() == 0) return;
    while (row >= model->rowCount() && model->canFetchMore()) model->fetchMore();
    row = std::clamp(row, 0, model->rowCount() - 1);
    grid_.setCurrentIndex(model->index(row, std::max(0, grid_.currentIndex().column())));
    hooks_.fetchedChanged();
}

}  // namespace tessaport
