/*
 * Registers each column-map, table-map, preview, row-selection and miscellaneous package and
 * controller class, and the three page dialogs, in the wizard registry. Each class is registered
 * under a string equal to its own class name.
 */
#include "wizard/framework/class_makers.h"
#include "wizard/map/convert_misc.h"
#include "wizard/map/field_map.h"
#include "wizard/map/grid_preview.h"
#include "wizard/map/item_map.h"
#include "wizard/map/item_map_dlg.h"
#include "wizard/map/preview_summary_dlg.h"
#include "wizard/map/rows_select.h"
#include "wizard/map/simple_summary_dlg.h"

namespace tessaport {

// The classes of the column and item map pages and the summary pages.
void RegisterMapWizardClasses(TWizardClassRegistry& registry) {
    // Column map: one package class, plus a table controller and a Null controller.
    RegisterPackageClass<TFieldMapUIPackage>(registry, "TFieldMapUIPackage");
    RegisterControllerClass<TTableFieldMapController>(registry, "TTableFieldMapController");
    RegisterControllerClass<TNullFieldMapController>(registry, "TNullFieldMapController");

    // Table map: two packages, with the Null one for the kinds without a table map. The three
    // column controllers are registered alongside TNToNItemMapController, which holds one of each.
    RegisterPackageClass<TItemMapUIPackage>(registry, "TItemMapUIPackage");
    RegisterPackageClass<TNullItemMapUIPackage>(registry, "TNullItemMapUIPackage");
    RegisterControllerClass<TNToNItemMapController>(registry, "TNToNItemMapController");
    RegisterControllerClass<TNullItemMapController>(registry, "TNullItemMapController");
    RegisterControllerClass<TTableItemMapSourceColumnController>(registry, "TTableItemMapSourceColumnController");
    RegisterControllerClass<TTableItemMapDestColumnController>(registry, "TTableItemMapDestColumnController");
    RegisterControllerClass<TTableItemMapFiledsConfigColumnController>(registry, "TTableItemMapFiledsConfigColumnController");

    // Preview: a grid package with its controller, plus a Null controller that has no package of
    // its own registered here.
    RegisterPackageClass<TGridPreviewUIPackage>(registry, "TGridPreviewUIPackage");
    RegisterControllerClass<TGridPreviewController>(registry, "TGridPreviewController");
    RegisterControllerClass<TNullPreviewController>(registry, "TNullPreviewController");

    // Each of these two options areas pairs one package with one controller.
    RegisterPackageClass<TConvertRowsSelectUIPackage>(registry, "TConvertRowsSelectUIPackage");
    RegisterControllerClass<TConvertRowsSelectController>(registry, "TConvertRowsSelectController");
    RegisterPackageClass<TConvertMiscUIPackage>(registry, "TConvertMiscUIPackage");
    RegisterControllerClass<TConvertMiscController>(registry, "TConvertMiscController");

    // Pages are registered apart from packages and controllers: the table-map page and the two
    // summary pages.
    RegisterPageClass<TItemMapDlg>(registry, "TItemMapDlg");
    RegisterPageClass<TPreviewSummaryDlg>(registry, "TPreviewSummaryDlg");
    RegisterPageClass<TSimpleSummaryDlg>(registry, "TSimpleSummaryDlg");
}

}  // namespace tessaport
