/*
 * Shows the statements of a table creation as plain text, with the outcome message beside them
 * coloured by whether it reports an error; Close accepts the dialog.
 */
#include "workspace/create_table/table_sql_message_dlg.h"

#include "ui_table_sql_message_dlg.h"
#include "workspace/qt_text.h"

namespace tessaport {

TTableSqlMessageDlg::TTableSqlMessageDlg(QWidget* parent)
    : QDialog(parent), ui_(std::make_unique<Ui::TTableSqlMessageDlg>()) {
    ui_->setupUi(this);
    connect(ui_->btnClose, &QPushButton::clicked, this, &QDialog::accept);
}

TTableSqlMessageDlg::~TTableSqlMessageDlg() = default;

void TTableSqlMessageDlg::SetSql(const std::string& text) {
    // Carriage return and newline pairs become single newlines, so Sql() later returns the text
    // with newlines only.
    ui_->edtSql->setPlainText(ToQt(text).replace("\r\n", "\n"));
}

void TTableSqlMessageDlg::SetMessage(const std::string& text, bool isError) {
    ui_->txtMessage->setText(ToQt(text));
    ui_->txtMessage->setStyleSheet(isError ? "color: red;" : "color: black;");
}

std::string TTableSqlMessageDlg::Message() const {
    return FromQt(ui_->txtMessage->text());
}

std::string TTableSqlMessageDlg::Sql() const {
    return FromQt(ui_->edtSql->toPlainText());
}

}  // namespace tessaport
