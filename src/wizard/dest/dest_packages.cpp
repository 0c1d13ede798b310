/*
 * Binds each UI package's pointers to the named child widgets of one form. Required widgets are
 * looked up with FindControl, and widgets that a form may lack are looked up with
 * FindOptionalControl. Their pointers can stay null, which is why the views test them, as
 * RefreshTableGrid does with grdTableList. Composite packages forward InitByForm to their embedded
 * sub-packages on the same form.
 */
#include "wizard/dest/dest_packages.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QTableWidget>

#include "session/convert_type_options.h"
#include "session/session_object_factory.h"
#include "wizard/framework/area_parts.h"

namespace tessaport {

void TDestSchemaUIPackage::InitByForm(QWidget& form) {
    lblDestSchema = FindControl<QLabel>(form, "lblDestSchema");
    cbbDestSchema = FindControl<QComboBox>(form, "cbbDestSchema");
    // Only forms that list a schema's tables have this grid, so the pointer may remain null.
    grdTableList = FindOptionalControl<QTableWidget>(form, "grdTableList");
}

void TDestTableUIPackage::InitByForm(QWidget& form) {
    cbbDestTable = FindControl<QComboBox>(form, "cbbDestTable");
    btnNewTable = FindControl<QAbstractButton>(form, "btnNewTable");
    btnRefreshTables = FindControl<QAbstractButton>(form, "btnRefreshTables");
    cbbLoadType = FindControl<QComboBox>(form, "cbbLoadType");
    lblUpdateKey = FindControl<QLabel>(form, "lblUpdateKey");
    cbbUpdateKey = FindControl<QComboBox>(form, "cbbUpdateKey");
    btnShowTableData = FindOptionalControl<QAbstractButton>(form, "btnShowTableData");
    btnShowTableCount = FindOptionalControl<QAbstractButton>(form, "btnShowTableCount");
}

void TTableDestUIPackage::InitByForm(QWidget& form) {
    // Both sub-packages search the same form, so their widget names must not clash.
    SchemaPackage.InitByForm(form);
    TablePackage.InitByForm(form);
}

void TDestBatchDBUIPackage::InitByForm(QWidget& form) {
    rgConvertType = FindControl<QGroupBox>(form, "rgConvertType");
}

void TSchemaContainUIPackage::InitByForm(QWidget& form) {
    SchemaPackage.InitByForm(form);
    BatchDBPackage.InitByForm(form);
}


// The wrapped package is the class the session factory registers for the destination item type
// under the role "DestSetContainUIPackage". NewDestPartPackage throws TError when the context has
// no session kind, factory or registry.
TNItemDestSetUIPackage::TNItemDestSetUIPackage(const TWizardContext& context) : container_(NewDestPartPackage(context, "DestSetContainUIPackage")) {}

TNItemDestSetUIPackage::~TNItemDestSetUIPackage() = default;

void TNItemDestSetUIPackage::InitByForm(QWidget& form) {
    // The whole form is passed on, and the wrapped package picks out its own widgets.
    container_->InitByForm(form);
}

}  // namespace tessaport
