#pragma once

#include <QObject>

#include <functional>

class QAction;
class QModelIndex;
class QWidget;

namespace tessaport {

class TPanDBGrid;
class TSqlResultModel;
class TTextViewerForm;

// The commands of an SQL window's result grid besides navigating: copying
// the selection (reading the rest of the result when it must, which Stop
// ends), pasting into the row being edited, the grid's font, and the viewer
// of a text or binary value the user clicks.
class TSqlGridCommands : public QObject {
    Q_OBJECT
public:
    struct TActions {
        QAction* copy = nullptr;
        QAction* paste = nullptr;
        QAction* font = nullptr;
        // The window's Stop, offered while copying reads.
        QAction* stop = nullptr;
    };
    // What the commands ask of their window, which owns the result.
    struct TWindow {
        std::function<TSqlResultModel*()> result;
        std::function<bool()> running;
        // The fetched rows may have changed.
        std::function<void()> fetchedChanged;
    };

    TSqlGridCommands(QWidget& window, TPanDBGrid& grid, TActions actions, TWindow hooks);

private:
    void Copy();
    void Paste();
    void ChooseFont();
    void ShowValue(const QModelIndex& index);

    QWidget& window_;
    TPanDBGrid& grid_;
    TActions actions_;
    TWindow hooks_;
    // A child of the window, as the commands are.
    TTextViewerForm* textViewer_;
};

}  // namespace tessaport
