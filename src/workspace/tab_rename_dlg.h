#pragma once

#include <QDialog>

#include <memory>

namespace Ui {
class TTabRenameDlg;
}

namespace tessaport {

// Renames the tab of a child window.
class TTabRenameDlg : public QDialog {
    Q_OBJECT
public:
    explicit TTabRenameDlg(QWidget* parent = nullptr);
    ~TTabRenameDlg() override;

    // Shows the current caption in the label and the edit box; true when
    // "OK" closed the dialog.
    bool Execute(const QString& currentName);
    QString NewName() const;

private:
    std::unique_ptr<Ui::TTabRenameDlg> ui_;
};

}  // namespace tessaport
