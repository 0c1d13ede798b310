#pragma once

#include <QAbstractTableModel>
#include <QString>

#include <functional>
#include <vector>

namespace tessaport {

class TDBRows;

// A read-only table over a forward cursor that reads further rows only when
// the view asks for them, a block at a time.
class TFetchingRowsModel : public QAbstractTableModel {
    Q_OBJECT
public:
    TFetchingRowsModel(TDBRows& rows, int blockRows, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    bool canFetchMore(const QModelIndex& parent = QModelIndex()) const override;
    void fetchMore(const QModelIndex& parent = QModelIndex()) override;

    // Reads the rest of the result.
    void FetchAll();
    // The same off the window's thread: ReadRest reads every row left into
    // a store of its own on the thread that holds the connection's lease,
    // until stopped() says so; ShowRead, on the window's thread afterwards,
    // shows them.
    void ReadRest(const std::function<bool()>& stopped);
    void ShowRead();

private:
    std::vector<QString> ReadRow();

    TDBRows& rows_;
    int blockRows_;
    std::vector<QString> headers_;
    // Null values are kept as null strings, shown empty.
    std::vector<std::vector<QString>> values_;
    std::vector<std::vector<QString>> read_;
};

}  // namespace tessaport
