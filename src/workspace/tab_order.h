#pragma once

class QBoxLayout;

namespace tessaport {

// Puts the widgets of a row (each with the controls inside it) at the end of
// their window's Tab order, in the row's order, where they stay in the row.
// A frame that receives its content after its own buttons were made would
// otherwise be walked buttons first.
void PutRowLastInTabOrder(QBoxLayout& row);

}  // namespace tessaport
