/*
 * Edits the stored folder of the DB2 CLI library. Execute loads the stored value into the field
 * and runs the dialog modally, and OK checks the trimmed folder by loading the library from it
 * before storing it.
 */
#include "workspace/logon/config_cli_dlg.h"

#include <QFileDialog>
#include <QMessageBox>

#include "db/access/cli_provider.h"
#include "db/db_logon.h"
#include "platform/strings.h"
#include "ui_config_cli_dlg.h"
#include "workspace/qt_text.h"

namespace tessaport {

TConfigCliDlg::TConfigCliDlg(QWidget* parent) : QDialog(parent), ui_(std::make_unique<Ui::TConfigCliDlg>()) {
    ui_->setupUi(this);
    ui_->lnkDownload->setOpenExternalLinks(true);
    connect(ui_->btnOk, &QPushButton::clicked, this, &TConfigCliDlg::OkClicked);
    connect(ui_->btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(ui_->btnBrowse, &QToolButton::clicked, this, [this] {
        const QString folder = QFileDialog::getExistingDirectory(this, windowTitle(), ui_->edtCliFolder->text());
        // A cancelled folder choice returns an empty string, which leaves the field as it was.
        if (!folder.isEmpty()) ui_->edtCliFolder->setText(folder);
    });
}

TConfigCliDlg::~TConfigCliDlg() = default;

bool TConfigCliDlg::Execute() {
    ui_->edtCliFolder->setText(ToQt(ReadCliDriverFolder()));
    return exec() == QDialog::Accepted;
}

void TConfigCliDlg::OkClicked() {
    // Trimmed, so a field holding only spaces counts as empty.
    const std::string folder = Trim(FromQt(ui_->edtCliFolder->text()));
    if (folder.empty()) {
        QMessageBox::information(this, QStringLiteral("Tessaport"), tr("Please enter DB2 CLI driver folder."));
        ui_->edtCliFolder->setFocus();
        return;
    }
    // A folder the library cannot be loaded from would only fail later, at
    // the first logon, or quietly give way to another library; say now what
    // was tried.
    try {
        LoadCliLibraryInFolder(folder);
    } catch (const std::exception& error) {
        QMessageBox::warning(this, QStringLiteral("Tessaport"), ToQt(error.what()));
        ui_->edtCliFolder->setFocus();
        return;
    }
    // Stored only after the library loaded, so a refused folder never replaces the stored one.
    StoreCliDriverFolder(folder);
    accept();
}

}  // namespace tessaport
