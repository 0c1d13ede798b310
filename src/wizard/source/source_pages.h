#pragma once

#include <memory>

#include "wizard/wizard_dlg.h"

namespace Ui {
class TOpenTableDlg;
class TOpenQueryDlg;
class TSelectSourceDBSchemaDlg;
}  // namespace Ui

namespace tessaport {

// One source table or view with a sample of its rows.
class TOpenTableDlg : public TWizardDlg {
    Q_OBJECT
public:
    explicit TOpenTableDlg(QWidget* parent = nullptr);
    ~TOpenTableDlg() override;

private:
    std::unique_ptr<Ui::TOpenTableDlg> ui_;
};

// One SQL query with a sample of its rows.
class TOpenQueryDlg : public TWizardDlg {
    Q_OBJECT
public:
    explicit TOpenQueryDlg(QWidget* parent = nullptr);
    ~TOpenQueryDlg() override;

private:
    std::unique_ptr<Ui::TOpenQueryDlg> ui_;
};

// The tables (and views) of one source schema, ticked to be converted.
class TSelectSourceDBSchemaDlg : public TWizardDlg {
    Q_OBJECT
public:
    explicit TSelectSourceDBSchemaDlg(QWidget* parent = nullptr);
    ~TSelectSourceDBSchemaDlg() override;

private:
    std::unique_ptr<Ui::TSelectSourceDBSchemaDlg> ui_;
};

}  // namespace tessaport
