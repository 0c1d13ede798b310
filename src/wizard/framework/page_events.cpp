/*
 * Shows the failures of user changes in a warning box over the control's window, or over the
 * active window when there is no control, and then gives the focus back to the control.
 */
#include "wizard/framework/page_events.h"

#include <QApplication>
#include <QMessageBox>
#include <QWidget>

#include "wizard/framework/data_convert_view.h"
#include "workspace/qt_text.h"

namespace tessaport {

void ShowFailure(QWidget* focus, const std::string& message) {
    QWidget* parent = focus != nullptr ? focus->window() : QApplication::activeWindow();
    QMessageBox::warning(parent, QStringLiteral("Tessaport"), ToQt(message));
    if (focus != nullptr) focus->setFocus();
}

void ReportChange(TDataConvertView& view, QObject* sender) {
    // The sender serves as focus only if it is a widget; otherwise the box has no control to
    // focus.
    RunShowingFailure(qobject_cast<QWidget*>(sender), [&] { view.DoChange(sender); });
}

}  // namespace tessaport
