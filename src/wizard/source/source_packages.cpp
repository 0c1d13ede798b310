/*
 * Binds the named controls of a wizard page's form to the pointer fields of small control
 * packages, and composite packages bind their parts by passing InitByForm on to each of them.
 * FindControl is used for controls a form must have, and FindOptionalControl for controls it may
 * lack; the fields of optional controls may then stay null. Two packages choose their inner
 * package in the constructor from the wizard context and pass form binding on to it, so which
 * concrete package gets bound is fixed before InitByForm runs.
 */
#include "wizard/source/source_packages.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QTableWidget>
#include <Qsci/qsciscintilla.h>

#include "session/convert_type_options.h"
#include "session/session_object_factory.h"
#include "wizard/framework/area_parts.h"

namespace tessaport {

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
    // Any SetType other than kSetType1To1 means the table belongs to a set that chooses it, so
    // both lists only display and Show Views is hidden. SetType is read only here, so it must be
    // assigned before InitByForm.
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

// The inner package comes from the origin name of the context's source item type, so InitByForm
// later binds whichever package that name selects.
TShowDataSourceUIPackage::TShowDataSourceUIPackage(const TWizardContext& context)
    : origin_(NewSourcePartPackage(context, TConvertSessionObjectFactory::OriginName(SourceItemType(context)),
                                   "SourceUIPackage")) {}

TShowDataSourceUIPackage::~TShowDataSourceUIPackage() = default;

void TShowDataSourceUIPackage::InitByForm(QWidget& form) {
    origin_->InitByForm(form);
    // grdData is looked up as optional, so a form without a sample grid still binds.
    grdData = FindOptionalControl<QTableWidget>(form, "grdData");
}

void TSourceItemsUIPackage::InitByForm(QWidget& form) {
    grdTableList = FindOptionalControl<QTableWidget>(form, "grdTableList");
    // A page that has no grdTableList must have grdCollectionList, because this second lookup is
    // not optional.
    if (grdTableList == nullptr) grdTableList = FindControl<QTableWidget>(form, "grdCollectionList");
    btnSelectAll = FindControl<QAbstractButton>(form, "btnSelectAll");
    btnSelectNone = FindControl<QAbstractButton>(form, "btnSelectNone");
}

void TSchemaChoiceUIPackage::InitByForm(QWidget& form) {
    SchemaPackage.InitByForm(form);
    ItemsPackage.InitByForm(form);
}

// Unlike the show-data package, this one builds its part from the item type itself rather than
// from its origin name.
TNItemSourceSetUIPackage::TNItemSourceSetUIPackage(const TWizardContext& context)
    : choice_(NewSourcePartPackage(context, SourceItemType(context), "SourceSetChoiceUIPackage")) {}

TNItemSourceSetUIPackage::~TNItemSourceSetUIPackage() = default;

void TNItemSourceSetUIPackage::InitByForm(QWidget& form) {
    choice_->InitByForm(form);
}

}  // namespace tessaport
