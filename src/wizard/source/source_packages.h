#pragma once

#include <memory>
#include <string>

#include "wizard/framework/control_package.h"
#include "wizard/framework/wizard_context.h"

class QAbstractButton;
class QCheckBox;
class QComboBox;
class QLabel;
class QTableWidget;
class QsciScintilla;

namespace tessaport {

inline constexpr const char* kSetType1To1 = "SetType1To1";

class TSourceSchemaUIPackage : public TUIPackage {
public:
    void InitByForm(QWidget& form) override;

    QLabel* lblSourceSchema = nullptr;
    QComboBox* cbbSourceSchema = nullptr;
    QCheckBox* chkShowViews = nullptr;
};

class TSourceTableUIPackage : public TUIPackage {
public:
    void InitByForm(QWidget& form) override;

    QLabel* lblSourceTable = nullptr;
    QComboBox* cbbSourceTable = nullptr;
    QAbstractButton* btnShowSourceTableData = nullptr;  // optional
};

// Schema and table of one source table. Inside a set of tables the table
// is chosen by the set, so both lists are only shown.
class TTableSourceUIPackage : public TUIPackage {
public:
    void InitByForm(QWidget& form) override;

    std::string SetType = kSetType1To1;
    TSourceSchemaUIPackage SchemaPackage;
    TSourceTableUIPackage TablePackage;
};

class TSourceQueryUIPackage : public TUIPackage {
public:
    void InitByForm(QWidget& form) override;

    QsciScintilla* edtSql = nullptr;
    QAbstractButton* btnGetFields = nullptr;  // optional
    QAbstractButton* btnRun = nullptr;        // optional
};

class TQuerySourceUIPackage : public TUIPackage {
public:
    void InitByForm(QWidget& form) override;

    TSourceQueryUIPackage QueryPackage;
};

// The source type's own package ("Table" or "Query") and the sample grid.
class TShowDataSourceUIPackage : public TUIPackage {
public:
    explicit TShowDataSourceUIPackage(const TWizardContext& context);
    ~TShowDataSourceUIPackage() override;

    void InitByForm(QWidget& form) override;

    TUIPackage& Origin() { return *origin_; }
    QTableWidget* grdData = nullptr;  // optional

private:
    std::unique_ptr<TUIPackage> origin_;
};

class TSourceItemsUIPackage : public TUIPackage {
public:
    void InitByForm(QWidget& form) override;

    // grdTableList, or grdCollectionList on a page without it.
    QTableWidget* grdTableList = nullptr;
    QAbstractButton* btnSelectAll = nullptr;
    QAbstractButton* btnSelectNone = nullptr;
};

class TSchemaChoiceUIPackage : public TUIPackage {
public:
    void InitByForm(QWidget& form) override;

    TSourceSchemaUIPackage SchemaPackage;
    TSourceItemsUIPackage ItemsPackage;
};

// The choice package of the set's item type.
class TNItemSourceSetUIPackage : public TUIPackage {
public:
    explicit TNItemSourceSetUIPackage(const TWizardContext& context);
    ~TNItemSourceSetUIPackage() override;

    void InitByForm(QWidget& form) override;

    TUIPackage& Choice() { return *choice_; }

private:
    std::unique_ptr<TUIPackage> choice_;
};

}  // namespace tessaport
