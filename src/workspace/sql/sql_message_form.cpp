/*
 * A dialog that shows an SQL text in an editor set up with SetupSqlEditor, a message about that
 * text, and a Close button that accepts the dialog.
 */
#include "workspace/sql/sql_message_form.h"

#include <QPalette>

#include "ui_sql_message_form.h"
#include "workspace/qt_text.h"
#include "workspace/sql/sql_editor.h"

namespace tessaport {

TSqlMessageForm::TSqlMessageForm(QWidget* parent) : QDialog(parent), ui_(std::make_unique<Ui::TSqlMessageForm>()) {
    ui_->setupUi(this);
    SetupSqlEditor(*ui_->edtSql);
    connect(ui_->btnClose, &QPushButton::clicked, this, &QDialog::accept);
    // Centred on the parent's top-level window; without a parent Qt chooses the place.
    if (parent != nullptr) move(parent->window()->geometry().center() - rect().center());
}

TSqlMessageForm::~TSqlMessageForm() = default;

void TSqlMessageForm::SetSql(const std::string& sql) {
    ui_->edtSql->setText(ToQt(sql));
}

void TSqlMessageForm::SetMessage(const std::string& text, bool isError) {
    ui_->txtMessage->setText(ToQt(text));
    QPalette palette = ui_->txtMessage->palette();
    palette.setColor(QPalette::WindowText, isError ? Qt::red : Qt::black);
    ui_->txtMessage->setPalette(palette);
}

}  // namespace tessaport
