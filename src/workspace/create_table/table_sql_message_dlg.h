#pragma once

#include <QDialog>

#include <memory>
#include <string>

namespace Ui {
class TTableSqlMessageDlg;
}

namespace tessaport {

// The outcome of a table creation beside the statements that were run.
class TTableSqlMessageDlg : public QDialog {
    Q_OBJECT
public:
    explicit TTableSqlMessageDlg(QWidget* parent = nullptr);
    ~TTableSqlMessageDlg() override;

    void SetSql(const std::string& text);
    // In red when it reports an error, else in black.
    void SetMessage(const std::string& text, bool isError);
    std::string Message() const;
    std::string Sql() const;

private:
    std::unique_ptr<Ui::TTableSqlMessageDlg> ui_;
};

}  // namespace tessaport
