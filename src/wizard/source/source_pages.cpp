/*
 * Builds the three source pages of the wizard. Each constructor lays its generated form into the
 * frame's work panel, so the step list and buttons of the frame stay in place, and then sets the
 * object name. The query page also sets up its SQL editor and swaps the editor's popup menu for a
 * short edit menu. The schema page sizes its table list and hides Back.
 */
#include "wizard/source/source_pages.h"

#include <QAction>
#include <QHeaderView>
#include <Qsci/qsciscintilla.h>

#include "ui_open_query_dlg.h"
#include "ui_open_table_dlg.h"
#include "ui_select_source_db_schema_dlg.h"
#include "workspace/sql/sql_editor.h"

namespace tessaport {

namespace {

// The editor's own popup menu offers more than editing a query needs.
void AddEditMenu(QsciScintilla& editor) {
    // Each item pairs a caption and a standard shortcut with the editor slot it runs. A null slot
    // marks an item that is handled by a lambda instead.
    struct TItem {
        const char* caption;
        QKeySequence::StandardKey key;
        void (QsciScintilla::*run)();
    };
    static const TItem kItems[] = {
        {"Cut", QKeySequence::Cut, &QsciScintilla::cut},
        {"Copy", QKeySequence::Copy, &QsciScintilla::copy},
        {"Paste", QKeySequence::Paste, &QsciScintilla::paste},
        {"Select All", QKeySequence::SelectAll, nullptr},
    };
    // ActionsContextMenu makes the popup show exactly the actions added below, in place of the
    // editor's own menu.
    editor.setContextMenuPolicy(Qt::ActionsContextMenu);
    for (const TItem& item : kItems) {
        auto* action = new QAction(QString::fromLatin1(item.caption), &editor);
        action->setShortcut(item.key);
        // WidgetShortcut keeps these shortcuts active only while the editor has focus, so they
        // cannot clash with shortcuts elsewhere on the page.
        action->setShortcutContext(Qt::WidgetShortcut);
        if (item.run != nullptr)
            QObject::connect(action, &QAction::triggered, &editor, item.run);
        else
            QObject::connect(action, &QAction::triggered, &editor, [&editor] { editor.selectAll(true); });
        editor.addAction(action);
    }
}

}  // namespace

TOpenTableDlg::TOpenTableDlg(QWidget* parent) : TWizardDlg(parent), ui_(std::make_unique<Ui::TOpenTableDlg>()) {
    ui_->setupUi(&WorkPanel());
    setObjectName(QStringLiteral("TOpenTableDlg"));
}

TOpenTableDlg::~TOpenTableDlg() = default;

TOpenQueryDlg::TOpenQueryDlg(QWidget* parent) : TWizardDlg(parent), ui_(std::make_unique<Ui::TOpenQueryDlg>()) {
    ui_->setupUi(&WorkPanel());
    setObjectName(QStringLiteral("TOpenQueryDlg"));
    SetupSqlEditor(*ui_->edtSql);
    AddEditMenu(*ui_->edtSql);
}

TOpenQueryDlg::~TOpenQueryDlg() = default;

TSelectSourceDBSchemaDlg::TSelectSourceDBSchemaDlg(QWidget* parent)
    : TWizardDlg(parent), ui_(std::make_unique<Ui::TSelectSourceDBSchemaDlg>()) {
    ui_->setupUi(&WorkPanel());
    setObjectName(QStringLiteral("TSelectSourceDBSchemaDlg"));
    // Column 0 holds the tick and is kept narrow, and column 1 holds the name. Row height is the
    // font height plus 6 pixels, and the last column stretches to fill the rest.
    ui_->grdTableList->setColumnWidth(0, 60);
    ui_->grdTableList->setColumnWidth(1, 240);
    ui_->grdTableList->verticalHeader()->setDefaultSectionSize(ui_->grdTableList->fontMetrics().height() + 6);
    ui_->grdTableList->horizontalHeader()->setStretchLastSection(true);
    HideBack();
}

TSelectSourceDBSchemaDlg::~TSelectSourceDBSchemaDlg() = default;

}  // namespace tessaport
