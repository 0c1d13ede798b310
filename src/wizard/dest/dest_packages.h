/*
 * Declares the UI packages, which are plain holders of pointers to a form's widgets. InitByForm
 * fills the pointers, and the views and controllers read them. Every pointer starts null, and
 * those marked optional may still be null afterwards. Composite packages embed their sub-packages
 * by value, while TNItemDestSetUIPackage owns a container package whose class the session kind
 * chooses at construction.
 */
#pragma once

#include <memory>

#include "wizard/framework/control_package.h"
#include "wizard/framework/wizard_context.h"

// Forward declarations are enough here because the packages hold only pointers.
class QAbstractButton;
class QComboBox;
class QGroupBox;
class QLabel;
class QTableWidget;

namespace tessaport {

class TDestSchemaUIPackage : public TUIPackage {
public:
    void InitByForm(QWidget& form) override;

    QLabel* lblDestSchema = nullptr;
    QComboBox* cbbDestSchema = nullptr;
    QTableWidget* grdTableList = nullptr;  // optional
};

class TDestTableUIPackage : public TUIPackage {
public:
    void InitByForm(QWidget& form) override;

    QComboBox* cbbDestTable = nullptr;
    QAbstractButton* btnNewTable = nullptr;
    QAbstractButton* btnRefreshTables = nullptr;
    QComboBox* cbbLoadType = nullptr;
    QLabel* lblUpdateKey = nullptr;
    QComboBox* cbbUpdateKey = nullptr;
    QAbstractButton* btnShowTableData = nullptr;   // optional
    QAbstractButton* btnShowTableCount = nullptr;  // optional
};

class TTableDestUIPackage : public TUIPackage {
public:
    void InitByForm(QWidget& form) override;

    // Embedded by value, so both sub-packages live and die with this package.
    TDestSchemaUIPackage SchemaPackage;
    TDestTableUIPackage TablePackage;
};

// The import type of every table: a group of radio buttons.
class TDestBatchDBUIPackage : public TUIPackage {
public:
    void InitByForm(QWidget& form) override;

    // TDestBatchDBView looks for the radio buttons among this box's children.
    QGroupBox* rgConvertType = nullptr;
};

class TSchemaContainUIPackage : public TUIPackage {
public:
    void InitByForm(QWidget& form) override;

    TDestSchemaUIPackage SchemaPackage;
    TDestBatchDBUIPackage BatchDBPackage;
};

// The container package of the destination type.
class TNItemDestSetUIPackage : public TUIPackage {
public:
    explicit TNItemDestSetUIPackage(const TWizardContext& context);
    ~TNItemDestSetUIPackage() override;

    void InitByForm(QWidget& form) override;

    TUIPackage& Container() { return *container_; }

private:
    // Made in the constructor from the context; its concrete class depends on the session's
    // destination type.
    std::unique_ptr<TUIPackage> container_;
};

}  // namespace tessaport
