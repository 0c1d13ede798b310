#include "wizard/source/source_packages.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QTableWidget>
#include <Qsci/qsciscintilla.h>

#include "session/convert_type_options.h"
#include "session/session_object_factory.h"
#include "wizard/framework/wizard_class_registry.h"

namespace tessaport {

namespace {

// The package a composite wraps, by the class name the session factory
// registered for the item type and role.
std::unique_ptr<TUIPackage> SourcePart(const TWizardContext& context, const std::string& itemType,
                                       const std::string& role) {
    if (context.sessionFactory == nullptr || context.registry == nullptr)
        throw TError("The wizard has no session factory for " + role);
    return context.registry->NewPackage("T" + context.sessionFactory->GetSourceTypeClass(itemType, role), context);
}

std::string SourceType(const TWizardContext& context) {
    if (context.typeOptions == nullptr) throw TError("The wizard has no session kind");
    return StripSet(context.typeOptions->SourceType);
}

}  // namespace

void TSourceSchemaUIPackage::InitByForm(QWidget& form) {
    lblSourceSchema = FindControl<QLabel>(form, "lblSourceSchema");
    cbbSourceSchema = FindControl<QComboBox>(form, "cbbSourceSchema");
    chkShowViews = FindControl<QCheckBox>(form, "chkShowViews");
}

void TSourceTableUIPackage::InitByForm(QWidget& form) {
    lblSourceTable = FindControl<QLabel>(form, "lblSourceTable");
    cbbSourceTable = FindControl<QComboBox>(form, "cbbSourceTable");
    btnShowSourceTableData = FindOptionalControl<QAbstractButton>(form, "btnShowSourceTableData");
}

void TTableSourceUIPackage::InitByForm(QWidget& form) {
    SchemaPackage.InitByForm(form);
    TablePackage.InitByForm(form);
    if (SetType != kSetType1To1) {
        SchemaPackage.cbbSourceSchema->setEnabled(false);
        TablePackage.cbbSourceTable->setEnabled(false);
        SchemaPackage.chkShowViews->hide();
    }
}

void TSourceQueryUIPackage::InitByForm(QWidget& form) {
    edtSql = FindControl<QsciScintilla>(form, "edtSql");
    btnGetFields = FindOptionalControl<QAbstractButton>(form, "btnGetFields");
    btnRun = FindOptionalControl<QAbstractButton>(form, "btnRun");
}

void TQuerySourceUIPackage::InitByForm(QWidget& form) {
    QueryPackage.InitByForm(form);
}

TShowDataSourceUIPackage::TShowDataSourceUIPackage(const TWizardContext& context)
    : origin_(SourcePart(context, TConvertSessionObjectFactory::OriginName(SourceType(context)), "SourceUIPackage")) {}

TShowDataSourceUIPackage::~TShowDataSourceUIPackage() = default;

void TShowDataSourceUIPackage::InitByForm(QWidget& form) {
    origin_->InitByForm(form);
    grdData = FindOptionalControl<QTableWidget>(form, "grdData");
}

void TSourceItemsUIPackage::InitByForm(QWidget& form) {
    grdTableList = FindOptionalControl<QTableWidget>(form, "grdTableList");
    if (grdTableList == nullptr) grdTableList = FindControl<QTableWidget>(form, "grdCollectionList");
    btnSelectAll = FindControl<QAbstractButton>(form, "btnSelectAll");
    btnSelectNone = FindControl<QAbstractButton>(form, "btnSelectNone");
}

void TSchemaChoiceUIPackage::InitByForm(QWidget& form) {
    SchemaPackage.InitByForm(form);
    ItemsPackage.InitByForm(form);
}

TNItemSourceSetUIPackage::TNItemSourceSetUIPackage(const TWizardContext& context)
    : choice_(SourcePart(context, SourceType(context), "SourceSetChoiceUIPackage")) {}

TNItemSourceSetUIPackage::~TNItemSourceSetUIPackage() = default;

void TNItemSourceSetUIPackage::InitByForm(QWidget& form) {
    choice_->InitByForm(form);
}

}  // namespace tessaport
