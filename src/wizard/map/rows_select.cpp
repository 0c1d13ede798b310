/*
 * Binds the "which rows" controls to the session's row-selection options. The package finds the
 * controls on the form, the view wires their changes and shows the numbers only for a partial
 * load, and the controller copies values between the controls and the options.
 */
#include "wizard/map/rows_select.h"

#include <QComboBox>
#include <QLabel>
#include <QSpinBox>

#include "platform/strings.h"
#include "session/row_select_options.h"
#include "workspace/qt_text.h"

namespace tessaport {

// Each control is looked up by its object name, so these names must match the names on the form.
void TConvertRowsSelectUIPackage::InitByForm(QWidget& form) {
    cbbConvertRows = FindControl<QComboBox>(form, "cbbConvertRows");
    edtConvertRows = FindControl<QSpinBox>(form, "edtConvertRows");
    edtSkipRows = FindControl<QSpinBox>(form, "edtSkipRows");
    lblSkipRows = FindControl<QLabel>(form, "lblSkipRows");
}

// Events are registered first; the initial state is then set with events suspended so that it is
// not reported as a user change.
TConvertRowsSelectView::TConvertRowsSelectView(TConvertRowsSelectUIPackage& package) : package_(package) {
    RegisterEvent(*package.cbbConvertRows, "OnChange");
    RegisterEvent(*package.edtConvertRows, "OnChange");
    RegisterEvent(*package.edtSkipRows, "OnChange");
    {
        TEventsSuspended suspended(this);
        package.cbbConvertRows->setCurrentIndex(0);
        ShowPart(false);
    }
    // Any entry after the first counts as a partial load and shows the two counts and their label.
    QObject::connect(package.cbbConvertRows, &QComboBox::currentIndexChanged, &Context(), [this](int index) {
        ShowPart(index > 0);
        DoChange(package_.cbbConvertRows);
    });
    QObject::connect(package.edtConvertRows, &QSpinBox::valueChanged, &Context(),
                     [this] { DoChange(package_.edtConvertRows); });
    QObject::connect(package.edtSkipRows, &QSpinBox::valueChanged, &Context(),
                     [this] { DoChange(package_.edtSkipRows); });
}

void TConvertRowsSelectView::ShowPart(bool part) {
    package_.edtConvertRows->setVisible(part);
    package_.edtSkipRows->setVisible(part);
    package_.lblSkipRows->setVisible(part);
}

// The controller's package must be a TConvertRowsSelectUIPackage before a view can be built on it.
void TConvertRowsSelectController::CreateView() {
    auto& package = PackageAs<TConvertRowsSelectUIPackage>(*Package(), "TUIPackage", "TConvertRowsSelectUIPackage");
    SetView(std::make_unique<TConvertRowsSelectView>(package));
}

// The cast yields null for options of another type; Load and Save then do nothing.
void TConvertRowsSelectController::SetOptions(TDataConvertModel* options) {
    TDataConvertController::SetOptions(options);
    rowsOptions_ = dynamic_cast<TConvertRowsSelectOptions*>(options);
}

// Events stay suspended while the controls are filled, so loading does not count as an edit.
void TConvertRowsSelectController::LoadSessionOptions() {
    if (rowsOptions_ == nullptr) return;
    TEventsSuspended suspended(View());
    TConvertRowsSelectUIPackage& controls = RowsView().Controls();
    // An unknown type leaves the combo on its current entry (findText returns -1).
    const int index = controls.cbbConvertRows->findText(ToQt(rowsOptions_->LoadRowsType));
    if (index >= 0) controls.cbbConvertRows->setCurrentIndex(index);
    // Visibility follows the stored text with letter case ignored: "Part" or "PART" both show the
    // counts.
    RowsView().ShowPart(LowerCase(rowsOptions_->LoadRowsType) == "part");
    controls.edtConvertRows->setValue(static_cast<int>(rowsOptions_->LoadRows));
    controls.edtSkipRows->setValue(static_cast<int>(rowsOptions_->SkipRows));
}

void TConvertRowsSelectController::SaveSessionOptions() {
    if (rowsOptions_ == nullptr) return;
    TConvertRowsSelectUIPackage& controls = RowsView().Controls();
    rowsOptions_->LoadRowsType = FromQt(controls.cbbConvertRows->currentText());
    // For "All" the count is saved as 0 whatever the spin box shows; e.g. with "All" and 50 in the
    // box, LoadRows becomes 0 while SkipRows still takes its box's value.
    rowsOptions_->LoadRows = rowsOptions_->LoadRowsType == "All" ? 0 : controls.edtConvertRows->value();
    rowsOptions_->SkipRows = controls.edtSkipRows->value();
}

}  // namespace tessaport
