#pragma once

#include <QDialog>

class QPlainTextEdit;

namespace tessaport {

// The whole text of a long cell, read-only, with both scroll bars.
class TTextViewerForm : public QDialog {
    Q_OBJECT
public:
    explicit TTextViewerForm(QWidget* parent = nullptr);
    void SetText(const QString& text);
    QPlainTextEdit& Memo() { return *memo_; }

private:
    QPlainTextEdit* memo_;
};

}  // namespace tessaport
