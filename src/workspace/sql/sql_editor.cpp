#include "workspace/sql/sql_editor.h"

#include <QString>

#include <Qsci/qscilexersql.h>
#include <Qsci/qsciscintilla.h>

namespace tessaport {

void SetupSqlEditor(QsciScintilla& editor) {
    const QFont font(QStringLiteral("Courier New"), 13);
    auto* lexer = new QsciLexerSQL(&editor);
    lexer->setDefaultFont(font);
    for (int style = 0; style <= QsciScintillaBase::STYLE_MAX; ++style) lexer->setFont(font, style);
    editor.setLexer(lexer);
    editor.setUtf8(true);
    editor.setMarginWidth(0, 0);
    editor.setMarginWidth(1, 0);
    editor.setWrapMode(QsciScintilla::WrapNone);
}

QString SqlToRun(const QsciScintilla& editor) {
    // The editor's has-a-selection flag follows selection notices only, and
    // typing over a selection sends none; the selection itself is read.
    int lineFrom = -1, indexFrom = -1, lineTo = -1, indexTo = -1;
    editor.getSelection(&lineFrom, &indexFrom, &lineTo, &indexTo);
    if (lineFrom < 0) return editor.text();
    const int start = editor.positionFromLineIndex(lineFrom, indexFrom);
    const int end = editor.positionFromLineIndex(lineTo, indexTo);
    return end > start ? editor.text(start, end) : editor.text();
}

}  // namespace tessaport
