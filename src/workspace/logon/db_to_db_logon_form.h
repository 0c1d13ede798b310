#pragma once

#include <QDialog>

#include <memory>

namespace Ui {
class TDBToDBLogonForm;
}

namespace tessaport {

class TDBLogonForm;
class TDBObjectFactory;

// The logon window of the main window: one tab per database, each holding
// that database's logon dialog, closing with "Ok" only when both databases
// are connected.
class TDBToDBLogonForm : public QDialog {
    Q_OBJECT
public:
    TDBToDBLogonForm(TDBObjectFactory& source, TDBObjectFactory& target, QWidget* parent = nullptr);
    ~TDBToDBLogonForm() override;

    // Shows the dialog modally; true only when both connections are open
    // when it closes, whichever button closed it.
    bool Execute();

    TDBLogonForm& SourceForm() { return *sourceForm_; }
    TDBLogonForm& TargetForm() { return *targetForm_; }

    // "Ok": connects each database not connected yet; the tab of one that
    // does not connect stays in front with the reason. With both connected
    // the window closes.
    void OkClicked();
    std::string HelpTopic() const;

protected:
    void showEvent(QShowEvent* event) override;

private:
    std::unique_ptr<Ui::TDBToDBLogonForm> ui_;
    TDBObjectFactory& source_;
    TDBObjectFactory& target_;
    // Freed before the tabs they sit in, which the base class frees.
    std::unique_ptr<TDBLogonForm> sourceForm_;
    std::unique_ptr<TDBLogonForm> targetForm_;
};

}  // namespace tessaport
