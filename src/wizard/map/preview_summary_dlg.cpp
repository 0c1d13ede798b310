/*
 * Builds the summary page with a preview by laying its form into the wizard panel.
 */
#include "wizard/map/preview_summary_dlg.h"

#include "ui_preview_summary_dlg.h"

namespace tessaport {

TPreviewSummaryDlg::TPreviewSummaryDlg(QWidget* parent)
    : TSummaryDlg(parent), ui_(std::make_unique<Ui::TPreviewSummaryDlgForm>()) {
    ui_->setupUi(&WorkPanel());
    setObjectName("TPreviewSummaryDlg");
}

TPreviewSummaryDlg::~TPreviewSummaryDlg() = default;

}  // namespace tessaport
