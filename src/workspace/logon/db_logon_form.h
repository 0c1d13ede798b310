#pragma once

#include <QDialog>

#include <memory>
#include <string>

class QComboBox;
class QKeyEvent;
class QLabel;
class QPushButton;

namespace tessaport {

class TDBConnection;
class TDBLogon;
class TDBLogonOption;
class TSSHConnection;

enum class TFormUseMode { fumConfig, fumSingleLogon, fumMultiLogon, fumSwitchLogon };

// The logon dialog of one database: the recent connections of its kind, the
// chosen one in the fields, and a connect that remembers what worked. The
// derived window of each kind lays out the fields; this class finds the
// status label, the connect and help buttons and the recent list by name.
class TDBLogonForm : public QDialog {
    Q_OBJECT
public:
    // The logon's connection, tunnel and options are used, not owned.
    TDBLogonForm(TDBLogon& logon, QWidget* parent);
    ~TDBLogonForm() override;

    TFormUseMode FormUseMode() const { return mode_; }
    // Finds and binds the shared controls and applies the mode's texts.
    void SetFormUseMode(TFormUseMode mode);
    TDBLogon& Logon() { return logon_; }
    TDBConnection& Connection();
    TSSHConnection& SSHConnection();
    TDBLogonOption& DBLogonOption();

    // Called once the connection is handed over: fills the recent list.
    virtual void ConnectionChanged() = 0;
    // "Source" or "Dest" for the database this dialog logs on to; empty
    // unless both databases' factories are published.
    std::string RoleName() const;
    void FillRecentList();
    void RefreshStatus();
    // Connects with the fields; false when the input is incomplete (the user
    // was told why). A failed connect shows "Cannot Connect." and raises the
    // database's message followed by FailureSuffix.
    bool TryConnect();

    virtual bool CheckInput() = 0;
    // Where typing starts: the first box the user still has to fill.
    virtual QWidget* InitialFocus() = 0;
    virtual void LoadFromOption(TDBLogonOption& options) = 0;
    virtual void SaveToOption(TDBLogonOption& options) = 0;

protected:
    // Enter connects from any box; Escape in a dialog embedded in another
    // window is that window's.
    void keyPressEvent(QKeyEvent* event) override;
    virtual void DoConnect();
    virtual void BeforeConnect() {}
    virtual std::string FailureSuffix() const { return {}; }

    // A plain message box about a missing field, which then gets the focus.
    bool Refuse(QWidget* field, const char* message);
    // The provider's help page for this dialog.
    std::string HelpTopic() const;

private:
    template <class T>
    T* FindControl(const char* name) const;
    void ShowStatus(const QString& text, const QColor& colour);
    void ConnectClicked();
    void RecentChosen(int index);

    TDBLogon& logon_;
    TFormUseMode mode_ = TFormUseMode::fumMultiLogon;
    QLabel* lblConnect_ = nullptr;
    QPushButton* btnConnect_ = nullptr;
    QPushButton* btnHelp_ = nullptr;
    QComboBox* cbbRecentDatabases_ = nullptr;
};

// The logon dialog of the logon's kind ("DB2" or "Sqlite"), its recent list
// filled.
std::unique_ptr<TDBLogonForm> CreateLogonForm(TDBLogon& logon, QWidget* parent);

}  // namespace tessaport
