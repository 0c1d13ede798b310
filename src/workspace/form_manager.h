#pragma once

#include <memory>
#include <string>

class QMdiArea;
class QTabBar;
class QWidget;

namespace tessaport {

class TDBObjectFactory;
class TMDIPager;
class TSqlForm;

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

// Adds the SQL windows of the source and target databases. The prefix of
// a tab caption is "Source <kind>:" or "Target <kind>:". Each returns the new
// window, or null when it could not be made.
class TDBConvertFormManager : public TConvertFormManager {
public:
    TDBConvertFormManager(QWidget& mainWindow, QMdiArea& area, QTabBar& tabs, TDBObjectFactory& source,
                          TDBObjectFactory& target);

    TSqlForm* NewSourceQuery(const std::string& prefix);
    TSqlForm* NewTargetQuery(const std::string& prefix);
    TSqlForm* OpenSourceSqlFile(const std::string& path, const std::string& prefix);
    TSqlForm* OpenTargetSqlFile(const std::string& path, const std::string& prefix);
    TSqlForm* RunSourceSql(const std::string& sql, const std::string& prefix);
    TSqlForm* RunTargetSql(const std::string& sql, const std::string& prefix);

private:
    TSqlForm* AddSqlForm(TDBObjectFactory& factory, const std::string& caption);
    TSqlForm* OpenSqlFile(TDBObjectFactory& factory, const std::string& path, const std::string& prefix);
    TSqlForm* RunSql(TDBObjectFactory& factory, const std::string& sql, const std::string& prefix);

    TDBObjectFactory& source_;
    TDBObjectFactory& target_;
};

}  // namespace tessaport
