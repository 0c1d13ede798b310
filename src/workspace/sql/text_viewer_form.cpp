/*
 * A read-only dialog that shows one text whole, without wrapping and with both scroll bars always
 * shown. SetText replaces all of its content, and Memo hands the editor to callers that need more.
 */
#include "workspace/sql/text_viewer_form.h"

#include <QPlainTextEdit>
#include <QVBoxLayout>

namespace tessaport {

TTextViewerForm::TTextViewerForm(QWidget* parent) : QDialog(parent), memo_(new QPlainTextEdit(this)) {
    setObjectName("TextViewerForm");
    setWindowTitle(tr("Text"));
    memo_->setObjectName("memText");
    memo_->setReadOnly(true);
    memo_->setLineWrapMode(QPlainTextEdit::NoWrap);
    memo_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    memo_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(memo_);
    resize(480, 320);
}

void TTextViewerForm::SetText(const QString& text) {
    memo_->setPlainText(text);
}

}  // namespace tessaport
