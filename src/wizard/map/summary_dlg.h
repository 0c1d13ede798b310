#pragma once

#include "wizard/framework/summary_page.h"
#include "wizard/wizard_dlg.h"

namespace tessaport {

class TConvertSession;

// The page before the run: what the session is about to do, which rows it
// converts, how many errors it allows and where it logs.
class TSummaryDlg : public TWizardDlg, public TSummaryPage {
    Q_OBJECT
public:
    using TWizardDlg::TWizardDlg;

    // The memo shows the session's description.
    void ShowSummary(TConvertSession& session) override;
};

}  // namespace tessaport
