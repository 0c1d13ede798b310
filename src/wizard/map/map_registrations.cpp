#include "wizard/framework/wizard_class_registry.h"
#include "wizard/map/convert_misc.h"
#include "wizard/map/field_map.h"
#include "wizard/map/grid_preview.h"
#include "wizard/map/item_map.h"
#include "wizard/map/item_map_dlg.h"
#include "wizard/map/preview_summary_dlg.h"
#include "wizard/map/rows_select.h"
#include "wizard/map/simple_summary_dlg.h"

namespace tessaport {

namespace {

template <class T>
void Package(TWizardClassRegistry& registry, const char* name) {
    registry.RegisterPackage(name, [](const TWizardContext&) { return std::make_unique<T>(); });
}

template <class T>
void Controller(TWizardClassRegistry& registry, const char* name) {
    registry.RegisterController(name, [](const TWizardContext& context) { return std::make_unique<T>(context); });
}

template <class T>
void PlainController(TWizardClassRegistry& registry, const char* name) {
    registry.RegisterController(name, [](const TWizardContext&) { return std::make_unique<T>(); });
}

template <class T>
void Page(TWizardClassRegistry& registry, const char* name) {
    registry.RegisterPage(name, [](const TWizardContext& context) { return std::make_unique<T>(context.mainWindow); });
}

}  // namespace

// The classes of the column and item map pages and the summary pages.
void RegisterMapWizardClasses(TWizardClassRegistry& registry) {
    Package<TFieldMapUIPackage>(registry, "TFieldMapUIPackage");
    Controller<TTableFieldMapController>(registry, "TTableFieldMapController");
    PlainController<TNullFieldMapController>(registry, "TNullFieldMapController");

    Package<TItemMapUIPackage>(registry, "TItemMapUIPackage");
    Package<TNullItemMapUIPackage>(registry, "TNullItemMapUIPackage");
    Controller<TNToNItemMapController>(registry, "TNToNItemMapController");
    PlainController<TNullItemMapController>(registry, "TNullItemMapController");
    Controller<TTableItemMapSourceColumnController>(registry, "TTableItemMapSourceColumnController");
    Controller<TTableItemMapDestColumnController>(registry, "TTableItemMapDestColumnController");
    Controller<TTableItemMapFiledsConfigColumnController>(registry, "TTableItemMapFiledsConfigColumnController");

    Package<TGridPreviewUIPackage>(registry, "TGridPreviewUIPackage");
    Package<TPartUIPackage>(registry, "TPartUIPackage");
    Controller<TGridPreviewController>(registry, "TGridPreviewController");
    PlainController<TNullPreviewController>(registry, "TNullPreviewController");

    Package<TConvertRowsSelectUIPackage>(registry, "TConvertRowsSelectUIPackage");
    Controller<TConvertRowsSelectController>(registry, "TConvertRowsSelectController");
    Package<TConvertMiscUIPackage>(registry, "TConvertMiscUIPackage");
    Controller<TConvertMiscController>(registry, "TConvertMiscController");

    Page<TItemMapDlg>(registry, "TItemMapDlg");
    Page<TPreviewSummaryDlg>(registry, "TPreviewSummaryDlg");
    Page<TSimpleSummaryDlg>(registry, "TSimpleSummaryDlg");
}

}  // namespace tessaport
