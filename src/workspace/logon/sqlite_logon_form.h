#pragma once

#include <memory>

#include "workspace/logon/db_logon_form.h"

class QFileDialog;

namespace Ui {
class TSqliteLogonForm;
}

namespace tessaport {

// The SQLite target's logon dialog: the database file (made on connect when
// it does not exist yet), its password and the "New " button.
class TSqliteLogonForm : public TDBLogonForm {
    Q_OBJECT
public:
    static constexpr const char* kFileFilter = "SQLite DB Files (*.db *.db3 *.sqlite)";
    static constexpr const char* kDefaultExtension = "db";

    TSqliteLogonForm(TDBLogon& logon, QWidget* parent = nullptr);
    ~TSqliteLogonForm() override;

    void ConnectionChanged() override;
    bool CheckInput() override;
    QWidget* InitialFocus() override;
    void LoadFromOption(TDBLogonOption& options) override;
    void SaveToOption(TDBLogonOption& options) override;

    // "New ": puts the path in the file box and leaves an empty database
    // there, the connection closed.
    void CreateNewFile(const QString& path);

protected:
    void BeforeConnect() override;
    std::string FailureSuffix() const override;

private:
    void NewClicked();
    void BrowseClicked();

    std::unique_ptr<Ui::TSqliteLogonForm> ui_;
    QFileDialog* dlgNewSqliteFile_ = nullptr;
};

}  // namespace tessaport
