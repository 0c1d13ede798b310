#pragma once

#include <QAbstractTableModel>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tessaport {

class TDBConnection;
class TDBStatement;
class TSqlRowWriter;
struct TDBFieldDef;

// The rows of an open result, read from its cursor only as the grid needs
// them: the view asks for more as it scrolls, so a result of a million rows
// shows its first rows at once and holds only what was scrolled to. Each
// block is read under the connection's lease; while another thread holds
// it, no more rows are read.
class TSqlResultModel : public QAbstractTableModel {
    Q_OBJECT
public:
    static constexpr int kFetchBlock = 256;

    // The statement stays owned by the caller and open while the model lives.
    // recordCount: the result's rows, or -1 when not known.
    TSqlResultModel(TDBStatement& statement, int64_t recordCount, QObject* parent = nullptr);
    ~TSqlResultModel() override;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    bool canFetchMore(const QModelIndex& parent = {}) const override;
    void fetchMore(const QModelIndex& parent = {}) override;
    // Reading the rest of a large result off the window's thread: ReadRest
    // reads every row left into a store of its own, on the thread that
    // holds the connection's lease, until stopped() says so; ShowRead, on the
    // window's thread afterwards, shows what was read.
    void ReadRest(const std::function<bool()>& stopped);
    void ShowRead();
    TDBConnection& Connection() const;

    Qt::ItemFlags flags(const QModelIndex& index) const override;
    // An edited cell holds its text until the row is posted; an empty text
    // is NULL. A text equal to the shown one changes nothing.
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;

    // Editing, with the writer of the result's table (owned); its added key
    // columns end every row and are not shown.
    enum class TEditState { Browse, Edit, Insert };
    void SetWriter(std::unique_ptr<TSqlRowWriter> writer);
    bool Editable() const { return writer_ != nullptr; }
    TEditState EditState() const { return editState_; }
    int EditRow() const { return editRow_; }
    // The row's values are kept so that Cancel or a refused Post restores
    // them.
    void Edit(int row);
    // A new empty row at that position, written by Post.
    void Insert(int row);
    // Writes the row being edited or inserted and shows it as the table now
    // holds it. When the database refuses, the row shows what it held before
    // (an inserted row goes) and the database's error is thrown.
    void Post();
    void Cancel();
    // Deletes the row from the table, then from the grid; throws, keeping
    // the row, when the database refuses.
    void Delete(int row);

    int64_t Fetched() const { return static_cast<int64_t>(rows_.size()); }
    int64_t RecordCount() const { return recordCount_; }
    bool AllFetched() const;
    const TDBFieldDef& Field(int column) const;
    // The value as text; empty for NULL.
    const std::string& Text(int row, int column) const;
    bool IsNull(int row, int column) const;

    // Two upper-case hexadecimal digits per byte, no separators.
    static std::string Hex(std::string_view bytes);

    // Columns drawn in the selection colour: one column, or all of them.
    void SetHighlight(int column, bool all);

signals:
    void FetchedChanged();
    void EditStateChanged();

private:
    using TRow = std::vector<std::optional<std::string>>;

    void SetEditState(TEditState state, int row);
    void RowChanged(int row);

    TRow ReadRow();

    TDBStatement& statement_;
    int64_t recordCount_;
    std::vector<TRow> rows_;
    std::vector<TRow> read_;
    int highlightColumn_ = -1;
    bool highlightAll_ = false;
    std::unique_ptr<TSqlRowWriter> writer_;
    int hiddenColumns_ = 0;
    TEditState editState_ = TEditState::Browse;
    int editRow_ = -1;
    TRow original_;
};

}  // namespace tessaport
