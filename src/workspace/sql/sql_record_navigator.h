#pragma once

#include <QObject>

#include <functional>
#include <string>

class QAction;
class QToolBar;
class QWidget;

namespace tessaport {

class TDBConnection;
class TPanDBGrid;
class TSqlResultModel;

// The record navigator over an SQL window's result: moving between rows,
// and editing, inserting, deleting and posting a row of a result that can
// be written back. Its edit commands follow the result and its edit state;
// for a result that cannot be edited their hints say why.
class TSqlRecordNavigator : public QObject {
    Q_OBJECT
public:
    // What the navigator asks of its window, which owns the result.
    struct TWindow {
        std::function<TSqlResultModel*()> result;
        // Why the result cannot be edited, shown as the commands' hints.
        std::function<std::string()> refusal;
        std::function<bool()> running;
        std::function<TDBConnection&()> connection;
        // Reads the result again (the navigator's Refresh).
        std::function<void()> refresh;
        // The fetched rows may have changed.
        std::function<void()> fetchedChanged;
    };

    TSqlRecordNavigator(QWidget& window, QToolBar& bar, TPanDBGrid& grid, TWindow hooks);

    void Update();
    void MoveTo(int row);
    // Writes the row being edited or inserted; false (with the database's
    // message shown) when it was refused.
    bool PostEdits();

private:
    void Build(QToolBar& bar);
    // Whether the connection is free for a write now; says why not.
    bool CanWrite();
    void EditRecord();
    void InsertRecord();
    void DeleteRecord();
    void CancelEdits();

    QWidget& window_;
    TPanDBGrid& grid_;
    TWindow hooks_;
    QAction* nbInsert_ = nullptr;
    QAction* nbDelete_ = nullptr;
    QAction* nbEdit_ = nullptr;
    QAction* nbPost_ = nullptr;
    QAction* nbCancel_ = nullptr;
};

}  // namespace tessaport
