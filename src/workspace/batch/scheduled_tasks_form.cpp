#include "workspace/batch/scheduled_tasks_form.h"

namespace tessaport {

TScheduledTasksForm::TScheduledTasksForm(QWidget* parent) : QDialog(parent) {
    setObjectName("ScheduledTasksForm");
    setWindowTitle(tr("Scheduled Tasks"));
}

}  // namespace tessaport
