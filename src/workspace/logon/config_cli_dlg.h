#pragma once

#include <QDialog>

#include <memory>

namespace Ui {
class TConfigCliDlg;
}

namespace tessaport {

// "Configure DB2 CLI Driver": the folder the DB2 CLI library is loaded from,
// kept as "CLIDriverFolder" in the settings store.
class TConfigCliDlg : public QDialog {
    Q_OBJECT
public:
    explicit TConfigCliDlg(QWidget* parent = nullptr);
    ~TConfigCliDlg() override;

    // Shows the stored folder modally; true when "OK" stored a folder.
    bool Execute();
    // "OK": an empty folder, or one whose CLI library does not load, is
    // refused with a message naming the library tried; else the folder is
    // stored and the dialog closes.
    void OkClicked();

private:
    std::unique_ptr<Ui::TConfigCliDlg> ui_;
};

}  // namespace tessaport
