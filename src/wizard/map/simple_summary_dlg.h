#pragma once

#include <memory>

#include "wizard/map/summary_dlg.h"

namespace Ui {
class TSimpleSummaryDlgForm;
}

namespace tessaport {

// The summary of Tables To Tables, without a preview.
class TSimpleSummaryDlg : public TSummaryDlg {
    Q_OBJECT
public:
    explicit TSimpleSummaryDlg(QWidget* parent = nullptr);
    ~TSimpleSummaryDlg() override;

private:
    std::unique_ptr<Ui::TSimpleSummaryDlgForm> ui_;
};

}  // namespace tessaport
