#include "workspace/sql/sql_editor.h"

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

}  // namespace tessaport
