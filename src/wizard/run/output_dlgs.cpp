/*
 * Builds the two run pages: each lays its own designer form into the work panel of the shared run
 * page and gives itself a distinct object name.
 */
#include "wizard/run/output_dlgs.h"

#include "ui_output_all_dlg.h"
#include "ui_output_dlg.h"

namespace tessaport {

TOutputDlg::TOutputDlg(QWidget* parent) : TConvertDlg(parent), ui_(std::make_unique<Ui::TOutputDlg>()) {
    ui_->setupUi(&WorkPanel());
    setObjectName("TOutputDlg");
}

TOutputDlg::~TOutputDlg() = default;

TOutputAllDlg::TOutputAllDlg(QWidget* parent) : TConvertDlg(parent), ui_(std::make_unique<Ui::TOutputAllDlg>()) {
    ui_->setupUi(&WorkPanel());
    setObjectName("TOutputAllDlg");
}

TOutputAllDlg::~TOutputAllDlg() = default;

}  // namespace tessaport
