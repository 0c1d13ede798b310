/*
 * Opens the Map Fields dialog for one pair of source and destination tables, with a table
 * column-map controller driving the dialog's grid. The constructor binds the package's controls to
 * the dialog form before calling the controller's Init, which needs those controls. SetOptions
 * only stores the three pointers. EditFields and AutoMap each pass them to the controller first,
 * so SetOptions must come before either call.
 */
#include "wizard/map/fields_mapper.h"

#include "session/item_map_column_options.h"
#include "wizard/framework/wizard_context.h"
#include "wizard/map/field_map.h"
#include "wizard/map/map_fields_dlg.h"

namespace tessaport {

TFieldsMapper::TFieldsMapper(const TWizardContext& context)
    : dialog_(std::make_unique<TMapFieldsDlg>(context.mainWindow)),
      package_(std::make_unique<TFieldMapUIPackage>()),
      controller_(std::make_unique<TTableFieldMapController>(context)) {
    package_->InitByForm(*dialog_);
    controller_->Init(*package_);
    // A typed format is checked here: the table map's own checks only see
    // the stored text, not the sample values of each table.
    dialog_->CanAccept = [this] { return controller_->CheckDateFormats(); };
}

TFieldsMapper::~TFieldsMapper() = default;

void TFieldsMapper::SetOptions(TSourceOptions* source, TDestOptions* dest, TTableItemMapDestColumnOptions* maps) {
    source_ = source;
    dest_ = dest;
    maps_ = maps;
}

void TFieldsMapper::Bind() {
    controller_->SetItemOptions(source_, dest_);
}

bool TFieldsMapper::EditFields(const std::string& sourceName) {
    Bind();
    std::string stored;
    // A map stored for this source table wins; without one, DestsChanged rebuilds the grid and
    // maps it afresh.
    if (maps_ != nullptr && maps_->FindFieldsMap(sourceName, stored))
        controller_->ApplyMapText(stored);
    else
        controller_->DestsChanged();
    dialog_->exec();
    return dialog_->Accepted();
}

void TFieldsMapper::AutoMap() {
    Bind();
    controller_->DestsChanged();
}

std::string TFieldsMapper::MapText() const {
    return controller_->MapText();
}

}  // namespace tessaport
