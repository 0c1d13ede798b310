#include "workspace/sql/sql_form.h"

#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QEventLoop>
#include <QFileDialog>
#include <QFontDialog>
#include <QHeaderView>
#include <QInputDialog>
#include <QItemSelectionModel>
#include <QLabel>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QScreen>
#include <QTextBlock>
#include <QTextCursor>
#include <QTimer>
#include <QToolBar>

#include <Qsci/qsciscintilla.h>

#include <fstream>
#include <sstream>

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
#include "workspace/sql/sql_editor.h"
#include "workspace/sql/sql_mru_list.h"
#include "workspace/sql/sql_result_model.h"
#include "workspace/sql/sql_row_writer.h"
#include "workspace/sql/statement_runner.h"
#include "workspace/sql/text_viewer_form.h"

namespace tessaport {

// What a run on the worker thread hands back to the window.
struct TSqlRunResult {
    std::unique_ptr<TDBStatement> statement;
    int64_t recordCount = -1;
    bool counting = false;
    std::string error;
    bool stopped = false;
};

namespace {

constexpr const char* kStoppedText = "Stopped by the user: the statement was cancelled.";
constexpr int kMaxColumnWidth = 200;

bool StartsWith(std::string_view text, std::string_view prefix) {
    return text.substr(0, prefix.size()) == prefix;
}

// A count that the database cannot compute leaves the result without one.
bool IsCountFailure(const std::string& message) {
    const std::string trimmed = Trim(message);
    return StartsWith(trimmed, "23") || StartsWith(trimmed, "Cannot access field 'count(*)' as type Integer");
}

QString Seconds(qint64 milliseconds) {
    return QString::number(static_cast<double>(milliseconds) / 1000.0);
}


}  // namespace

TSqlForm::TSqlForm(TDBObjectFactory& factory, QWidget* parent)
    : QWidget(parent),
      ui_(std::make_unique<Ui::TSqlForm>()),
      factory_(&factory),
      mruList_(std::make_unique<TSqlMruList>()),
      textViewer_(std::make_unique<TTextViewerForm>(this)),
      runner_(std::make_unique<TStatementRunner>()) {
    ui_->setupUi(this);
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
    ui_->actRunSql->setShortcuts({QKeySequence(Qt::Key_F8), QKeySequence(Qt::Key_F5)});
    for (QAction* action : {ui_->actRunSql, ui_->actStop, ui_->actClear}) {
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
    connect(save, &QAction::triggered, this, &TSqlForm::tbSaveClick);
    status_ = new QLabel(ui_->SqlStatusBar);
    status_->setObjectName("pnlStatus");
    fetched_ = new QLabel(ui_->SqlStatusBar);
    fetched_->setObjectName("pnlFetched");
    ui_->SqlStatusBar->addWidget(status_, 1);
    ui_->SqlStatusBar->addPermanentWidget(fetched_);
    ui_->SqlStatusBar->setSizeGripEnabled(false);

    ui_->SqlGrid->setContextMenuPolicy(Qt::ActionsContextMenu);
    ui_->SqlGrid->addActions({ui_->Font1, ui_->actCopyGrid, ui_->actPasteGrid});
    BuildNavigator();
    ShowGrid(false);
    UpdateNavigator();

    connect(ui_->tbLoad, &QToolButton::clicked, this, &TSqlForm::tbLoadClick);
    connect(ui_->tbSave, &QToolButton::clicked, this, &TSqlForm::tbSaveClick);
    connect(ui_->actClear, &QAction::triggered, this, [this] { ui_->edtSql->clear(); });
    connect(ui_->actRunSql, &QAction::triggered, this, &TSqlForm::actRunSqlExecute);
    connect(ui_->actStop, &QAction::triggered, this, &TSqlForm::actStopExecute);
    connect(ui_->btnWrap, &QToolButton::toggled, this, [this](bool down) {
        ui_->edtSql->setWrapMode(down ? QsciScintilla::WrapWord : QsciScintilla::WrapNone);
    });
    connect(ui_->actCopyGrid, &QAction::triggered, this, &TSqlForm::actCopyGridExecute);
    connect(ui_->actPasteGrid, &QAction::triggered, this, &TSqlForm::actPasteGridExecute);
    connect(ui_->Font1, &QAction::triggered, this, &TSqlForm::Font1Click);
    connect(ui_->SqlGrid, &QTableView::clicked, this, &TSqlForm::SqlGridCellClick);
    connect(ui_->SqlGrid, &TPanDBGrid::FetchProgress, this, &TSqlForm::UpdateFetched);
    // Reading the rest of a result (Ctrl+End, copying) can be stopped.
    connect(ui_->SqlGrid, &TPanDBGrid::FetchingChanged, this,
            [this](bool fetching) { ui_->actStop->setEnabled(fetching || Running()); });
    // Ctrl+C in the grid copies as the grid's Copy does.
    ui_->actCopyGrid->setShortcut(QKeySequence::Copy);
    ui_->actCopyGrid->setShortcutContext(Qt::WidgetShortcut);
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
    CloseResult();
    factory_ = &factory;
}

TPanDBGrid& TSqlForm::Grid() {
    return *ui_->SqlGrid;
}

void TSqlForm::BuildNavigator() {
    QToolBar& bar = *ui_->dbnvgr1;
    bar.setIconSize(QSize(16, 16));
    auto add = [&](const char* name, const QString& hint, QStyle::StandardPixmap icon) {
        QAction* action = bar.addAction(style()->standardIcon(icon), hint);
        action->setObjectName(name);
        action->setToolTip(hint);
        return action;
    };
    connect(add("nbFirst", tr("First record"), QStyle::SP_MediaSkipBackward), &QAction::triggered, this,
            [this] { MoveTo(0); });
    connect(add("nbPrior", tr("Prior record"), QStyle::SP_MediaSeekBackward), &QAction::triggered, this,
            [this] { MoveTo(ui_->SqlGrid->currentIndex().row() - 1); });
    connect(add("nbNext", tr("Next record"), QStyle::SP_MediaSeekForward), &QAction::triggered, this,
            [this] { MoveTo(ui_->SqlGrid->currentIndex().row() + 1); });
    connect(add("nbLast", tr("Last record"), QStyle::SP_MediaSkipForward), &QAction::triggered, this, [this] {
        if (model_ != nullptr && ui_->SqlGrid->FetchAll()) MoveTo(model_->rowCount() - 1);
    });
    nbInsert_ = add("nbInsert", tr("Insert record"), QStyle::SP_FileDialogNewFolder);
    nbDelete_ = add("nbDelete", tr("Delete record"), QStyle::SP_TrashIcon);
    nbEdit_ = add("nbEdit", tr("Edit record"), QStyle::SP_FileDialogDetailedView);
    nbPost_ = add("nbPost", tr("Post edit"), QStyle::SP_DialogApplyButton);
    nbCancel_ = add("nbCancel", tr("Cancel edit"), QStyle::SP_DialogCancelButton);
    connect(nbInsert_, &QAction::triggered, this, &TSqlForm::InsertRecord);
    connect(nbDelete_, &QAction::triggered, this, &TSqlForm::DeleteRecord);
    connect(nbEdit_, &QAction::triggered, this, &TSqlForm::EditRecord);
    connect(nbPost_, &QAction::triggered, this, &TSqlForm::PostEdits);
    connect(nbCancel_, &QAction::triggered, this, &TSqlForm::CancelEdits);
    connect(add("nbRefresh", tr("Refresh data"), QStyle::SP_BrowserReload), &QAction::triggered, this, [this] {
        // A row being edited is written before the result is read again.
        if (Running() || lastSql_.empty() || !PostEdits()) return;
        Execute(lastSql_, model_ != nullptr && model_->RecordCount() >= 0);
    });
}

void TSqlForm::UpdateNavigator() {
    const bool editable = model_ != nullptr && model_->Editable();
    const bool idle = !Running();
    const bool browsing = editable && model_->EditState() == TSqlResultModel::TEditState::Browse;
    const bool onRow = model_ != nullptr && ui_->SqlGrid->currentIndex().isValid();
    nbInsert_->setEnabled(idle && browsing);
    nbEdit_->setEnabled(idle && browsing && onRow);
    nbDelete_->setEnabled(idle && editable && onRow);
    nbPost_->setEnabled(idle && editable && !browsing);
    nbCancel_->setEnabled(idle && editable && !browsing);
    const QString refusal = ToQt(editSource_.Editable() ? std::string(kEditNeedsOneKeyedTable) : editSource_.refusal);
    for (auto [action, hint] : {std::pair{nbInsert_, tr("Insert record")}, std::pair{nbDelete_, tr("Delete record")},
                                std::pair{nbEdit_, tr("Edit record")}, std::pair{nbPost_, tr("Post edit")},
                                std::pair{nbCancel_, tr("Cancel edit")}})
        action->setToolTip(editable ? hint : refusal);
}

bool TSqlForm::CanWrite() {
    TDBConnection& connection = factory_->GetConnection();
    if (!Running() && !ui_->SqlGrid->Fetching() && !TConnectionLease::BusyForOthers(connection)) return true;
    QMessageBox::critical(this, tr("Tessaport"),
                          ToQt(Running() ? "The statement of this window is still running."
                                         : TConnectionLease::BusyText(connection)));
    return false;
}

void TSqlForm::EditRecord() {
    if (model_ == nullptr || !model_->Editable() || !ui_->SqlGrid->currentIndex().isValid()) return;
    model_->Edit(ui_->SqlGrid->currentIndex().row());
    ui_->SqlGrid->edit(ui_->SqlGrid->currentIndex());
}

void TSqlForm::InsertRecord() {
    if (model_ == nullptr || !model_->Editable() || !PostEdits()) return;
    // The new row comes before the current one, or first in an empty result.
    const int row = std::max(0, ui_->SqlGrid->currentIndex().row());
    model_->Insert(row);
    const QModelIndex cell = model_->index(row, std::max(0, ui_->SqlGrid->currentIndex().column()));
    ui_->SqlGrid->setCurrentIndex(cell);
    ui_->SqlGrid->edit(cell);
    UpdateNavigator();
}

void TSqlForm::DeleteRecord() {
    if (model_ == nullptr || !model_->Editable() || !ui_->SqlGrid->currentIndex().isValid()) return;
    if (QMessageBox::question(this, tr("Confirm"), tr("Delete record?"), QMessageBox::Ok | QMessageBox::Cancel,
                              QMessageBox::Cancel) != QMessageBox::Ok)
        return;
    ui_->SqlGrid->CloseCellEditor(false);
    if (!CanWrite()) return;
    try {
        model_->Delete(ui_->SqlGrid->currentIndex().row());
    } catch (const std::exception& error) {
        QMessageBox::critical(this, tr("Tessaport"), ToQt(error.what()));
    }
    UpdateFetched();
    UpdateNavigator();
}

void TSqlForm::CancelEdits() {
    if (model_ == nullptr) return;
    ui_->SqlGrid->CloseCellEditor(false);
    model_->Cancel();
    UpdateNavigator();
}

bool TSqlForm::PostEdits() {
    if (model_ == nullptr) return true;
    ui_->SqlGrid->CloseCellEditor(true);
    if (model_->EditState() == TSqlResultModel::TEditState::Browse) return true;
    if (!CanWrite()) return false;
    bool written = true;
    try {
        model_->Post();
    } catch (const std::exception& error) {
        written = false;
        QMessageBox::critical(this, tr("Tessaport"), ToQt(error.what()));
    }
    UpdateFetched();
    UpdateNavigator();
    return written;
}

void TSqlForm::MoveTo(int row) {
    if (model_ == nullptr || model_->rowCount() == 0) return;
    while (row >= model_->rowCount() && model_->canFetchMore()) model_->fetchMore();
    row = std::clamp(row, 0, model_->rowCount() - 1);
    ui_->SqlGrid->setCurrentIndex(model_->index(row, std::max(0, ui_->SqlGrid->currentIndex().column())));
    UpdateFetched();
}

void TSqlForm::LoadSqlFile(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    SetSqlText(text.str());
    filePath_ = path;
}

void TSqlForm::SetSqlText(const std::string& text) {
    ui_->edtSql->setText(ToQt(text));
    // Text put in by the program (a file, a table's query) is not the user's.
    ui_->edtSql->setModified(false);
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
    if (total < 0 && model_->AllFetched()) total = fetched;
    fetched_->setText(total >= 0 ? tr("%1 of %2 rows fetched").arg(fetched).arg(total)
                                 : tr("%1 rows fetched").arg(fetched));
}

void TSqlForm::actRunSqlExecute() {
    if (Running()) return;
    totalAffected_ = 0;
    elapsed_.start();
    status_->clear();
    ui_->memInfo->setPlainText(tr("Executing..."));
    SetInfoColour(Qt::black);
    const std::string sql = FromQt(SqlToRun(*ui_->edtSql));
    bool counting = false;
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
        QMetaObject::invokeMethod(
            this, [this, sql, countRecords] { Execute(sql, countRecords); }, Qt::QueuedConnection);
        return;
    }
    TDBConnection& connection = factory_->GetConnection();
    if (TConnectionLease::BusyForOthers(connection)) {
        ui_->memInfo->setPlainText(ToQt(TConnectionLease::BusyText(connection)));
        SetInfoColour(Qt::red);
        ShowGrid(false);
        return;
    }
    lastSql_ = sql;
    TLog::GetGlobalLogger().Debug(sql);
    ui_->edtSql->viewport()->setCursor(Qt::WaitCursor);
    SetInfoColour(Qt::black);
    ShowGrid(false);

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
    if (editSource_.Editable()) text = editSource_.sql;

    CloseResult();
    auto result = std::make_shared<TSqlRunResult>();
    result->counting = counting;
    const std::string shown = text;
    auto work = [this, &connection, result, text = std::move(text), query, counting](const std::atomic<bool>& stop) {
        try {
            result->statement = connection.CreateStatement();
            TDBStatement& statement = *result->statement;
            statement.SetOption("FetchAll", "False");
            statement.SetFetchRows(TSqlResultModel::kFetchBlock);
            statement.SetQueryRecCount(counting);
            if (query) {
                statement.SetSql(text);
                statement.Execute();
            } else {
                TDBScript script(connection);
                script.SetSql(text);
                script.SetDataSet(&statement);
                script.SetErrorHandler([this, &stop](const std::string& failed, const std::string& message) {
                    if (stop) return TScriptErrorAction::Fail;
                    QMetaObject::invokeMethod(
                        this,
                        [this, failed, message] {
                            AddInfoLine(ToQt(message));
                            AddInfoLine(ToQt("Statement: " + failed));
                            AddInfoLine(QString());
                            SetInfoColour(Qt::red);
                        },
                        Qt::QueuedConnection);
                    return TScriptErrorAction::Continue;
                });
                int64_t total = 0;
                script.SetStatementDone([this, &total](const std::string&, TDBStatement& done) {
                    if (done.Active() || done.RowsAffected() <= 0) return;
                    total += done.RowsAffected();
                    QMetaObject::invokeMethod(
                        this,
                        [this, total] {
                            totalAffected_ = total;
                            if (total % 1000 != 0) return;
                            // The progress line replaces the first line only: the
                            // messages of failed statements below it stay.
                            QTextCursor cursor(ui_->memInfo->document()->firstBlock());
                            cursor.select(QTextCursor::BlockUnderCursor);
                            cursor.insertText(tr("Executing... %1 Affected").arg(total));
                        },
                        Qt::QueuedConnection);
                });
                script.Execute();
            }
            // A script's last statement may leave a result as well.
            if (counting && statement.Active()) {
                try {
                    result->recordCount = statement.RecordCount();
                } catch (const std::exception& e) {
                    if (stop || !IsCountFailure(e.what())) throw;
                    result->counting = false;
                }
            }
        } catch (const std::exception& e) {
            result->error = e.what();
        }
        result->stopped = stop;
    };
    std::string busy;
    disconnect(runner_.get(), &TStatementRunner::Finished, this, nullptr);
    connect(runner_.get(), &TStatementRunner::Finished, this, [this, result] { Finished(result); });
    ui_->SqlGrid->SetHolderName(HolderName());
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
    cursor.deleteChar();
    const QString seconds = Seconds(elapsed_.elapsed());

    if (!result->error.empty()) {
        AddInfoLine(ToQt(result->error));
        if (result->stopped) AddInfoLine(tr(kStoppedText));
        SetInfoColour(Qt::red);
        ShowGrid(false);
    } else if (result->statement != nullptr && result->statement->Active()) {
        statement_ = std::move(result->statement);
        model_ = std::make_unique<TSqlResultModel>(*statement_, result->counting ? result->recordCount : -1);
        connect(model_.get(), &TSqlResultModel::FetchedChanged, this, &TSqlForm::UpdateFetched);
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
                    if (model_ != nullptr && model_->EditState() != TSqlResultModel::TEditState::Browse &&
                        before.row() == model_->EditRow() && now.row() != before.row())
                        QMetaObject::invokeMethod(this, [this] { PostEdits(); }, Qt::QueuedConnection);
                    UpdateNavigator();
                });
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
    emit RunFinished();
}

void TSqlForm::actStopExecute() {
    if (ui_->SqlGrid->Fetching()) ui_->SqlGrid->StopFetch();
    if (!Running()) return;
    status_->setText(tr("Stopping..."));
    runner_->Stop();
}

void TSqlForm::RunModal() {
    setParent(nullptr);
    setWindowFlags(Qt::Window);
    setWindowModality(Qt::ApplicationModal);
    resize(624, 442);
    if (const QScreen* screen = QApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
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

void TSqlForm::DiscardChanges() {
    ui_->edtSql->setModified(false);
}

bool TSqlForm::AskToSaveSql() {
    if (!ui_->edtSql->isModified() || ui_->edtSql->text().trimmed().isEmpty()) return true;
    const QString caption = parentWidget() != nullptr ? parentWidget()->windowTitle() : windowTitle();
    const auto answer =
        QMessageBox::question(this, tr("Tessaport"), tr("Save the changed SQL of \"%1\"?").arg(caption),
                              QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, QMessageBox::Yes);
    if (answer == QMessageBox::Cancel || answer == QMessageBox::Escape) return false;
    if (answer == QMessageBox::Yes) {
        const std::string path = filePath_.empty() ? ChooseSqlFile(this, true) : filePath_;
        if (path.empty() || !SaveSqlFile(path)) return false;
    }
    ui_->edtSql->setModified(false);
    return true;
}

bool TSqlForm::SaveSqlFile(const std::string& path) {
    {
        std::ofstream file(path, std::ios::binary | std::ios::trunc);
        file << SqlText();
        if (!file) {
            QMessageBox::critical(this, tr("Tessaport"), ToQt("Cannot write " + path));
            return false;
        }
    }
    mruList_->AddFile(path);
    filePath_ = path;
    ui_->edtSql->setModified(false);
    return true;
}

void TSqlForm::closeEvent(QCloseEvent* event) {
    if (!AskToSaveSql()) {
        event->ignore();
        return;
    }
    if (ui_->SqlGrid->Fetching()) {
        // The fetch loop is below on the stack: it ends first, then the
        // window closes.
        ui_->SqlGrid->StopFetch();
        event->ignore();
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
    CloseResult();
    QWidget::closeEvent(event);
}

std::string ChooseSqlFile(QWidget* parent, bool forSaving) {
    QFileDialog dialog(parent);
    dialog.setObjectName(forSaving ? "dlgSaveSql" : "dlgOpenSql");
    if (forSaving)
        dialog.setAcceptMode(QFileDialog::AcceptSave);
    else
        dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setDefaultSuffix("sql");
    dialog.setNameFilter(QStringLiteral("Sql file (*.sql)"));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
    return FromQt(dialog.selectedFiles().first());
}

void TSqlForm::tbLoadClick() {
    const std::string path = ChooseSqlFile(this, false);
    if (path.empty()) return;
    LoadSqlFile(path);
    mruList_->AddFile(path);
}

void TSqlForm::tbSaveClick() {
    if (ui_->edtSql->text().isEmpty()) return;
    const std::string path = ChooseSqlFile(this, true);
    if (path.empty() || !SaveSqlFile(path)) return;
    QMessageBox::information(this, tr("Tessaport"), ToQt("Sql File \"" + path + "\" Saved"));
}

void TSqlForm::actCopyGridExecute() {
    if (model_ == nullptr || model_->rowCount() == 0) return;
    const QModelIndex current = ui_->SqlGrid->currentIndex();
    ui_->SqlGrid->viewport()->setCursor(Qt::WaitCursor);
    ui_->actStop->setEnabled(true);
    const std::string text = ui_->SqlGrid->CopyText();
    ui_->actStop->setEnabled(Running());
    ui_->SqlGrid->viewport()->unsetCursor();
    if (current.isValid()) ui_->SqlGrid->setCurrentIndex(current);
    UpdateFetched();
    if (!text.empty() || ui_->SqlGrid->SelectOptions().mode == TGridSelectMode::Cell)
        QApplication::clipboard()->setText(ToQt(text));
}

void TSqlForm::actPasteGridExecute() {
    const QString text = QApplication::clipboard()->text();
    if (ui_->SqlGrid->PasteIntoEditor(text)) return;
    // Without an open cell editor the text goes to the selected field of the
    // row being edited or inserted.
    const QModelIndex cell = ui_->SqlGrid->currentIndex();
    if (model_ != nullptr && model_->EditState() != TSqlResultModel::TEditState::Browse &&
        cell.row() == model_->EditRow() && model_->setData(cell, text))
        return;
    QMessageBox::critical(this, tr("Tessaport"), tr("No row is being edited or inserted."));
}

void TSqlForm::Font1Click() {
    bool chosen = false;
    const QFont font = QFontDialog::getFont(&chosen, ui_->SqlGrid->font(), this);
    if (chosen) ui_->SqlGrid->setFont(font);
}

void TSqlForm::SqlGridCellClick(const QModelIndex& index) {
    if (model_ == nullptr || !index.isValid()) return;
    const TFieldType kind = model_->Field(index.column()).kind;
    std::string text;
    if (IsTextBlob(kind))
        text = model_->Text(index.row(), index.column());
    else if (IsBinaryBlob(kind))
        text = TSqlResultModel::Hex(model_->Text(index.row(), index.column()));
    else
        return;
    textViewer_->SetText(ToQt(text));
    textViewer_->move(window()->geometry().center() - textViewer_->rect().center());
    textViewer_->exec();
}

}  // namespace tessaport
