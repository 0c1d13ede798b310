/*
 * Builds the two destination pages from their designer forms. The forms are set up on the dialog's
 * WorkPanel, not on the dialog itself. Each constructor names the page and sizes its grid columns,
 * letting the last column stretch to fill the remaining width.
 */
#include "wizard/dest/dest_pages.h"

#include <QHeaderView>
#include <QStyle>

#include "ui_select_dest_db_schema_dlg.h"
#include "ui_set_table_dlg.h"

namespace tessaport {

TSetTableDlg::TSetTableDlg(QWidget* parent) : TWizardDlg(parent), ui_(std::make_unique<Ui::TSetTableDlg>()) {
    ui_->setupUi(&WorkPanel());
    setObjectName(QStringLiteral("TSetTableDlg"));
    ui_->btnNewTable->setIcon(style()->standardIcon(QStyle::SP_FileDialogNewFolder));
    ui_->btnRefreshTables->setIcon(style()->standardIcon(QStyle::SP_BrowserReload));
    // Hidden at first; TDestTableView::ShowUpdateKey shows them only for the update and upsert
    // load types.
    ui_->lblUpdateKey->hide();
    ui_->cbbUpdateKey->hide();
    // Room for a column name in the target column's list box; the format
    // column takes what is left.
    const int widths[] = {50, 120, 140, 130};
    // The bound 4 matches the size of widths, so adding a column means changing both.
    for (int column = 0; column < 4; ++column) ui_->grdFields->setColumnWidth(column, widths[column]);
    ui_->grdFields->horizontalHeader()->setStretchLastSection(true);
}

TSetTableDlg::~TSetTableDlg() = default;

TSelectDestDBSchemaDlg::TSelectDestDBSchemaDlg(QWidget* parent)
    : TWizardDlg(parent), ui_(std::make_unique<Ui::TSelectDestDBSchemaDlg>()) {
    ui_->setupUi(&WorkPanel());
    setObjectName(QStringLiteral("TSelectDestDBSchemaDlg"));
    ui_->grdTableList->setColumnWidth(0, 240);
    ui_->grdTableList->horizontalHeader()->setStretchLastSection(true);
    // Row height follows the font: font height plus 6 pixels of padding.
    ui_->grdTableList->verticalHeader()->setDefaultSectionSize(ui_->grdTableList->fontMetrics().height() + 6);
}

TSelectDestDBSchemaDlg::~TSelectDestDBSchemaDlg() = default;

}  // namespace tessaport
