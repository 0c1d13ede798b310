/*
 * Opens the main window's child windows through a chain of managers. The MDI manager owns a
 * TMDIPager and forwards paging to it, the convert manager adds two modal dialogs, and the DB
 * convert manager opens SQL windows bound to the source or the target factory. Every SQL window
 * goes through AddSqlForm, which makes the tab caption unique and asks the pager for the form; the
 * public methods only choose the factory and build the caption.
 */
#include "workspace/form_manager.h"

#include "log/log.h"
#include "workspace/batch/scheduled_tasks_form.h"
#include "workspace/log_viewer_form.h"
#include "workspace/mdi_pager.h"
#include "workspace/qt_text.h"
#include "workspace/sql/sql_form.h"

#include <QMdiSubWindow>

#include <filesystem>

namespace tessaport {

TMDIFormManager::TMDIFormManager(QWidget& mainWindow, QMdiArea& area, QTabBar& tabs)
    : mainWindow_(mainWindow), pager_(std::make_unique<TMDIPager>(area, tabs, mainWindow)) {}

TMDIFormManager::~TMDIFormManager() = default;

void TMDIFormManager::SetActivePage(int index) {
    pager_->SetActivePage(index);
}

int TMDIFormManager::PageCount() const {
    return pager_->PageCount();
}

void TMDIFormManager::CloseAll() {
    pager_->CloseAll();
}

void TConvertFormManager::ShowTaskList() {
    // Modal: exec returns when the dialog closes, and the stack object is destroyed then.
    TScheduledTasksForm form(&MainWindow());
    form.exec();
}

void TConvertFormManager::ShowLog() {
    // The log text is taken once, here; lines logged while the viewer is open do not appear in it.
    TLogViewerForm form(TDebugHelper::GetLog(), &MainWindow());
    form.exec();
}

TDBConvertFormManager::TDBConvertFormManager(QWidget& mainWindow, QMdiArea& area, QTabBar& tabs,
                                             TDBObjectFactory& source, TDBObjectFactory& target)
    : TConvertFormManager(mainWindow, area, tabs), source_(source), target_(target) {}

TSqlForm* TDBConvertFormManager::AddSqlForm(TDBObjectFactory& factory, const std::string& caption) {
    // A second window on the same thing gets a number, so the tabs differ.
    QString unique = ToQt(caption);
    // Tries the caption, then with " 2", " 3" and so on: if "P Query" and "P Query 2" are tabs
    // already, the new one is "P Query 3".
    for (int number = 2; Pager().HasTab(unique); ++number) unique = ToQt(caption) + QStringLiteral(" %1").arg(number);
    QMdiSubWindow* window =
        Pager().AddForm([&factory] { return std::make_unique<TSqlForm>(factory); }, unique);
    // Null when the pager made no window, or when the window's widget is not a TSqlForm.
    return window != nullptr ? qobject_cast<TSqlForm*>(window->widget()) : nullptr;
}

TSqlForm* TDBConvertFormManager::OpenSqlFile(TDBObjectFactory& factory, const std::string& path,
                                             const std::string& prefix) {
    // Only the file name goes into the caption: "/data/load.sql" with prefix "P" gives "P
    // load.sql".
    TSqlForm* form = AddSqlForm(factory, prefix + " " + std::filesystem::path(path).filename().string());
    if (form != nullptr) form->LoadSqlFile(path);
    return form;
}

TSqlForm* TDBConvertFormManager::RunSql(TDBObjectFactory& factory, const std::string& sql, const std::string& prefix) {
    TSqlForm* form = AddSqlForm(factory, prefix + " " + sql);
    if (form != nullptr) {
        // The whole SQL text is the caption; the text is set before execution, so the form runs
        // exactly this text.
        form->SetSqlText(sql);
        form->actRunSqlExecute();
    }
    return form;
}

TSqlForm* TDBConvertFormManager::NewSourceQuery(const std::string& prefix) {
    return AddSqlForm(source_, prefix + " Query");
}

TSqlForm* TDBConvertFormManager::NewTargetQuery(const std::string& prefix) {
    return AddSqlForm(target_, prefix + " Query");
}

TSqlForm* TDBConvertFormManager::OpenSourceSqlFile(const std::string& path, const std::string& prefix) {
    return OpenSqlFile(source_, path, prefix);
}

TSqlForm* TDBConvertFormManager::OpenTargetSqlFile(const std::string& path, const std::string& prefix) {
    return OpenSqlFile(target_, path, prefix);
}

TSqlForm* TDBConvertFormManager::RunSourceSql(const std::string& sql, const std::string& prefix) {
    return RunSql(source_, sql, prefix);
}

TSqlForm* TDBConvertFormManager::RunTargetSql(const std::string& sql, const std::string& prefix) {
    return RunSql(target_, sql, prefix);
}

}  // namespace tessaport
