/*
 * A modal grid over one query. SetFactory creates a block-fetching statement. OpenData runs the
 * query, plus its record count where the dictionary allows, behind a Stop wait, puts a
 * TFetchingRowsModel over it and loads the first block. The grid then pulls later blocks, the
 * buttons move the current row, and Last reads all remaining rows off the window's thread.
 * CloseData detaches the grid, drops the model and closes the query; it runs on every open, on
 * SetFactory and in the destructor.
 */
#include "workspace/tree/view_data_form.h"

#include <QHeaderView>
#include <QMessageBox>

#include <algorithm>

#include "db/access/db_access.h"
#include "db/db_dictionary.h"
#include "db/db_object_factory.h"
#include "ui_view_data_form.h"
#include "workspace/qt_text.h"
#include "workspace/sql/statement_runner.h"
#include "workspace/tree/fetching_rows_model.h"

namespace tessaport {

namespace {
// Rows per fetch, used both for the statement and for the model's blocks.
constexpr int kBlockRows = 50;
// Columns that auto-size wider than this many pixels are cut back to it.
constexpr int kWidestColumn = 200;
constexpr const char* kHolder = "View Data";
}  // namespace

TViewDataForm::TViewDataForm(QWidget* parent) : QDialog(parent), ui_(std::make_unique<Ui::TViewDataForm>()) {
    ui_->setupUi(this);
    // Rows are one text line high plus 6 pixels.
    ui_->grdData->verticalHeader()->setDefaultSectionSize(ui_->grdData->fontMetrics().height() + 6);
    connect(ui_->btnClose, &QPushButton::clicked, this, &QDialog::accept);
    connect(ui_->btnFirst, &QToolButton::clicked, this, [this] { MoveTo(0); });
    // Prior and Next count from the current row, and MoveTo clamps. With no current row (-1),
    // Prior asks for -2 and lands on row 0, and Next asks for row 0.
    connect(ui_->btnPrior, &QToolButton::clicked, this, [this] { MoveTo(ui_->grdData->currentIndex().row() - 1); });
    connect(ui_->btnNext, &QToolButton::clicked, this, [this] { MoveTo(ui_->grdData->currentIndex().row() + 1); });
    connect(ui_->btnLast, &QToolButton::clicked, this, &TViewDataForm::LastRecord);
    // Centres the dialog on the parent's top-level window.
    if (parent != nullptr) move(parent->window()->geometry().center() - rect().center());
}

TViewDataForm::~TViewDataForm() {
    CloseData();
}

void TViewDataForm::SetFactory(TDBObjectFactory& factory) {
    // Any open result belongs to the old statement, so it is closed before that statement is
    // replaced.
    CloseData();
    factory_ = &factory;
    query_ = factory.GetConnection().CreateStatement();
    query_->SetOption("FetchAll", "False");
    query_->SetFetchRows(kBlockRows);
}

QWidget* TViewDataForm::WaitParent() {
    // While this dialog is still hidden, the wait is shown over the caller's window instead.
    return isVisible() || parentWidget() == nullptr ? static_cast<QWidget*>(this) : parentWidget();
}

// The query and its count run off the window's thread, with Stop.
void TViewDataForm::OpenData(const std::string& sql) {
    CloseData();
    query_->SetSql(sql);
    // A count of -1 means none; ShowCount then leaves the field empty.
    int64_t count = -1;
    RunBehindStop(WaitParent(), query_->Connection(), kHolder, sql, [this, &sql, &count](const std::atomic<bool>&) {
        query_->SetQueryRecCount(factory_->GetDictionary().CanUseRecordCount(sql));
        query_->Open();
        // A failing count clears the count option instead of failing the open, so ShowCount shows
        // nothing.
        if (!query_->QueryRecCount()) return;
        try {
            count = query_->RecordCount();
        } catch (const std::exception&) {
            query_->SetQueryRecCount(false);
        }
    });
    // The model keeps a reference to *query_, which is why CloseData resets the model before
    // closing the query.
    model_ = std::make_unique<TFetchingRowsModel>(*query_, kBlockRows);
    // The first block now, so the columns are sized by it; the grid asks
    // for the next ones as it scrolls.
    model_->fetchMore();
    ui_->grdData->setModel(model_.get());
    ShowCount(count);
    ui_->grdData->resizeColumnsToContents();
    for (int column = 0; column < model_->columnCount(); ++column)
        if (ui_->grdData->columnWidth(column) > kWidestColumn) ui_->grdData->setColumnWidth(column, kWidestColumn);
}

// The rest of the rows are read off the window's thread, with Stop; the
// window cannot close meanwhile, so the result stays.
void TViewDataForm::LastRecord() {
    if (model_ == nullptr || reading_) return;
    reading_ = true;
    stopReading_ = false;
    try {
        RunBehindStop(WaitParent(), query_->Connection(), kHolder, query_->Sql(), [this](const std::atomic<bool>& stop) {
            // Reading ends at the end of the result, on Stop, or when done sets stopReading_.
            model_->ReadRest([this, &stop] { return stop || stopReading_; });
        });
        reading_ = false;
    } catch (const std::exception& error) {
        reading_ = false;
        // Rows read before the error are still shown.
        model_->ShowRead();
        QMessageBox::warning(this, tr("Tessaport"), ToQt(error.what()));
        return;
    }
    // Rows enter the model only here, on the window's thread, after the background read has ended.
    model_->ShowRead();
    MoveTo(model_->rowCount() - 1);
}

void TViewDataForm::CloseData() {
    // The grid lets go of the model before the model is destroyed.
    if (ui_ != nullptr) ui_->grdData->setModel(nullptr);
    model_.reset();
    if (query_ != nullptr) query_->Close();
}

void TViewDataForm::ShowData(const std::string& sql) {
    OpenData(sql);
    exec();
    CloseData();
}

void TViewDataForm::done(int result) {
    // If the dialog is closed during Last, the read is asked to stop and the close is retried from
    // the event loop until reading_ is cleared.
    if (reading_) {
        stopReading_ = true;
        QMetaObject::invokeMethod(this, [this, result] { done(result); }, Qt::QueuedConnection);
        return;
    }
    QDialog::done(result);
}

void TViewDataForm::ShowCount(int64_t count) {
    ui_->txtCount->clear();
    // Example: a count of 1234 shows as "1234 Records".
    if (query_->QueryRecCount() && count >= 0) ui_->txtCount->setText(QString::number(count) + " Records");
}

void TViewDataForm::MoveTo(int row) {
    if (model_ == nullptr || model_->rowCount() == 0) return;
    while (row >= model_->rowCount() && model_->canFetchMore()) model_->fetchMore();
    // Out-of-range rows are clamped: -2 goes to 0, and a row past the end goes to the last row
    // read.
    row = std::clamp(row, 0, model_->rowCount() - 1);
    // Keeps the current column, or uses column 0 when there is no current index.
    const int column = std::max(ui_->grdData->currentIndex().column(), 0);
    ui_->grdData->setCurrentIndex(model_->index(row, column));
}

std::string TViewDataForm::CountText() const {
    return FromQt(ui_->txtCount->text());
}

int TViewDataForm::FetchedRows() const {
    return model_ == nullptr ? 0 : model_->rowCount();
}

}  // namespace tessaport
