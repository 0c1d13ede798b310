#pragma once

#include <memory>

class QMdiArea;
class QTabBar;
class QWidget;

namespace tessaport {

class TMDIPager;

// Opens and closes the main window's child windows.
class TFormManager {
public:
    virtual ~TFormManager() = default;
    virtual void SetActivePage(int index) = 0;
    virtual int PageCount() const = 0;
    virtual void CloseAll() = 0;
};

// Child windows inside the main window, with a tab strip kept by a pager.
class TMDIFormManager : public TFormManager {
public:
    TMDIFormManager(QWidget& mainWindow, QMdiArea& area, QTabBar& tabs);
    ~TMDIFormManager() override;

    void SetActivePage(int index) override;
    int PageCount() const override;
    void CloseAll() override;
    TMDIPager& Pager() { return *pager_; }

protected:
    QWidget& MainWindow() { return mainWindow_; }

private:
    QWidget& mainWindow_;
    std::unique_ptr<TMDIPager> pager_;
};

// Adds the scheduled-task list and the log viewer.
class TConvertFormManager : public TMDIFormManager {
public:
    using TMDIFormManager::TMDIFormManager;
    void ShowTaskList();
    void ShowLog();
};

// Adds the SQL windows of the source and target databases.
class TDBConvertFormManager : public TConvertFormManager {
public:
    using TConvertFormManager::TConvertFormManager;
};

}  // namespace tessaport
