#include "workspace/form_manager.h"

#include "log/log.h"
#include "workspace/batch/scheduled_tasks_form.h"
#include "workspace/log_viewer_form.h"
#include "workspace/mdi_pager.h"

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
    TScheduledTasksForm form(&MainWindow());
    form.exec();
}

void TConvertFormManager::ShowLog() {
    TLogViewerForm form(TDebugHelper::GetLog(), &MainWindow());
    form.exec();
}

}  // namespace tessaport
