#pragma once

#include <QComboBox>
#include <QSignalBlocker>

#include <string>
#include <vector>

#include "workspace/qt_text.h"

namespace tessaport {

// Refills a drop-down list without events and without a selection: a
// non-editable list would otherwise select its first entry by itself.
inline void FillList(QComboBox& list, const std::vector<std::string>& names) {
    const QSignalBlocker blocker(list);
    list.clear();
    for (const std::string& name : names) list.addItem(ToQt(name));
    list.setCurrentIndex(-1);
    if (list.isEditable()) list.setEditText(QString());
}

// Selects an entry by its exact text; false (and no selection) when absent.
inline bool SelectText(QComboBox& list, const std::string& text) {
    const int index = list.findText(ToQt(text), Qt::MatchExactly | Qt::MatchCaseSensitive);
    list.setCurrentIndex(index);
    return index >= 0;
}

}  // namespace tessaport
