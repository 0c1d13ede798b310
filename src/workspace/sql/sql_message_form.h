#pragma once

#include <QDialog>

#include <memory>
#include <string>

namespace Ui {
class TSqlMessageForm;
}

namespace tessaport {

// A result message together with the SQL text it is about.
class TSqlMessageForm : public QDialog {
    Q_OBJECT
public:
    explicit TSqlMessageForm(QWidget* parent = nullptr);
    ~TSqlMessageForm() override;

    void SetSql(const std::string& sql);
    // Red for an error, black otherwise.
    void SetMessage(const std::string& text, bool isError);

private:
    std::unique_ptr<Ui::TSqlMessageForm> ui_;
};

}  // namespace tessaport
