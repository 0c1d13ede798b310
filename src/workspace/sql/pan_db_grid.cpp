#include "workspace/sql/pan_db_grid.h"

#include <QAbstractButton>
#include <QApplication>
#include <QHeaderView>
#include <QLineEdit>

#include "db/access/db_access.h"
#include "workspace/sql/sql_result_model.h"

namespace tessaport {

TPanDBGrid::TPanDBGrid(QWidget* parent) : QTableView(parent) {
    options_.grid = this;
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectItems);
    setCornerButtonEnabled(true);
    horizontalHeader()->setSectionsClickable(true);
    verticalHeader()->setSectionsClickable(true);
    verticalHeader()->setDefaultAlignment(Qt::AlignRight | Qt::AlignVCenter);
    verticalHeader()->setMinimumWidth(indicatorWidth_);
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    connect(horizontalHeader(), &QHeaderView::sectionClicked, this, &TPanDBGrid::ColumnClicked);
    connect(verticalHeader(), &QHeaderView::sectionClicked, this, &TPanDBGrid::RowClicked);
    connect(this, &QTableView::clicked, this,
            [this](const QModelIndex& index) { SetMode(TGridSelectMode::Cell, index.column(), index.row()); });
    if (auto* corner = findChild<QAbstractButton*>()) {
        connect(corner, &QAbstractButton::clicked, this,
                [this] { SetMode(TGridSelectMode::All, options_.column, options_.row); });
    }
}

TPanDBGrid::~TPanDBGrid() = default;

void TPanDBGrid::SetResult(TSqlResultModel* model) {
    model_ = model;
    setModel(model);
    options_ = {this, TGridSelectMode::None, -1, -1};
    if (model == nullptr) return;
    connect(model, &TSqlResultModel::FetchedChanged, this, [this] { FitIndicator(model_->Fetched()); });
    FitIndicator(model->Fetched());
}

void TPanDBGrid::FitIndicator(int64_t recordNumber) {
    const int digits = static_cast<int>(std::to_string(recordNumber < 1 ? 1 : recordNumber).size());
    const int size = font().pointSize() > 0 ? font().pointSize() : QFontInfo(font()).pointSize();
    const int needed = digits * size + 11;
    if (needed > indicatorWidth_) indicatorWidth_ = needed;
    verticalHeader()->setMinimumWidth(indicatorWidth_);
}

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
    SetMode(TGridSelectMode::Row, options_.column, options_.row);
    selectRow(row);
    setCurrentIndex(model_ != nullptr ? model_->index(row, std::max(0, currentIndex().column())) : QModelIndex());
}

bool TPanDBGrid::FetchAll() {
    if (model_ == nullptr) return true;
    fetching_ = true;
    stopFetch_ = false;
    while (!stopFetch_ && model_->canFetchMore()) {
        model_->fetchMore();
        emit FetchProgress();
        QApplication::processEvents();
    }
    fetching_ = false;
    return model_->AllFetched();
}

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

bool TPanDBGrid::PasteIntoEditor(const QString& text) {
    if (state() != QAbstractItemView::EditingState) return false;
    auto* editor = qobject_cast<QLineEdit*>(indexWidget(currentIndex()));
    if (editor == nullptr) editor = findChild<QLineEdit*>();
    if (editor == nullptr) return false;
    editor->insert(text);
    return true;
}

}  // namespace tessaport
