#pragma once

#include <QDialog>

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace Ui {
class TWizardDlg;
}

namespace tessaport {

// One step of a conversion wizard: the list of steps on the left with the
// current one marked, the page's own controls in the work panel, and Back,
// Next and Cancel at the bottom. The wizard decides what the buttons do.
class TWizardDlg : public QDialog {
    Q_OBJECT
public:
    using TSteps = std::vector<std::pair<std::string, std::string>>;  // name = comment

    explicit TWizardDlg(QWidget* parent = nullptr);
    ~TWizardDlg() override;

    // Fills the step list, marks the step at index and takes its name as
    // the page's caption.
    void SetSteps(const TSteps& steps, int index);
    void HideBack();

    std::function<void()> OnBack;
    std::function<void()> OnNext;
    std::function<void()> OnClose;

protected:
    // Where a page lays out its own controls (its .ui's setupUi target).
    QWidget& WorkPanel();
    void closeEvent(QCloseEvent* event) override;
    // The page's own controls are made after the frame's buttons; Tab walks
    // them first, then the button row from left to right.
    void showEvent(QShowEvent* event) override;
    void reject() override;

private:
    void btnBackClick();
    void btnNextClick();
    void btnCancelClick();

    std::unique_ptr<Ui::TWizardDlg> ui_;
    bool buttonsLastInTabOrder_ = false;
};

}  // namespace tessaport
