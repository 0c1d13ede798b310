#pragma once

#include <QObject>

#include <functional>
#include <memory>

class QMdiArea;
class QMdiSubWindow;
class QMenu;
class QTabBar;
class QWidget;

namespace tessaport {

class TTabRenameDlg;

// Keeps the tab strip and the child windows in step. A child window and its
// tab carry the same tag; every lookup between them compares tags.
class TMDIPager : public QObject {
    Q_OBJECT
public:
    TMDIPager(QMdiArea& area, QTabBar& tabs, QWidget& mainWindow);
    ~TMDIPager() override;

    // Adds a child window showing the widget under a new tab with the
    // caption; the window is maximized. Returns the sub-window, or null when
    // it could not be made ("System Error" box shown).
    QMdiSubWindow* AddForm(std::function<std::unique_ptr<QWidget>()> create, const QString& caption);
    void SetActivePage(int index);
    int PageCount() const;
    // Whether a tab reads exactly this.
    bool HasTab(const QString& caption) const;
    // Closes every child window, from the last to the first.
    void CloseAll();

    QMenu& PopupMenu() { return *popup_; }
    TTabRenameDlg& RenameDialog() { return *renameDlg_; }
    // The tab last right-clicked, the one the popup's commands act on.
    void SetPopupIndex(int index) { popupIndex_ = index; }
    void ClosePopupTab();
    void RenamePopupTab();

    // The tag a tab and its child window share.
    static qulonglong TagOf(const QMdiSubWindow& window);

private:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void TabChanged(int index);
    void TabContextMenu(const QPoint& position);
    void ChildClosing(QMdiSubWindow& window);
    QMdiSubWindow* WindowOfTab(int index) const;
    int TabOfWindow(const QMdiSubWindow& window) const;

    QMdiArea& area_;
    QTabBar& tabs_;
    QWidget& mainWindow_;
    std::unique_ptr<QMenu> popup_;
    std::unique_ptr<TTabRenameDlg> renameDlg_;
    int popupIndex_ = -1;
    qulonglong nextTag_ = 1;
};

}  // namespace tessaport
