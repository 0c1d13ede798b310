#include "workspace/tab_order.h"

#include <QBoxLayout>
#include <QWidget>

namespace tessaport {

void PutRowLastInTabOrder(QBoxLayout& row) {
    // A widget that gets a parent goes to the end of the window's focus
    // chain (Qt's setTabOrder cannot move one past the window's last
    // widget); passing it through a parent of the moment re-enters it there.
    for (int i = 0; i < row.count(); ++i) {
        QWidget* widget = row.itemAt(i)->widget();
        if (widget == nullptr || widget->parentWidget() == nullptr) continue;
        QWidget* parent = widget->parentWidget();
        const bool hidden = widget->isHidden();
        {
            QWidget passing;
            widget->setParent(&passing);
            widget->setParent(parent);
        }
        row.insertWidget(i, widget);
        widget->setVisible(!hidden);
    }
}

}  // namespace tessaport
