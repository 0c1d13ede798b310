#pragma once

#include <QDialog>

namespace tessaport {

class TDBObjectFactory;

// The logon window of the main window: one tab per database, closing with
// "Ok" only when both databases are connected.
class TDBToDBLogonForm : public QDialog {
    Q_OBJECT
public:
    TDBToDBLogonForm(TDBObjectFactory& source, TDBObjectFactory& target, QWidget* parent = nullptr);
    ~TDBToDBLogonForm() override;

    // Shows the dialog modally; true only when both connections are open
    // when it closes.
    bool Execute();

private:
    TDBObjectFactory& source_;
    TDBObjectFactory& target_;
};

}  // namespace tessaport
