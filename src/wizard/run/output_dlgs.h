#pragma once

#include <memory>

#include "wizard/run/convert_dlg.h"

namespace Ui {
class TOutputDlg;
class TOutputAllDlg;
}  // namespace Ui

namespace tessaport {

// The run page of the kinds with one source item.
class TOutputDlg : public TConvertDlg {
    Q_OBJECT
public:
    explicit TOutputDlg(QWidget* parent = nullptr);
    ~TOutputDlg() override;

private:
    std::unique_ptr<Ui::TOutputDlg> ui_;
};

// The run page of the set kinds: a second progress display over the items.
class TOutputAllDlg : public TConvertDlg {
    Q_OBJECT
public:
    explicit TOutputAllDlg(QWidget* parent = nullptr);
    ~TOutputAllDlg() override;

private:
    std::unique_ptr<Ui::TOutputAllDlg> ui_;
};

}  // namespace tessaport
