/*
 * Lists the source and target database information, read from the application each time the dialog
 * is shown, in a fixed-size dialog centred on the primary screen; Copy puts exactly the listed
 * text on the clipboard.
 */
#include "workspace/db_info_dlg.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QScreen>

#include "app/application.h"
#include "ui_db_info_dlg.h"
#include "workspace/qt_text.h"

namespace tessaport {

TDBInfoDlg::TDBInfoDlg(const TDBConvertApp& app, QWidget* parent)
    : QDialog(parent), app_(app), ui_(std::make_unique<Ui::TDBInfoDlg>()) {
    ui_->setupUi(this);
    // Fixes the size the form was built with, so the dialog cannot be resized.
    setFixedSize(size());
    if (const QScreen* screen = QGuiApplication::primaryScreen(); screen != nullptr)
        move(screen->availableGeometry().center() - rect().center());
    connect(ui_->btnCopy, &QPushButton::clicked, this, [this] { QGuiApplication::clipboard()->setText(Text()); });
    connect(ui_->btnClose, &QPushButton::clicked, this, &QDialog::accept);
}

TDBInfoDlg::~TDBInfoDlg() = default;

void TDBInfoDlg::showEvent(QShowEvent* event) {
    FillInfo();
    QDialog::showEvent(event);
}

// Read when shown, so a logon made after the dialog was built is listed.
void TDBInfoDlg::FillInfo() {
    QString text;
    for (const auto& [heading, info] : {std::pair{"[Source DB]", app_.GetSourceDBInfo()},
                                        std::pair{"[Target DB]", app_.GetTargetDBInfo()}}) {
        // A side whose information is empty gets no heading; with both empty the box is cleared.
        if (info.empty()) continue;
        text += QString(heading) + "\n" + ToQt(info).replace("\r\n", "\n") + "\n\n";
    }
    ui_->memInfo->setPlainText(text);
}

QString TDBInfoDlg::Text() const {
    return ui_->memInfo->toPlainText();
}

}  // namespace tessaport
