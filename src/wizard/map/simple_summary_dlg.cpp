/*
 * Builds the Tables To Tables summary page by laying its form into the wizard panel.
 */
#include "wizard/map/simple_summary_dlg.h"

#include "ui_simple_summary_dlg.h"

namespace tessaport {

TSimpleSummaryDlg::TSimpleSummaryDlg(QWidget* parent)
    : TSummaryDlg(parent), ui_(std::make_unique<Ui::TSimpleSummaryDlgForm>()) {
    // The form goes into the wizard's work panel rather than onto the dialog itself.
    ui_->setupUi(&WorkPanel());
    setObjectName("TSimpleSummaryDlg");
}

TSimpleSummaryDlg::~TSimpleSummaryDlg() = default;

}  // namespace tessaport
