#pragma once

#include <QDialog>

namespace tessaport {

// "Scheduled Tasks": the program's crontab lines with their schedules in
// words, with Remove and Run Now.
class TScheduledTasksForm : public QDialog {
    Q_OBJECT
public:
    explicit TScheduledTasksForm(QWidget* parent = nullptr);
};

}  // namespace tessaport
