/*
 * Builds the Tables To Tables page: it lays out the table map's form inside the wizard panel and
 * sets up the grid's columns.
 */
#include "wizard/map/item_map_dlg.h"

#include <QHeaderView>

#include "ui_item_map_dlg.h"

namespace tessaport {

TItemMapDlg::TItemMapDlg(QWidget* parent) : TWizardDlg(parent), ui_(std::make_unique<Ui::TItemMapDlgForm>()) {
    ui_->setupUi(&WorkPanel());
    setObjectName("TItemMapDlg");
    // Columns 4 and 5 are colResult and colRows of TItemMapGrid; only source and destination get a
    // fixed width.
    ui_->grdTables->setColumnHidden(4, true);
    ui_->grdTables->setColumnHidden(5, true);
    ui_->grdTables->setColumnWidth(1, 170);
    ui_->grdTables->setColumnWidth(2, 170);
    ui_->grdTables->horizontalHeader()->setStretchLastSection(true);
}

TItemMapDlg::~TItemMapDlg() = default;

}  // namespace tessaport
