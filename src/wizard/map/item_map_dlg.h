#pragma once

#include <memory>

#include "wizard/wizard_dlg.h"

namespace Ui {
class TItemMapDlgForm;
}

namespace tessaport {

// Tables To Tables: each chosen source table to an existing target table or
// to one created by the run, with the column map of each.
class TItemMapDlg : public TWizardDlg {
    Q_OBJECT
public:
    explicit TItemMapDlg(QWidget* parent = nullptr);
    ~TItemMapDlg() override;

private:
    std::unique_ptr<Ui::TItemMapDlgForm> ui_;
};

}  // namespace tessaport
