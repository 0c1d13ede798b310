#pragma once

#include <QDialog>

#include <functional>
#include <memory>

namespace Ui {
class TMapFieldsDlg;
}

namespace tessaport {

// The column map of one table of a Tables To Tables session; its grid and
// Select buttons are bound by the field map's package.
class TMapFieldsDlg : public QDialog {
    Q_OBJECT
public:
    explicit TMapFieldsDlg(QWidget* parent = nullptr);
    ~TMapFieldsDlg() override;

    // OK closed the dialog the last time it was shown.
    bool Accepted() const { return result() == QDialog::Accepted; }

    // Asked before OK closes the dialog; false keeps it open.
    std::function<bool()> CanAccept;

private:
    std::unique_ptr<Ui::TMapFieldsDlg> ui_;
};

}  // namespace tessaport
