/*
 * Holds the rows read from a statement as a Qt table model, each cell an optional string with no
 * value for SQL NULL. Rows come from the statement in blocks of kFetchBlock as the view asks, each
 * block read under a connection lease. ReadRest and ShowRead split a full read in two: ReadRest
 * fills the read_ buffer, and ShowRead moves it into the model with the insert signals. With a row
 * writer set, one row at a time can be edited or inserted: Edit saves the original row, Post sends
 * the row through the writer, and Cancel restores it or removes the new row. The writer's source
 * also decides how many last columns stay hidden.
 */
#include "workspace/sql/sql_result_model.h"

#include <QColor>

#include <algorithm>

#include "db/access/connection_lease.h"
#include "db/access/db_access.h"
#include "workspace/qt_text.h"
#include "workspace/sql/sql_row_writer.h"

namespace tessaport {

namespace {
// Text returns a reference, so NULL cells need an empty string that outlives the call.
const std::string kEmpty;

bool IsBytes(TFieldType kind) {
    return kind == TFieldType::ftBytes || IsBinaryBlob(kind);
}
}  // namespace

// Two upper-case digits per byte, high half first: the bytes 0x1F 0xA0 give "1FA0".
std::string TSqlResultModel::Hex(std::string_view bytes) {
    static const char digits[] = "0123456789ABCDEF";
    std::string text;
    text.reserve(bytes.size() * 2);
    for (const unsigned char b : bytes) {
        text.push_back(digits[b >> 4]);
        text.push_back(digits[b & 15]);
    }
    return text;
}

TSqlResultModel::TSqlResultModel(TDBStatement& statement, int64_t recordCount, QObject* parent)
    : QAbstractTableModel(parent), statement_(statement), recordCount_(recordCount) {}

TSqlResultModel::~TSqlResultModel() = default;

int TSqlResultModel::rowCount(const QModelIndex& parent) const {
    // Counts the rows fetched so far, not the rows of the whole result.
    return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

int TSqlResultModel::columnCount(const QModelIndex& parent) const {
    // Columns are indexed from 0, so the hidden ones are always the last fields of the statement.
    return parent.isValid() ? 0 : statement_.FieldCount() - hiddenColumns_;
}

QVariant TSqlResultModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid()) return {};
    if (role == Qt::DisplayRole || role == Qt::EditRole) {
        const auto& cell = rows_[static_cast<size_t>(index.row())][static_cast<size_t>(index.column())];
        // A NULL cell shows as empty text, as an empty string would.
        if (!cell) return QString();
        // Bytes show as hexadecimal: raw bytes are rarely printable text.
        return ToQt(IsBytes(Field(index.column()).kind) ? Hex(*cell) : *cell);
    }
    if (role == Qt::BackgroundRole && (highlightAll_ || index.column() == highlightColumn_)) return QColor(Qt::blue);
    if (role == Qt::ForegroundRole && (highlightAll_ || index.column() == highlightColumn_)) return QColor(Qt::white);
    return {};
}

QVariant TSqlResultModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role != Qt::DisplayRole) return {};
    // Rows are numbered from 1 in the vertical header.
    if (orientation == Qt::Vertical) return QString::number(section + 1);
    return ToQt(statement_.FieldDef(section).name);
}

bool TSqlResultModel::AllFetched() const {
    // A statement that is not active counts as fully fetched.
    return !statement_.Active() || statement_.Eof();
}

bool TSqlResultModel::canFetchMore(const QModelIndex& parent) const {
    // Refuses while someone else holds the connection; fetchMore checks again and returns quietly
    // when TryTake gets no lease.
    return !parent.isValid() && !AllFetched() && !TConnectionLease::BusyForOthers(statement_.Connection());
}

void TSqlResultModel::fetchMore(const QModelIndex& parent) {
    if (!canFetchMore(parent)) return;
    const TConnectionLease lease = TConnectionLease::TryTake(statement_.Connection(), "the result grid");
    if (!lease) return;
    std::vector<TRow> block;
    block.reserve(kFetchBlock);
    while (block.size() < kFetchBlock && !statement_.Eof()) block.push_back(ReadRow());
    if (block.empty()) return;
    const int first = static_cast<int>(rows_.size());
    // For example, with 200 rows held and a block of 50 rows, the rows inserted are 200 to 249.
    beginInsertRows({}, first, first + static_cast<int>(block.size()) - 1);
    for (TRow& row : block) rows_.push_back(std::move(row));
    endInsertRows();
    emit FetchedChanged();
}

TSqlResultModel::TRow TSqlResultModel::ReadRow() {
    const int columns = statement_.FieldCount();
    // A row holds every field of the statement, hidden ones included, and the statement moves to
    // its next row only after all cells are read.
    TRow row(static_cast<size_t>(columns));
    for (int c = 0; c < columns; ++c) {
        if (!statement_.IsNull(c)) row[static_cast<size_t>(c)].emplace(statement_.Text(c));
    }
    statement_.Next();
    return row;
}

void TSqlResultModel::ReadRest(const std::function<bool()>& stopped) {
    while (statement_.Active() && !statement_.Eof() && !stopped()) read_.push_back(ReadRow());
}

void TSqlResultModel::ShowRead() {
    if (read_.empty()) return;
    const int first = static_cast<int>(rows_.size());
    beginInsertRows({}, first, first + static_cast<int>(read_.size()) - 1);
    for (TRow& row : read_) rows_.push_back(std::move(row));
    endInsertRows();
    read_.clear();
    emit FetchedChanged();
}

TDBConnection& TSqlResultModel::Connection() const {
    return statement_.Connection();
}

const TDBFieldDef& TSqlResultModel::Field(int column) const {
    return statement_.FieldDef(column);
}

const std::string& TSqlResultModel::Text(int row, int column) const {
    // at() makes an out-of-range row or column throw instead of reading past the rows.
    const auto& cell = rows_.at(static_cast<size_t>(row)).at(static_cast<size_t>(column));
    return cell ? *cell : kEmpty;
}

bool TSqlResultModel::IsNull(int row, int column) const {
    return !rows_.at(static_cast<size_t>(row)).at(static_cast<size_t>(column)).has_value();
}

void TSqlResultModel::SetHighlight(int column, bool all) {
    highlightColumn_ = column;
    highlightAll_ = all;
    // An empty model sends no change signal.
    if (rowCount() > 0 && columnCount() > 0)
        emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1), {Qt::BackgroundRole});
}

Qt::ItemFlags TSqlResultModel::flags(const QModelIndex& index) const {
    Qt::ItemFlags flags = QAbstractTableModel::flags(index);
    // Bytes show as hexadecimal text, which is not what would be written.
    if (writer_ != nullptr && index.isValid() && !IsBytes(Field(index.column()).kind)) flags |= Qt::ItemIsEditable;
    return flags;
}

bool TSqlResultModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (role != Qt::EditRole || !(flags(index) & Qt::ItemIsEditable)) return false;
    const int row = index.row();
    // While one row is being edited or inserted, every other row refuses new text.
    if (editState_ != TEditState::Browse && row != editRow_) return false;
    const QString text = value.toString();
    // Text that did not change returns true without starting an edit, so merely closing an editor
    // does not put the row into Edit state.
    if (text == data(index, Qt::EditRole).toString()) return true;
    // The first real change to a browsed row starts its edit, which saves the original row.
    if (editState_ == TEditState::Browse) Edit(row);
    auto& cell = rows_[static_cast<size_t>(row)][static_cast<size_t>(index.column())];
    // Empty text is stored as NULL, so a cell cannot be set to an empty string.
    if (text.isEmpty())
        cell.reset();
    else
        cell = FromQt(text);
    emit dataChanged(index, index, {Qt::DisplayRole, Qt::EditRole});
    return true;
}

void TSqlResultModel::SetWriter(std::unique_ptr<TSqlRowWriter> writer) {
    writer_ = std::move(writer);
    const int hidden = writer_ != nullptr ? writer_->Source().hiddenColumns : 0;
    // columnCount depends on the hidden count, so the model is reset only when that count changes.
    if (hidden == hiddenColumns_) return;
    beginResetModel();
    hiddenColumns_ = hidden;
    endResetModel();
}

void TSqlResultModel::SetEditState(TEditState state, int row) {
    editState_ = state;
    // editRow_ is -1 in Browse state, whatever row is passed.
    editRow_ = state == TEditState::Browse ? -1 : row;
    emit EditStateChanged();
}

void TSqlResultModel::RowChanged(int row) {
    if (columnCount() > 0) emit dataChanged(index(row, 0), index(row, columnCount() - 1));
}

void TSqlResultModel::Edit(int row) {
    if (writer_ == nullptr || editState_ != TEditState::Browse || row < 0 || row >= rowCount()) return;
    // The saved original lets Cancel restore the row and is given to the writer's Update together
    // with the edited row.
    original_ = rows_[static_cast<size_t>(row)];
    SetEditState(TEditState::Edit, row);
}

void TSqlResultModel::Insert(int row) {
    if (writer_ == nullptr || editState_ != TEditState::Browse) return;
    // Insert(-1) puts the row first; a row past the end puts it last.
    row = std::clamp(row, 0, rowCount());
    beginInsertRows({}, row, row);
    // The new row starts with every field NULL.
    rows_.insert(rows_.begin() + row, TRow(static_cast<size_t>(statement_.FieldCount())));
    endInsertRows();
    original_.clear();
    SetEditState(TEditState::Insert, row);
}

void TSqlResultModel::Post() {
    if (editState_ == TEditState::Browse) return;
    const auto row = static_cast<size_t>(editRow_);
    const bool inserting = editState_ == TEditState::Insert;
    try {
        // The writer's result replaces the row, so the row shows what was written.
        rows_[row] = inserting ? writer_->Insert(rows_[row]) : writer_->Update(original_, rows_[row]);
    } catch (const std::exception&) {
        // On failure the edit is undone before the exception goes on: an inserted row is removed
        // and an edited row restored, leaving the model in Browse state.
        Cancel();
        throw;
    }
    // A negative recordCount_ is left unchanged by an insert.
    if (inserting && recordCount_ >= 0) ++recordCount_;
    SetEditState(TEditState::Browse, -1);
    RowChanged(static_cast<int>(row));
    // Only an insert changes the number of rows held.
    if (inserting) emit FetchedChanged();
}

void TSqlResultModel::Cancel() {
    if (editState_ == TEditState::Browse) return;
    const int row = editRow_;
    if (editState_ == TEditState::Insert) {
        beginRemoveRows({}, row, row);
        rows_.erase(rows_.begin() + row);
        endRemoveRows();
    } else {
        rows_[static_cast<size_t>(row)] = original_;
        RowChanged(row);
    }
    SetEditState(TEditState::Browse, -1);
}

void TSqlResultModel::Delete(int row) {
    if (writer_ == nullptr || row < 0 || row >= rowCount()) return;
    if (editState_ == TEditState::Insert) {
        // A new row was never written: deleting it is cancelling it.
        const int inserted = editRow_;
        Cancel();
        if (row == inserted) return;
        // For example, with a new row at 2, deleting row 5 first removes the new row, so the row
        // to delete is now row 4.
        if (row > inserted) --row;
    }
    Cancel();
    // The writer deletes before the row leaves the model, so when it throws the row stays and the
    // count is unchanged.
    writer_->Delete(rows_[static_cast<size_t>(row)]);
    beginRemoveRows({}, row, row);
    rows_.erase(rows_.begin() + row);
    endRemoveRows();
    // The guard leaves a count of 0 or a negative count unchanged.
    if (recordCount_ > 0) --recordCount_;
    emit FetchedChanged();
}

}  // namespace tessaport
