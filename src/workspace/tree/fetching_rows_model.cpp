/*
 * A table model that copies rows from a TDBRows cursor into QString rows. Headers are taken from
 * the field definitions once, at construction. fetchMore reads up to blockRows_ rows per call and
 * inserts them with a single begin/endInsertRows pair. ReadRest instead fills the separate read_
 * store without signalling the view, and ShowRead inserts that store later on the window's thread.
 * ReadRow advances the cursor after copying each row, so every row is read once and values_ only
 * grows.
 */
#include "workspace/tree/fetching_rows_model.h"

#include "db/access/db_access.h"

namespace tessaport {

TFetchingRowsModel::TFetchingRowsModel(TDBRows& rows, int blockRows, QObject* parent)
    : QAbstractTableModel(parent), rows_(rows), blockRows_(blockRows) {
    // From here on the column count follows headers_, and ReadRow reads exactly that many columns.
    for (const TDBFieldDef& def : rows_.FieldDefs()) headers_.push_back(QString::fromStdString(def.name));
}

int TFetchingRowsModel::rowCount(const QModelIndex& parent) const {
    // A flat table: any valid parent has no children.
    return parent.isValid() ? 0 : static_cast<int>(values_.size());
}

int TFetchingRowsModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(headers_.size());
}

QVariant TFetchingRowsModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::EditRole)) return {};
    return values_.at(static_cast<size_t>(index.row())).at(static_cast<size_t>(index.column()));
}

QVariant TFetchingRowsModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role != Qt::DisplayRole) return {};
    if (orientation == Qt::Horizontal) return headers_.at(static_cast<size_t>(section));
    // The vertical header shows 1-based row numbers: section 0 is labelled 1.
    return section + 1;
}

bool TFetchingRowsModel::canFetchMore(const QModelIndex& parent) const {
    // This turns false once the cursor is closed or at its end, which also ends FetchAll's loop.
    return !parent.isValid() && rows_.Active() && !rows_.Eof();
}

std::vector<QString> TFetchingRowsModel::ReadRow() {
    const int columns = static_cast<int>(headers_.size());
    std::vector<QString> row;
    row.reserve(static_cast<size_t>(columns));
    for (int column = 0; column < columns; ++column) {
        if (rows_.IsNull(column)) {
            row.emplace_back();
            continue;
        }
        const std::string_view text = rows_.Text(column);
        row.push_back(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
    }
    // The cursor moves on only after every column has been copied, because Text returns a view of
    // the current row.
    rows_.Next();
    return row;
}

void TFetchingRowsModel::fetchMore(const QModelIndex& parent) {
    if (!canFetchMore(parent)) return;
    std::vector<std::vector<QString>> block;
    while (static_cast<int>(block.size()) < blockRows_ && !rows_.Eof()) block.push_back(ReadRow());
    // An empty block inserts nothing, since beginInsertRows needs last >= first.
    if (block.empty()) return;
    const int first = static_cast<int>(values_.size());
    // Example: with 100 rows shown and a block of 50, rows 100 to 149 are announced.
    beginInsertRows(QModelIndex(), first, first + static_cast<int>(block.size()) - 1);
    for (auto& row : block) values_.push_back(std::move(row));
    endInsertRows();
}

void TFetchingRowsModel::ReadRest(const std::function<bool()>& stopped) {
    while (rows_.Active() && !rows_.Eof() && !stopped()) read_.push_back(ReadRow());
}

void TFetchingRowsModel::ShowRead() {
    if (read_.empty()) return;
    const int first = static_cast<int>(values_.size());
    beginInsertRows(QModelIndex(), first, first + static_cast<int>(read_.size()) - 1);
    for (auto& row : read_) values_.push_back(std::move(row));
    endInsertRows();
    read_.clear();
}

// This runs on the calling thread, one block per fetchMore, until canFetchMore is false.
void TFetchingRowsModel::FetchAll() {
    while (canFetchMore()) fetchMore();
}

}  // namespace tessaport
