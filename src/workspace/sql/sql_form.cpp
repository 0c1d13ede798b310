/*
 * Drives one SQL window: the editor and its file, a run of the SQL through TStatementRunner, and
 * the result shown as an info text or as a grid over TSqlResultModel. actRunSqlExecute resets the
 * counters and calls Execute. Execute substitutes defined values, asks FindEditSource whether the
 * result can be edited, closes the previous result and starts the run. Finished then takes the
 * statement, builds the model and, for an editable result, a TSqlRowWriter. A closed result's
 * statement is retired through TConnectionLease, and closing the window offers to save, ends any
 * fetch and waits for the run.
 */
#include "workspace/sql/sql_form.h"

#include <QApplication>
#include <QCloseEvent>
#include <QEventLoop>
#include <QInputDialog>
#include <QItemSelectionModel>
#include <QLabel>
#include <QPlainTextEdit>
#include <QScreen>
#include <QTextBlock>
#include <QTextCursor>

#include <Qsci/qsciscintilla.h>

#include "db/access/connection_lease.h"
#include "db/access/db_access.h"
#include "db/db_dictionary.h"
#include "db/db_object_factory.h"
#include "log/log.h"
#include "platform/strings.h"
#include "ui_sql_form.h"
#include "workspace/qt_text.h"
#include "workspace/sql/defined_values_parser.h"
#include "workspace/sql/pan_db_grid.h"
#include "workspace/sql/sql_grid_commands.h"
#include "workspace/sql/sql_editor.h"
#include "workspace/sql/sql_record_navigator.h"
#include "workspace/sql/sql_result_model.h"
#include "workspace/sql/sql_row_writer.h"
#include "workspace/sql/sql_run_work.h"
#include "workspace/sql/statement_runner.h"

namespace tessaport {

namespace {

constexpr const char* kStoppedText = "Stopped by the user: the statement was cancelled.";
// Upper bound in pixels for a column after sizing to its contents, so one long value does not
// stretch the grid.
constexpr int kMaxColumnWidth = 200;

bool StartsWith(std::string_view text, std::string_view prefix) {
    return text.substr(0, prefix.size()) == prefix;
}

// Milliseconds as decimal seconds, e.g. 1500 gives 1.5.
QString Seconds(qint64 milliseconds) {
    return QString::number(static_cast<double>(milliseconds) / 1000.0);
}

}  // namespace

TSqlForm::TSqlForm(TDBObjectFactory& factory, QWidget* parent)
    : QWidget(parent),
      ui_(std::make_unique<Ui::TSqlForm>()),
      factory_(&factory),
      runner_(std::make_unique<TStatementRunner>()) {
    ui_->setupUi(this);
    file_ = std::make_unique<TSqlFileKeeper>(*this, *ui_->edtSql);
    SetupSqlEditor(*ui_->edtSql);
    ui_->edtSql->setMinimumHeight(150);
    ui_->splMain->setSizes({150, 280});
    ui_->splMain->setStretchFactor(1, 1);
    ui_->tbLoad->setIcon(style()->standardIcon(QStyle::SP_DialogOpenButton));
    ui_->tbSave->setIcon(style()->standardIcon(QStyle::SP_DialogSaveButton));
    ui_->actClear->setIcon(style()->standardIcon(QStyle::SP_DialogResetButton));
    ui_->actRunSql->setIcon(style()->standardIcon(QStyle::SP_MediaPlay));
    ui_->actStop->setIcon(style()->standardIcon(QStyle::SP_MediaStop));
    ui_->btnWrap->setIcon(style()->standardIcon(QStyle::SP_ArrowForward));
    ui_->btnClear->setDefaultAction(ui_->actClear);
    ui_->btnRun->setDefaultAction(ui_->actRunSql);
    ui_->btnStop->setDefaultAction(ui_->actStop);
    // F8 and F5 both run the SQL.
    ui_->actRunSql->setShortcuts({QKeySequence(Qt::Key_F8), QKeySequence(Qt::Key_F5)});
    for (QAction* action : {ui_->actRunSql, ui_->actStop, ui_->actClear}) {
        // WidgetWithChildrenShortcut keeps these keys to this form, so when several SQL windows
        // are open each one takes only its own.
        action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        addAction(action);
    }
    ui_->actStop->setEnabled(false);
    // Ctrl+S saves the SQL as the Save Sql button does.
    auto* save = new QAction(tr("Save Sql"), this);
    save->setObjectName("actSaveSql");
    save->setShortcut(QKeySequence::Save);
    save->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    addAction(save);
    connect(save, &QAction::triggered, this, [this] { file_->SaveChosen(); });
    status_ = new QLabel(ui_->SqlStatusBar);
    status_->setObjectName("pnlStatus");
    fetched_ = new QLabel(ui_->SqlStatusBar);
    fetched_->setObjectName("pnlFetched");
    ui_->SqlStatusBar->addWidget(status_, 1);
    ui_->SqlStatusBar->addPermanentWidget(fetched_);
    ui_->SqlStatusBar->setSizeGripEnabled(false);

    // The grid commands and the navigator are parented to the form and read its state through
    // callbacks, so they see model_ as each run replaces it.
    new TSqlGridCommands(*this, *ui_->SqlGrid, {ui_->actCopyGrid, ui_->actPasteGrid, ui_->Font1, ui_->actStop},
                         {[this] { return model_.get(); }, [this] { return Running(); }, [this] { UpdateFetched(); }});
    navigator_ = new TSqlRecordNavigator(
        *this, *ui_->dbnvgr1, *ui_->SqlGrid,
        {[this] { return model_.get(); },
         [this] { return editSource_.Editable() ? std::string(kEditNeedsOneKeyedTable) : editSource_.refusal; },
         [this] { return Running(); }, [this]() -> TDBConnection& { return factory_->GetConnection(); },
         [this] {
             // Refresh reruns the last SQL, counting again only when the current model had a
             // record count; a negative count means none.
             if (!lastSql_.empty()) Execute(lastSql_, model_ != nullptr && model_->RecordCount() >= 0);
         },
         [this] { UpdateFetched(); }});
    // The info panel shows first, as there is no result yet.
    ShowGrid(false);
    UpdateNavigator();

    connect(ui_->tbLoad, &QToolButton::clicked, this, [this] { file_->LoadChosen(); });
    connect(ui_->tbSave, &QToolButton::clicked, this, [this] { file_->SaveChosen(); });
    connect(ui_->actClear, &QAction::triggered, this, [this] { ui_->edtSql->clear(); });
    connect(ui_->actRunSql, &QAction::triggered, this, &TSqlForm::actRunSqlExecute);
    connect(ui_->actStop, &QAction::triggered, this, &TSqlForm::actStopExecute);
    connect(ui_->btnWrap, &QToolButton::toggled, this, [this](bool down) {
        ui_->edtSql->setWrapMode(down ? QsciScintilla::WrapWord : QsciScintilla::WrapNone);
    });
    connect(ui_->SqlGrid, &TPanDBGrid::FetchProgress, this, &TSqlForm::UpdateFetched);
    // Reading the rest of a result (Ctrl+End, copying) can be stopped.
    connect(ui_->SqlGrid, &TPanDBGrid::FetchingChanged, this,
            [this](bool fetching) { ui_->actStop->setEnabled(fetching || Running()); });
    resize(624, 442);
}

TSqlForm::~TSqlForm() {
    // The run ends before the result and the window it reports to go.
    runner_.reset();
    CloseResult();
}

bool TSqlForm::Running() const {
    return runner_ != nullptr && runner_->Running();
}

std::string TSqlForm::HolderName() const {
    // The tab's caption is the frame's title; a window of its own has one.
    for (const QWidget* widget : {static_cast<const QWidget*>(parentWidget()), static_cast<const QWidget*>(this)}) {
        if (widget != nullptr && !widget->windowTitle().isEmpty()) return FromQt(widget->windowTitle());
    }
    return "SQL window";
}

void TSqlForm::SetFactory(TDBObjectFactory& factory) {
    // A result belongs to the old factory's connection, so it is closed before switching.
    CloseResult();
    factory_ = &factory;
}

TPanDBGrid& TSqlForm::Grid() {
    return *ui_->SqlGrid;
}

void TSqlForm::UpdateNavigator() {
    navigator_->Update();
}

void TSqlForm::LoadSqlFile(const std::string& path) {
    file_->Load(path);
}

void TSqlForm::SetSqlText(const std::string& text) {
    file_->SetText(text);
}

std::string TSqlForm::SqlText() const {
    return FromQt(ui_->edtSql->text());
}

std::string TSqlForm::InfoText() const {
    return FromQt(ui_->memInfo->toPlainText());
}

std::string TSqlForm::StatusText() const {
    return FromQt(status_->text());
}

std::string TSqlForm::FetchedText() const {
    return FromQt(fetched_->text());
}

void TSqlForm::ShowGrid(bool grid) {
    ui_->pnlGrid->setVisible(grid);
    ui_->pnlInfo->setVisible(!grid);
}

void TSqlForm::SetInfoColour(const QColor& colour) {
    QPalette palette = ui_->memInfo->palette();
    palette.setColor(QPalette::Text, colour);
    ui_->memInfo->setPalette(palette);
}

void TSqlForm::AddInfoLine(const QString& line) {
    ui_->memInfo->appendPlainText(line);
}

void TSqlForm::CloseResult() {
    // The grid lets go of the model before the model is destroyed, and the model goes before the
    // statement it reads.
    ui_->SqlGrid->SetResult(nullptr);
    model_.reset();
    // Freeing a statement uses its connection, which another window's run
    // may hold just now.
    if (statement_ != nullptr) {
        TDBConnection& connection = statement_->Connection();
        TConnectionLease::Retire(connection, std::move(statement_));
    }
    fetched_->clear();
    UpdateNavigator();
}

void TSqlForm::UpdateFetched() {
    if (model_ == nullptr) {
        fetched_->clear();
        return;
    }
    const int64_t fetched = model_->Fetched();
    int64_t total = model_->RecordCount();
    // A result without a count learns its total once every row is fetched, e.g. 250 fetched with
    // all fetched shows "250 of 250".
    if (total < 0 && model_->AllFetched()) total = fetched;
    fetched_->setText(total >= 0 ? tr("%1 of %2 rows fetched").arg(fetched).arg(total)
                                 : tr("%1 rows fetched").arg(fetched));
}

void TSqlForm::actRunSqlExecute() {
    // A run started while one is going is ignored.
    if (Running()) return;
    totalAffected_ = 0;
    elapsed_.start();
    status_->clear();
    ui_->memInfo->setPlainText(tr("Executing..."));
    SetInfoColour(Qt::black);
    const std::string sql = FromQt(SqlToRun(*ui_->edtSql));
    bool counting = false;
    // The dictionary decides whether a record count can be used; if it throws, the run goes ahead
    // without counting.
    try {
        counting = factory_->GetDictionary().CanUseRecordCount(sql);
    } catch (const std::exception&) {
        counting = false;
    }
    Execute(sql, counting);
}

std::string TSqlForm::AskValue(const std::string& name) {
    QInputDialog dialog(this);
    dialog.setObjectName("dlgSetValue");
    dialog.setWindowTitle(tr("Set Value"));
    dialog.setLabelText(ToQt("Enter value for \"" + name + "\""));
    dialog.setInputMode(QInputDialog::TextInput);
    if (dialog.exec() != QDialog::Accepted) return {};
    return FromQt(dialog.textValue());
}

void TSqlForm::Execute(const std::string& sql, bool countRecords) {
    if (ui_->SqlGrid->Fetching()) {
        // The reading of the old result ends first, then this run starts.
        ui_->SqlGrid->StopFetch();
        // The lambda holds its own copy of sql, as the caller's string may be gone when the queued
        // call runs.
        QMetaObject::invokeMethod(
            this, [this, sql, countRecords] { Execute(sql, countRecords); }, Qt::QueuedConnection);
        return;
    }
    TDBConnection& connection = factory_->GetConnection();
    // When another window's run holds this connection, the reason shows in red and nothing runs.
    if (TConnectionLease::BusyForOthers(connection)) {
        ui_->memInfo->setPlainText(ToQt(TConnectionLease::BusyText(connection)));
        SetInfoColour(Qt::red);
        ShowGrid(false);
        return;
    }
    // lastSql_ keeps the text before substitution, so a refresh asks for defined values again.
    lastSql_ = sql;
    TLog::GetGlobalLogger().Debug(sql);
    ui_->edtSql->viewport()->setCursor(Qt::WaitCursor);
    SetInfoColour(Qt::black);
    ShowGrid(false);

    // Defines in the text are replaced first; each reference still left is then asked of the user,
    // and a cancelled dialog gives an empty value.
    TDefinedValuesParser parser;
    parser.CollectDefines(sql);
    std::string text = parser.Substitute(sql);
    for (const std::string& name : TDefinedValuesParser::References(text))
        text = TDefinedValuesParser::ReplaceReference(std::move(text), name, AskValue(name));

    std::string head = Trim(text);
    std::transform(head.begin(), head.end(), head.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    const bool pragma = StartsWith(head, "pragma");
    const bool query = pragma || StartsWith(head, "select");
    const bool counting = countRecords && !pragma;
    // A result that can be edited is read with its key columns, added when
    // the query does not select them.
    try {
        editSource_ = FindEditSource(text, factory_->GetDictionary());
    } catch (const std::exception& error) {
        editSource_ = {};
        editSource_.refusal = std::string(kEditNeedsOneKeyedTable) + " " + error.what();
    }
    // When the result is editable, the SQL with the added key columns is what runs.
    if (editSource_.Editable()) text = editSource_.sql;

    // The previous statement and model go before the new run starts on the same connection.
    CloseResult();
    auto result = std::make_shared<TSqlRunResult>();
    result->counting = counting;
    // shown keeps a copy of the text to name the run, because text is moved into the work below.
    const std::string shown = text;
    TSqlRunReports reports;
    reports.failed = [this](const std::string& failed, const std::string& message) {
        AddInfoLine(ToQt(message));
        AddInfoLine(ToQt("Statement: " + failed));
        AddInfoLine(QString());
        SetInfoColour(Qt::red);
    };
    reports.affected = [this](int64_t total) {
        totalAffected_ = total;
        // The progress line is rewritten only at multiples of 1000, e.g. at 1000 and 2000 but not
        // at 1500; totalAffected_ still takes every total for the final line.
        if (total % 1000 != 0) return;
        // The progress line replaces the first line only: the messages of
        // failed statements below it stay.
        QTextCursor cursor(ui_->memInfo->document()->firstBlock());
        cursor.select(QTextCursor::BlockUnderCursor);
        cursor.insertText(tr("Executing... %1 Affected").arg(total));
    };
    auto work = SqlRunWork(*this, connection, std::move(text), query, counting, result, std::move(reports));
    std::string busy;
    // The earlier Finished connection is dropped first, so each finish calls Finished once, with
    // this run's result.
    disconnect(runner_.get(), &TStatementRunner::Finished, this, nullptr);
    connect(runner_.get(), &TStatementRunner::Finished, this, [this, result] { Finished(result); });
    ui_->SqlGrid->SetHolderName(HolderName());
    // When the runner cannot start, busy holds why; the wait cursor goes and the reason shows in
    // red.
    if (!runner_->Start(connection, HolderName(), shown, std::move(work), &busy)) {
        ui_->edtSql->viewport()->unsetCursor();
        ui_->memInfo->setPlainText(ToQt(busy));
        SetInfoColour(Qt::red);
        return;
    }
    ui_->actRunSql->setEnabled(false);
    ui_->actStop->setEnabled(true);
    UpdateNavigator();
    status_->setText(tr("Running..."));
}

void TSqlForm::Finished(const std::shared_ptr<TSqlRunResult>& result) {
    ui_->actRunSql->setEnabled(true);
    ui_->actStop->setEnabled(false);
    ui_->edtSql->viewport()->unsetCursor();
    UpdateNavigator();
    status_->clear();

    // The "Executing..." line goes.
    QTextCursor cursor(ui_->memInfo->document()->firstBlock());
    cursor.select(QTextCursor::BlockUnderCursor);
    cursor.removeSelectedText();
    // deleteChar removes the line break left after the emptied first block.
    cursor.deleteChar();
    const QString seconds = Seconds(elapsed_.elapsed());

    // Three outcomes: an error, an open statement with rows, or statements that returned no rows.
    if (!result->error.empty()) {
        AddInfoLine(ToQt(result->error));
        if (result->stopped) AddInfoLine(tr(kStoppedText));
        SetInfoColour(Qt::red);
        ShowGrid(false);
    } else if (result->statement != nullptr && result->statement->Active()) {
        // The form owns the statement from here; CloseResult retires it later.
        statement_ = std::move(result->statement);
        // -1 tells the model that no record count is known.
        model_ = std::make_unique<TSqlResultModel>(*statement_, result->counting ? result->recordCount : -1);
        connect(model_.get(), &TSqlResultModel::FetchedChanged, this, &TSqlForm::UpdateFetched);
        // A writer is set only when the statement returns as many fields as FindEditSource
        // expected, e.g. two selected columns and one added key must give three fields; otherwise
        // the result stays read-only with a reason.
        if (editSource_.Editable() && statement_->FieldCount() == static_cast<int>(editSource_.columns.size())) {
            std::vector<TFieldType> kinds;
            for (const TDBFieldDef& field : statement_->FieldDefs()) kinds.push_back(field.kind);
            model_->SetWriter(std::make_unique<TSqlRowWriter>(
                factory_->GetConnection(), factory_->GetDictionary().Helper(), editSource_, std::move(kinds)));
        } else if (editSource_.Editable()) {
            editSource_.refusal = std::string(kEditNeedsOneKeyedTable) + " The result's columns are not the table's.";
        }
        connect(model_.get(), &TSqlResultModel::EditStateChanged, this, &TSqlForm::UpdateNavigator);
        ui_->SqlGrid->SetResult(model_.get());
        // Leaving the row being edited writes it, as a data grid does.
        connect(ui_->SqlGrid->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
                [this](const QModelIndex& now, const QModelIndex& before) {
                    // The write is queued, so it runs after the selection change is done rather
                    // than inside this signal.
                    if (model_ != nullptr && model_->EditState() != TSqlResultModel::TEditState::Browse &&
                        before.row() == model_->EditRow() && now.row() != before.row())
                        QMetaObject::invokeMethod(this, [this] { navigator_->PostEdits(); }, Qt::QueuedConnection);
                    UpdateNavigator();
                });
        // The first batch is loaded before the grid is sized, so the column widths follow real
        // data.
        model_->fetchMore();
        ShowGrid(true);
        ui_->SqlGrid->resizeColumnsToContents();
        for (int c = 0; c < model_->columnCount(); ++c) {
            if (ui_->SqlGrid->columnWidth(c) > kMaxColumnWidth) ui_->SqlGrid->setColumnWidth(c, kMaxColumnWidth);
        }
        QString text;
        if (result->counting) text = QString::number(result->recordCount) + " record(s)  ";
        status_->setText(text + seconds + " second(s)");
        UpdateFetched();
        UpdateNavigator();
    } else {
        ShowGrid(false);
        AddInfoLine(QString::number(totalAffected_) + " Affected");
        AddInfoLine(seconds + " seconds. ");
    }
    // Emitted for every outcome; RunModal connects to it.
    emit RunFinished();
}

void TSqlForm::actStopExecute() {
    // Stop ends a fetch in progress even when no statement is running.
    if (ui_->SqlGrid->Fetching()) ui_->SqlGrid->StopFetch();
    if (!Running()) return;
    status_->setText(tr("Stopping..."));
    runner_->Stop();
}

// Shows the form as an application-modal top-level window, runs its SQL at once, and returns once
// the window is no longer visible.
void TSqlForm::RunModal() {
    setParent(nullptr);
    setWindowFlags(Qt::Window);
    setWindowModality(Qt::ApplicationModal);
    resize(624, 442);
    if (const QScreen* screen = QApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    // Hidden while the run starts, then shown; the run goes on in the runner and reports through
    // Finished.
    hide();
    actRunSqlExecute();
    show();
    QEventLoop loop;
    connect(this, &QObject::destroyed, &loop, &QEventLoop::quit);
    connect(this, &TSqlForm::RunFinished, &loop, [] {});
    while (isVisible()) loop.processEvents(QEventLoop::WaitForMoreEvents);
}

void TSqlForm::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    ui_->edtSql->setFocus();
}

// Clears the modified flag, so closing does not offer to save.
void TSqlForm::DiscardChanges() {
    ui_->edtSql->setModified(false);
}

void TSqlForm::closeEvent(QCloseEvent* event) {
    // Cancelling the save offer keeps the window open.
    if (!file_->AskToSave()) {
        event->ignore();
        return;
    }
    if (ui_->SqlGrid->Fetching()) {
        // The fetch loop is below on the stack: it ends first, then the
        // window closes.
        ui_->SqlGrid->StopFetch();
        event->ignore();
        // The close is queued on the frame holding the form, or on the form when it stands alone.
        QWidget* window = parentWidget() != nullptr ? parentWidget() : this;
        QMetaObject::invokeMethod(window, &QWidget::close, Qt::QueuedConnection);
        return;
    }
    // The run is stopped and waited for without freezing the window; the
    // user may give up waiting, and the window stays.
    if (!runner_->StopAndWait(this)) {
        event->ignore();
        return;
    }
    // The result closes only after the run has ended.
    CloseResult();
    QWidget::closeEvent(event);
}

}  // namespace tessaport
