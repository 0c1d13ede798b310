#pragma once

#include <string>

#include "wizard/framework/area_controllers.h"
#include "wizard/framework/control_package.h"

class QTableWidget;

namespace tessaport {

struct TWizardContext;

// The preview grid of the summary page.
class TGridPreviewUIPackage : public TUIPackage {
public:
    void InitByForm(QWidget& form) override;

    QTableWidget* grdPreview = nullptr;
};

// The first rows of the source under the names of the target columns they
// go to; a column that is not converted is hidden.
class TGridPreviewController : public TPreviewAreaController {
public:
    explicit TGridPreviewController(const TWizardContext&) {}

    void CreateView() override;
    void LoadSessionOptions() override;
    void Refresh() override;
    void PreviewChanged() override;
    // Selects the column of a source column and scrolls it to the front
    // when the columns do not all fit.
    void ShowColumn(int column) override;

    void FillTitles();
    void FillRows();
    void HideColumns();

private:
    QTableWidget& Grid() const;
    void FitWidth(int column, const std::string& text);
};

// Destinations without a preview.
class TNullPreviewController : public TPreviewAreaController {};

}  // namespace tessaport
