#include "workspace/db_info_dlg.h"

#include <QClipboard>
#include <QGuiApplication>

#include "app/application.h"
#include "ui_db_info_dlg.h"
#include "workspace/qt_text.h"

namespace tessaport {

TDBInfoDlg::TDBInfoDlg(const TDBConvertApp& app, QWidget* parent)
    : QDialog(parent), ui_(std::make_unique<Ui::TDBInfoDlg>()) {
    ui_->setupUi(this);
    setFixedSize(size());
    QString text;
    for (const auto& [heading, info] : {std::pair{"[Source DB]", app.GetSourceDBInfo()},
                                        std::pair{"[Target DB]", app.GetTargetDBInfo()}}) {
        if (info.empty()) continue;
        text += QString(heading) + "\n" + ToQt(info).replace("\r\n", "\n") + "\n\n";
    }
    ui_->memInfo->setPlainText(text);
    connect(ui_->btnCopy, &QPushButton::clicked, this, [this] { QGuiApplication::clipboard()->setText(Text()); });
    connect(ui_->btnClose, &QPushButton::clicked, this, &QDialog::accept);
}

TDBInfoDlg::~TDBInfoDlg() = default;

QString TDBInfoDlg::Text() const {
    return ui_->memInfo->toPlainText();
}

}  // namespace tessaport
