#pragma once

#include <memory>

#include "workspace/logon/db_logon_form.h"

namespace Ui {
class TDB2LogonForm;
}

namespace tessaport {

class TConfigCliDlg;

// The DB2 source's logon dialog: protocol, host and port, database, user,
// password, the SSH tunnel, and the link to the CLI driver folder.
class TDB2LogonForm : public TDBLogonForm {
    Q_OBJECT
public:
    TDB2LogonForm(TDBLogon& logon, QWidget* parent = nullptr);
    ~TDB2LogonForm() override;

    void ConnectionChanged() override;
    bool CheckInput() override;
    QWidget* InitialFocus() override;
    // Fails with the conversion error for a port that is not a whole number.
    void LoadFromOption(TDBLogonOption& options) override;
    void SaveToOption(TDBLogonOption& options) override;

    TConfigCliDlg& ConfigCliDlg() { return *configCli_; }

private:
    QString Protocol() const;
    // The Hostname and Port rows are shown for TCP protocols only.
    void ProtocolChanged();

    std::unique_ptr<Ui::TDB2LogonForm> ui_;
    std::unique_ptr<TConfigCliDlg> configCli_;
};

}  // namespace tessaport
