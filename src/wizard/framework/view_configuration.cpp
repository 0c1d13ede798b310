/*
 * Builds and wires the controllers of a session's areas. Build adopts one controller per area from
 * the registry, mostly under names the session factory gives for the kind, and lets a subclass add
 * more. It then registers all of them with the mapper in creation order, binds each to its options
 * object in the session, and then to its package. Source changes are relayed to the destination
 * and the item map, and destination changes to the item map; the one-table kind adds the column
 * map and preview to both relays. NewViewConfiguration chooses the class by name and calls Build.
 */
#include "wizard/framework/view_configuration.h"

#include "platform/error.h"
#include "session/convert_session.h"
#include "session/convert_type_options.h"
#include "session/dest_set_options.h"
#include "session/item_map_options.h"
#include "session/row_select_options.h"
#include "session/session_object_factory.h"
#include "session/source_set_options.h"
#include "wizard/framework/convert_ui_package.h"
#include "wizard/framework/wizard_class_registry.h"

namespace tessaport {

TConvertSessionViewConfiguration::TConvertSessionViewConfiguration(const TWizardContext& context,
                                                                   TConvertSession& session,
                                                                   TConvertUIPackage& package,
                                                                   TSessionManager& manager)
    : context_(context), session_(session), package_(package), agent_(mapper_, manager) {
    // BindOptions points every controller at the session's current options objects, so after a
    // load none of them refers to a replaced object.
    agent_.OnOptionsReplaced = [this] { BindOptions(); };
}

TConvertSessionViewConfiguration::~TConvertSessionViewConfiguration() = default;

std::string TConvertSessionViewConfiguration::KindClassName(const std::string& operation) const {
    return context_.sessionFactory->KindClassName(operation, *context_.typeOptions);
}

void TConvertSessionViewConfiguration::Build() {
    source_ = &Adopt<TSourceAreaController>(KindClassName("NewSourceSetController"));
    // This overwrites any handler the controller had; source and destination changes reach the
    // other areas only through these relays.
    source_->OnChange = [this](QObject*) { SourceChanged(); };
    dest_ = &Adopt<TDestAreaController>(KindClassName("NewDestSetController"));
    dest_->OnChange = [this](QObject*) { DestChanged(); };
    itemMap_ = &Adopt<TItemMapAreaController>(KindClassName("NewItemMapController"));
    // The row-selection and miscellaneous controllers use fixed class names, the same for every
    // kind.
    rowsSelect_ = &Adopt<TDataConvertController>("TConvertRowsSelectController");
    execute_ = &Adopt<TExecuteAreaController>(KindClassName("NewExcuteController"));
    misc_ = &Adopt<TDataConvertController>("TConvertMiscController");
    // Extra controllers are made before the mapper is filled, so they too are loaded, saved and
    // validated, after the six base areas.
    CreateExtraControllers();
    for (const auto& controller : controllers_) mapper_.Add(*controller);
    // Every controller has its options object before Init creates its view and wires its events.
    BindOptions();
    InitControllers();
}

void TConvertSessionViewConfiguration::SourceChanged() {
    // The destination is told first, then the item map.
    dest_->SourcesChanged();
    itemMap_->SourcesChanged();
}

void TConvertSessionViewConfiguration::DestChanged() {
    itemMap_->DestsChanged();
}

void TConvertSessionViewConfiguration::BindOptions() {
    agent_.SetSession(&session_);
    source_->SetOptions(&session_.SourceSetOptions());
    dest_->SetOptions(&session_.DestSetOptions());
    // The destination controller gets the source set's options as well as its own.
    dest_->SetSourceSetOptions(&session_.SourceSetOptions());
    itemMap_->SetOptions(&session_.ItemMapOptions());
    rowsSelect_->SetOptions(&session_.RowsSelectOptions());
    // The run area takes the whole session rather than one options object.
    execute_->SetSession(&session_);
    misc_->SetOptions(&session_.MiscOptions());
}

void TConvertSessionViewConfiguration::InitControllers() {
    source_->Init(package_.SourceAreaUIPackage());
    dest_->Init(package_.DestAreaUIPackage());
    itemMap_->Init(package_.ItemMapUIPackage());
    rowsSelect_->Init(package_.RowsSelectUIPackage());
    execute_->Init(package_.ConvertExecuteUIPackage());
    misc_->Init(package_.MiscUIPackage());
}

// ---- TXTo1ConvertSessionViewConfiguration

void TXTo1ConvertSessionViewConfiguration::CreateExtraControllers() {
    fieldMap_ = &Adopt<TFieldMapAreaController>(KindClassName("NewFieldMapController"));
    // preview_ is still null here; the lambdas read it only when they are called, and that can
    // happen only after Build has made the preview.
    fieldMap_->OnChange = [this](QObject*) { preview_->PreviewChanged(); };
    fieldMap_->ShowColumn = [this](int column) { preview_->ShowColumn(column); };
    preview_ = &Adopt<TPreviewAreaController>(KindClassName("NewPreviewController"));
}

void TXTo1ConvertSessionViewConfiguration::SourceChanged() {
    TConvertSessionViewConfiguration::SourceChanged();
    // The base relays come first, then the column map; the preview is refreshed last, so it shows
    // the new source.
    fieldMap_->SourcesChanged();
    preview_->Refresh();
}

void TXTo1ConvertSessionViewConfiguration::DestChanged() {
    TConvertSessionViewConfiguration::DestChanged();
    fieldMap_->DestsChanged();
}

// Build calls this after CreateExtraControllers, so fieldMap_ and preview_ exist here; it runs
// again after each load.
void TXTo1ConvertSessionViewConfiguration::BindOptions() {
    TConvertSessionViewConfiguration::BindOptions();
    // The column map and the preview both get the single source and single destination item
    // options of the one-table kind.
    TSourceOptions* source = &Session().SourceSetOptions().SourceOptions();
    TDestOptions* dest = &Session().DestSetOptions().DestOptions();
    fieldMap_->SetItemOptions(source, dest);
    preview_->SetItemOptions(source, dest);
}

void TXTo1ConvertSessionViewConfiguration::InitControllers() {
    TConvertSessionViewConfiguration::InitControllers();
    // Throws a cast error naming the real class when the package is not a one-table package.
    auto& package = PackageAs<TXTo1UIPackage>(Package(), "TConvertUIPackage", "TXTo1UIPackage");
    fieldMap_->Init(package.FieldMapUIPackage());
    preview_->Init(package.PreviewUIPackage());
}

std::unique_ptr<TConvertSessionViewConfiguration> NewViewConfiguration(const TWizardContext& context,
                                                                       TConvertSession& session,
                                                                       TConvertUIPackage& package,
                                                                       TSessionManager& manager) {
    // Only two names are known; any other name throws before anything is built.
    const std::string name = context.sessionFactory->KindClassName("NewViewConfiguration", *context.typeOptions);
    std::unique_ptr<TConvertSessionViewConfiguration> made;
    if (name == "TXTo1ConvertSessionViewConfiguration")
        made = std::make_unique<TXTo1ConvertSessionViewConfiguration>(context, session, package, manager);
    else if (name == "TConvertSessionViewConfiguration")
        made = std::make_unique<TConvertSessionViewConfiguration>(context, session, package, manager);
    else
        throw TError("The wizard has no view configuration class " + name);
    // Build runs after construction, so its virtual steps reach the subclass made above.
    made->Build();
    return made;
}

}  // namespace tessaport
