#pragma once

class QsciScintilla;

namespace tessaport {

// SQL highlighting and the editor's font for the windows that show SQL.
void SetupSqlEditor(QsciScintilla& editor);

}  // namespace tessaport
