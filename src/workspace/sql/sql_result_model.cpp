#include "workspace/sql/sql_result_model.h"

#include <QColor>

#include <set>

#include "db/access/db_access.h"
#include "workspace/qt_text.h"

namespace tessaport {

namespace {
const std::string kEmpty;

std::set<const TDBConnection*>& BusyConnections() {
    static std::set<const TDBConnection*> busy;
    return busy;
}

bool IsBytes(TFieldType kind) {
    return kind == TFieldType::ftBytes || IsBinaryBlob(kind);
}
}  // namespace

void SetConnectionBusy(const TDBConnection& connection, bool busy) {
    if (busy)
        BusyConnections().insert(&connection);
    else
        BusyConnections().erase(&connection);
}

bool ConnectionBusy(const TDBConnection& connection) {
    return BusyConnections().count(&connection) != 0;
}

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
    return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

int TSqlResultModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : statement_.FieldCount();
}

QVariant TSqlResultModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid()) return {};
    if (role == Qt::DisplayRole || role == Qt::EditRole) {
        const auto& cell = rows_[static_cast<size_t>(index.row())][static_cast<size_t>(index.column())];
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
    if (orientation == Qt::Vertical) return QString::number(section + 1);
    return ToQt(statement_.FieldDef(section).name);
}

bool TSqlResultModel::AllFetched() const {
    return !statement_.Active() || statement_.Eof();
}

bool TSqlResultModel::canFetchMore(const QModelIndex& parent) const {
    return !parent.isValid() && !AllFetched() && !ConnectionBusy(statement_.Connection());
}

void TSqlResultModel::fetchMore(const QModelIndex& parent) {
    if (!canFetchMore(parent)) return;
    const int columns = statement_.FieldCount();
    std::vector<TRow> block;
    block.reserve(kFetchBlock);
    while (block.size() < kFetchBlock && !statement_.Eof()) {
        TRow row(static_cast<size_t>(columns));
        for (int c = 0; c < columns; ++c) {
            if (!statement_.IsNull(c)) row[static_cast<size_t>(c)].emplace(statement_.Text(c));
        }
        block.push_back(std::move(row));
        statement_.Next();
    }
    if (block.empty()) return;
    const int first = static_cast<int>(rows_.size());
    beginInsertRows({}, first, first + static_cast<int>(block.size()) - 1);
    for (TRow& row : block) rows_.push_back(std::move(row));
    endInsertRows();
    emit FetchedChanged();
}

const TDBFieldDef& TSqlResultModel::Field(int column) const {
    return statement_.FieldDef(column);
}

const std::string& TSqlResultModel::Text(int row, int column) const {
    const auto& cell = rows_.at(static_cast<size_t>(row)).at(static_cast<size_t>(column));
    return cell ? *cell : kEmpty;
}

bool TSqlResultModel::IsNull(int row, int column) const {
    return !rows_.at(static_cast<size_t>(row)).at(static_cast<size_t>(column)).has_value();
}

void TSqlResultModel::SetHighlight(int column, bool all) {
    highlightColumn_ = column;
    highlightAll_ = all;
    if (rowCount() > 0 && columnCount() > 0)
        emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1), {Qt::BackgroundRole});
}

}  // namespace tessaport
