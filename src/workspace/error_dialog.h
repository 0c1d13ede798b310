#pragma once

#include <QDialog>

#include <memory>
#include <string>

namespace Ui {
class TErrorDialog;
}

namespace tessaport {

// The error-report dialog: the message, and under "Details" the in-memory
// debug log that led up to it.
class TErrorDialog : public QDialog {
    Q_OBJECT
public:
    TErrorDialog(const std::string& message, const std::string& details, QWidget* parent = nullptr);
    ~TErrorDialog() override;

private:
    void ToggleDetails();

    std::unique_ptr<Ui::TErrorDialog> ui_;
};

// Makes ShowErrorMessage open the error dialog (from any thread: a message
// raised off the window's thread is shown on it).
void InstallErrorDialog();

}  // namespace tessaport
