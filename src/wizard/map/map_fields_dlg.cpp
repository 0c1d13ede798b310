#include "wizard/map/map_fields_dlg.h"

#include "ui_map_fields_dlg.h"

namespace tessaport {

TMapFieldsDlg::TMapFieldsDlg(QWidget* parent) : QDialog(parent), ui_(std::make_unique<Ui::TMapFieldsDlg>()) {
    ui_->setupUi(this);
    setFixedSize(444, 422);
    const int widths[] = {50, 110, 110, 120};
    for (int column = 0; column < 4; ++column) ui_->grdFields->setColumnWidth(column, widths[column]);
    // The grid has its size before the field map's package spreads the
    // columns over it.
    layout()->activate();
    connect(ui_->btnOK, &QPushButton::clicked, this, [this] {
        if (!CanAccept || CanAccept()) accept();
    });
    connect(ui_->btnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

TMapFieldsDlg::~TMapFieldsDlg() = default;

}  // namespace tessaport
