/*
 * Declares the controls, view and controller of the row-selection area; the controller builds the
 * view on its package and keeps the options it was given.
 */
#pragma once

#include "wizard/framework/control_package.h"
#include "wizard/framework/data_convert_controller.h"
#include "wizard/framework/data_convert_view.h"

class QComboBox;
class QLabel;
class QSpinBox;

namespace tessaport {

class TConvertRowsSelectOptions;
struct TWizardContext;

// Which rows are converted: "All" or "Part" with the rows to convert and
// the rows to skip.
class TConvertRowsSelectUIPackage : public TUIPackage {
public:
    void InitByForm(QWidget& form) override;

    QComboBox* cbbConvertRows = nullptr;
    QSpinBox* edtConvertRows = nullptr;
    QSpinBox* edtSkipRows = nullptr;
    QLabel* lblSkipRows = nullptr;
};

// Relays the combo and the two spin boxes as change events, and shows or hides the counts.
class TConvertRowsSelectView : public TDataConvertView {
public:
    explicit TConvertRowsSelectView(TConvertRowsSelectUIPackage& package);

    // The numbers are shown exactly for "Part".
    void ShowPart(bool part);
    TConvertRowsSelectUIPackage& Controls() const { return package_; }

private:
    TConvertRowsSelectUIPackage& package_;
};

// Loads and saves only when SetOptions was given row-selection options.
class TConvertRowsSelectController : public TDataConvertController {
public:
    // The wizard context is taken to fit the registry's makers and is not kept.
    explicit TConvertRowsSelectController(const TWizardContext&) {}

    void CreateView() override;
    void LoadSessionOptions() override;
    void SaveSessionOptions() override;
    void SetOptions(TDataConvertModel* options) override;

private:
    // Valid only after CreateView, which installs a TConvertRowsSelectView.
    TConvertRowsSelectView& RowsView() const { return *static_cast<TConvertRowsSelectView*>(View()); }
    // Null until SetOptions receives options of this type.
    TConvertRowsSelectOptions* rowsOptions_ = nullptr;
};

}  // namespace tessaport
