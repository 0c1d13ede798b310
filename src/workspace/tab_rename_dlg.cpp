/*
 * A modal dialog that asks for a new tab caption. Execute fills in the current name and runs the
 * dialog, then NewName reads the edit box.
 */
#include "workspace/tab_rename_dlg.h"

#include "ui_tab_rename_dlg.h"

namespace tessaport {

TTabRenameDlg::TTabRenameDlg(QWidget* parent) : QDialog(parent), ui_(std::make_unique<Ui::TTabRenameDlg>()) {
    ui_->setupUi(this);
    // The dialog is fixed at its designed size.
    setFixedSize(size());
    connect(ui_->btnOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(ui_->btnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

TTabRenameDlg::~TTabRenameDlg() = default;

bool TTabRenameDlg::Execute(const QString& currentName) {
    ui_->lblCurrent->setText(tr("Current Tab name: ") + currentName);
    ui_->edtNewName->setText(currentName);
    // The old name is fully selected, so typing replaces it.
    ui_->edtNewName->selectAll();
    ui_->edtNewName->setFocus();
    return exec() == QDialog::Accepted;
}

QString TTabRenameDlg::NewName() const {
    return ui_->edtNewName->text();
}

}  // namespace tessaport
