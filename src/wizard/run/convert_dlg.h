#pragma once

#include <functional>
#include <memory>
#include <string>

#include "wizard/wizard_dlg.h"

namespace Ui {
class TConvertDlg;
}

namespace tessaport {

// The run page of a wizard: it runs the session as soon as it is reached,
// shows the progress, and offers Stop, Close, Save Session and View. The
// wizard wires the callbacks to its view configuration.
class TConvertDlg : public TWizardDlg {
    Q_OBJECT
public:
    explicit TConvertDlg(QWidget* parent = nullptr);
    ~TConvertDlg() override;

    // Only Stop is enabled while the run goes on.
    void BeforeRun();
    void AfterRun();
    // A line in the output, for what went wrong before or around the run.
    void AddOutputLine(const std::string& text);

    std::function<void()> OnStop;
    std::function<bool()> OnSaveSession;
    // May the wizard close? (offers to save a changed session)
    std::function<bool()> OnCloseQuery;
    std::function<void()> OnView;
    // Whether a run goes on, and waiting for its end.
    std::function<bool()> OnIsRunning;
    std::function<void()> OnWaitForRun;

    void btnStopClick();
    void btnCloseClick();
    void btnSaveConfigClick();
    void btnViewClick();

protected:
    // Closing while a run goes on asks first, then stops the run and waits
    // for it to let go of the session.
    void closeEvent(QCloseEvent* event) override;

private:
    bool Running() const { return OnIsRunning && OnIsRunning(); }
    // Stops a run and waits for it; false when the user wants it to go on.
    bool EndRunBeforeClosing();

    std::unique_ptr<Ui::TConvertDlg> ui_;
    bool stopAsked_ = false;
};

}  // namespace tessaport
