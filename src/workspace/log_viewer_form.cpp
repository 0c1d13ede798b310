/*
 * Shows a text in a modal dialog's memo, scrolled to the end so the last lines are in view; the
 * text is set only at construction.
 */
#include "workspace/log_viewer_form.h"

#include <QScrollBar>

#include "ui_log_viewer_form.h"
#include "workspace/qt_text.h"

namespace tessaport {

TLogViewerForm::TLogViewerForm(const std::string& text, QWidget* parent)
    : QDialog(parent), ui_(std::make_unique<Ui::TLogViewerForm>()) {
    ui_->setupUi(this);
    ui_->memLog->setPlainText(ToQt(text));
    ui_->memLog->verticalScrollBar()->setValue(ui_->memLog->verticalScrollBar()->maximum());
}

TLogViewerForm::~TLogViewerForm() = default;

}  // namespace tessaport
