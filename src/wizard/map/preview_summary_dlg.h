#pragma once

#include <memory>

#include "wizard/map/summary_dlg.h"

namespace Ui {
class TPreviewSummaryDlgForm;
}

namespace tessaport {

// The summary of the kinds with one target table, with a preview of the
// first source rows under their target column names.
class TPreviewSummaryDlg : public TSummaryDlg {
    Q_OBJECT
public:
    explicit TPreviewSummaryDlg(QWidget* parent = nullptr);
    ~TPreviewSummaryDlg() override;

private:
    std::unique_ptr<Ui::TPreviewSummaryDlgForm> ui_;
};

}  // namespace tessaport
