#pragma once

#include <QDialog>

#include <memory>

namespace Ui {
class TDBInfoDlg;
}

namespace tessaport {

class TDBConvertApp;

// "Database Information": the kind and version of both databases, with Copy.
class TDBInfoDlg : public QDialog {
    Q_OBJECT
public:
    TDBInfoDlg(const TDBConvertApp& app, QWidget* parent = nullptr);
    ~TDBInfoDlg() override;
    QString Text() const;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void FillInfo();

    const TDBConvertApp& app_;
    std::unique_ptr<Ui::TDBInfoDlg> ui_;
};

}  // namespace tessaport
