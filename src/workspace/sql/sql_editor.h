#pragma once

class QString;
class QsciScintilla;

namespace tessaport {

// SQL highlighting and the editor's font for the windows that show SQL.
void SetupSqlEditor(QsciScintilla& editor);

// The SQL to run: the selected text when some is selected, else the whole
// text.
QString SqlToRun(const QsciScintilla& editor);

}  // namespace tessaport
