/*
 * Keeps a QTabBar and the sub-windows of a QMdiArea in step through a numeric tag, stored on each
 * sub-window as a property and on its tab as tab data. AddForm builds the widget, wraps it in a
 * self-deleting sub-window and adds its tab. An event filter on each sub-window catches its close
 * and lets the inner widget refuse; otherwise it removes the tab and activates a neighbour. Tab
 * changes and the tab popup work the other way, finding the window by its tag, so the pairing
 * survives the index shifts that removing tabs causes.
 */
#include "workspace/mdi_pager.h"

#include <QCloseEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMessageBox>
#include <QTabBar>

#include <exception>

#include "platform/app_config.h"
#include "workspace/qt_text.h"
#include "workspace/tab_rename_dlg.h"

namespace tessaport {

namespace {

// Tags start at 1, so a window without this property reads as 0 in TagOf and matches no tab.
constexpr const char* kTagProperty = "tessaportTag";

}  // namespace

TMDIPager::TMDIPager(QMdiArea& area, QTabBar& tabs, QWidget& mainWindow)
    : area_(area),
      tabs_(tabs),
      mainWindow_(mainWindow),
      popup_(std::make_unique<QMenu>()),
      renameDlg_(std::make_unique<TTabRenameDlg>(&mainWindow)) {
    popup_->setObjectName("pmTabs");
    QAction* close = popup_->addAction(tr("Close"));
    close->setObjectName("mniTabClose");
    QAction* rename = popup_->addAction(tr("Rename"));
    rename->setObjectName("mniTabRename");
    connect(close, &QAction::triggered, this, &TMDIPager::ClosePopupTab);
    connect(rename, &QAction::triggered, this, &TMDIPager::RenamePopupTab);
    tabs_.setContextMenuPolicy(Qt::CustomContextMenu);
    connect(&tabs_, &QTabBar::currentChanged, this, &TMDIPager::TabChanged);
    connect(&tabs_, &QTabBar::customContextMenuRequested, this, &TMDIPager::TabContextMenu);
    tabs_.setVisible(false);
}

// Detaches from every sub-window still open, so their later close events no longer reach
// ChildClosing.
TMDIPager::~TMDIPager() {
    for (QMdiSubWindow* window : area_.subWindowList()) window->removeEventFilter(this);
}

qulonglong TMDIPager::TagOf(const QMdiSubWindow& window) {
    return window.property(kTagProperty).toULongLong();
}

// The factory runs inside the try, so a throw shows the error box and returns null before any tag,
// window or tab is made.
QMdiSubWindow* TMDIPager::AddForm(std::function<std::unique_ptr<QWidget>()> create, const QString& caption) {
    try {
        std::unique_ptr<QWidget> widget = create();
        const qulonglong tag = nextTag_++;
        QMdiSubWindow* window = area_.addSubWindow(widget.release());
        window->setAttribute(Qt::WA_DeleteOnClose);
        window->setProperty(kTagProperty, tag);
        window->setWindowTitle(caption);
        window->installEventFilter(this);
        // Blocked so that addTab and setCurrentIndex do not reach TabChanged while the new tab has
        // no tag yet; the window is activated directly below instead.
        const QSignalBlocker block(tabs_);
        const int index = tabs_.addTab(caption);
        tabs_.setTabData(index, tag);
        tabs_.setCurrentIndex(index);
        tabs_.setVisible(true);
        window->showMaximized();
        area_.setActiveSubWindow(window);
        return window;
    } catch (const std::exception&) {
        QMessageBox::critical(&mainWindow_, tr("System Error"),
                              tr("Form create error, please send mail to ") + ToQt(TAppConfig::SupportEmail()) + "!");
        return nullptr;
    }
}

// TabChanged is called directly because setCurrentIndex signals nothing when the index is already
// current.
void TMDIPager::SetActivePage(int index) {
    if (index < 0 || index >= tabs_.count()) return;
    tabs_.setCurrentIndex(index);
    TabChanged(index);
}

int TMDIPager::PageCount() const {
    return tabs_.count();
}

bool TMDIPager::HasTab(const QString& caption) const {
    for (int index = 0; index < tabs_.count(); ++index)
        if (tabs_.tabText(index) == caption) return true;
    return false;
}

void TMDIPager::CloseAll() {
    // A window that refuses to close (the user kept its unsaved SQL) stops
    // the rest from closing as well.
    for (int index = tabs_.count() - 1; index >= 0; --index) {
        // A successful close removes the tab through the event filter; walking backwards means
        // that removal shifts only tabs already visited.
        if (QMdiSubWindow* window = WindowOfTab(index); window != nullptr && !window->close()) return;
    }
}

QMdiSubWindow* TMDIPager::WindowOfTab(int index) const {
    if (index < 0 || index >= tabs_.count()) return nullptr;
    const qulonglong tag = tabs_.tabData(index).toULongLong();
    for (QMdiSubWindow* window : area_.subWindowList())
        if (TagOf(*window) == tag) return window;
    return nullptr;
}

int TMDIPager::TabOfWindow(const QMdiSubWindow& window) const {
    const qulonglong tag = TagOf(window);
    for (int index = 0; index < tabs_.count(); ++index)
        if (tabs_.tabData(index).toULongLong() == tag) return index;
    return -1;
}

void TMDIPager::TabChanged(int index) {
    if (QMdiSubWindow* window = WindowOfTab(index)) {
        area_.setActiveSubWindow(window);
        window->showMaximized();
        window->raise();
    }
}

// The index is kept in popupIndex_ because the popup's actions run later, after the menu closes; a
// click beside the tabs opens nothing.
void TMDIPager::TabContextMenu(const QPoint& position) {
    const int index = tabs_.tabAt(position);
    if (index < 0) return;
    tabs_.setCurrentIndex(index);
    popupIndex_ = index;
    TabChanged(index);
    popup_->popup(tabs_.mapToGlobal(position));
}

void TMDIPager::ClosePopupTab() {
    if (QMdiSubWindow* window = WindowOfTab(popupIndex_)) window->close();
}

// Tab text and window title change together; a cancelled dialog or a blank name leaves both as
// they were.
void TMDIPager::RenamePopupTab() {
    if (popupIndex_ < 0 || popupIndex_ >= tabs_.count()) return;
    if (!renameDlg_->Execute(tabs_.tabText(popupIndex_))) return;
    const QString name = renameDlg_->NewName();
    if (name.trimmed().isEmpty()) return;
    tabs_.setTabText(popupIndex_, name);
    if (QMdiSubWindow* window = WindowOfTab(popupIndex_)) window->setWindowTitle(name);
}

bool TMDIPager::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Close) {
        if (auto* window = qobject_cast<QMdiSubWindow*>(watched)) {
            // The child may refuse (it waited for its statement to stop and
            // the user gave up): then the window and its tab stay.
            if (QWidget* child = window->widget(); child != nullptr && !child->close()) {
                event->ignore();
                return true;
            }
            // Runs before the event reaches the sub-window, which then closes and, having
            // WA_DeleteOnClose, deletes itself.
            ChildClosing(*window);
        }
    }
    return QObject::eventFilter(watched, event);
}

void TMDIPager::ChildClosing(QMdiSubWindow& window) {
    const int removed = TabOfWindow(window);
    if (removed < 0) return;
    window.removeEventFilter(this);
    {
        const QSignalBlocker block(tabs_);
        tabs_.removeTab(removed);
    }
    if (tabs_.count() == 0) {
        tabs_.setVisible(false);
        return;
    }
    // Closing the first tab goes to the last one; any other goes to the one
    // before it.
    const int next = removed == 0 ? tabs_.count() - 1 : removed - 1;
    // E.g. with four tabs, closing tab 0 leaves three and activates index 2, the last; closing tab
    // 2 activates tab 1.
    SetActivePage(next);
}

}  // namespace tessaport
