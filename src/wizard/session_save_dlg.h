#pragma once

#include <QDialog>

#include <memory>
#include <string>

namespace Ui {
class TSessionSaveDlg;
}

namespace tessaport {

class TTaskSession;

// "Save Session": the file to save the session in; the session is saved
// when the name passes its checks.
class TSessionSaveDlg : public QDialog {
    Q_OBJECT
public:
    enum class TOutcome { Cancelled, Saved, SavedForBatch };

    TSessionSaveDlg(TTaskSession& session, QWidget* parent = nullptr);
    ~TSessionSaveDlg() override;

    TOutcome Outcome() const { return outcome_; }

    void btnOKClick();
    void btnSaveAndBatchClick();

private:
    // Completes the typed name (folder, extension), creates the file when
    // missing; shows why not and keeps the focus on the name otherwise.
    bool CheckFileName();
    void Save(TOutcome outcome);
    void Browse();
    void Refuse(const std::string& message);

    std::unique_ptr<Ui::TSessionSaveDlg> ui_;
    TTaskSession& session_;
    TOutcome outcome_ = TOutcome::Cancelled;
};

}  // namespace tessaport
