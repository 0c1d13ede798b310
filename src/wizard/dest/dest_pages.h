#pragma once

#include <memory>

#include "wizard/wizard_dlg.h"

namespace Ui {
class TSetTableDlg;
class TSelectDestDBSchemaDlg;
}  // namespace Ui

namespace tessaport {

// The one target table, how it is loaded, and below it the column map.
class TSetTableDlg : public TWizardDlg {
    Q_OBJECT
public:
    explicit TSetTableDlg(QWidget* parent = nullptr);
    ~TSetTableDlg() override;

private:
    std::unique_ptr<Ui::TSetTableDlg> ui_;
};

// The target schema of many tables and how all of them are loaded.
class TSelectDestDBSchemaDlg : public TWizardDlg {
    Q_OBJECT
public:
    explicit TSelectDestDBSchemaDlg(QWidget* parent = nullptr);
    ~TSelectDestDBSchemaDlg() override;

private:
    std::unique_ptr<Ui::TSelectDestDBSchemaDlg> ui_;
};

}  // namespace tessaport
