#pragma once

namespace tessaport {

class TConvertSession;

// What the wizard asks of its summary page (a TWizardDlg that also derives
// from this): to show the session about to run.
class TSummaryPage {
public:
    virtual ~TSummaryPage() = default;
    virtual void ShowSummary(TConvertSession& session) = 0;
};

}  // namespace tessaport
