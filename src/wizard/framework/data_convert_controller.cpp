/*
 * Drives one controller and its sub-controllers. Init stores the package, lets the descendant make
 * its view and routes the view's changes to ViewChanged, which writes the controls into the
 * options and then tells the owner. LoadAll runs the parent before its children, and SaveAll runs
 * the children before the parent. The mapper runs the same three passes over the areas in the
 * order they were added.
 */
#include "wizard/framework/data_convert_controller.h"

#include <exception>

#include "log/log.h"
#include "platform/error.h"
#include "session/data_convert_model.h"

namespace tessaport {

TDataConvertController::TDataConvertController() = default;
TDataConvertController::~TDataConvertController() = default;

void TDataConvertController::InitUIForSubControllers() {
    // A controller with sub-controllers must override this to call Init on each of them; the base
    // only stops that being forgotten.
    if (!subControllers_.empty()) throw TError("Should inherited InitUIForSubControllers for " + ClassName());
}

void TDataConvertController::Init(TUIPackage& package) {
    package_ = &package;
    CreateView();
    // Wired after CreateView, because the view exists only once the descendant has made it; a
    // controller without a view gets no change events.
    if (view_) view_->OnChange = [this](QObject* sender) { ViewChanged(sender); };
    InitUIForSubControllers();
}

void TDataConvertController::ViewChanged(QObject* sender) {
    SaveSessionOptions();
    NotifyChanged(sender);
}

void TDataConvertController::NotifyChanged(QObject* sender) {
    if (!OnChange) return;
    // AfterLoad runs only when an OnChange handler is set; with no listener the derived data is
    // not refreshed here.
    if (options_ != nullptr) options_->AfterLoad();
    OnChange(sender);
}

void TDataConvertController::LoadAll() {
    try {
        LoadSessionOptions();
        for (TDataConvertController* sub : subControllers_) sub->LoadAll();
    } catch (const std::exception& error) {
        // The original text goes only to the log; the caller sees the generic message.
        TLog::GetGlobalLogger().Error("Class: " + ClassName() + ".LoadSessionOptions, " + error.what());
        throw TError("Can not load session");
    }
}

void TDataConvertController::SaveAll() {
    try {
        for (TDataConvertController* sub : subControllers_) sub->SaveAll();
        SaveSessionOptions();
    } catch (const std::exception& error) {
        TLog::GetGlobalLogger().Error("Class: " + ClassName() + ".SaveSessionOptions, " + error.what());
        throw TError("Can not save session");
    }
}

bool TDataConvertController::ValidateAll() {
    // Stops at the first failing check, the view before the controller before the sub-controllers,
    // so later checks do not run.
    if (view_ && !view_->Validate()) return false;
    if (!Validate()) return false;
    for (TDataConvertController* sub : subControllers_)
        if (!sub->ValidateAll()) return false;
    return true;
}

void TDataConvertController::SaveAndNotify() {
    SaveAll();
    NotifyChanged(nullptr);
}

void TConvertSessionFormMapper::LoadAll() {
    for (TDataConvertController* controller : controllers_) controller->LoadAll();
}

void TConvertSessionFormMapper::SaveAll() {
    for (TDataConvertController* controller : controllers_) controller->SaveAll();
}

bool TConvertSessionFormMapper::ValidateAll() {
    for (TDataConvertController* controller : controllers_)
        if (!controller->ValidateAll()) return false;
    return true;
}

}  // namespace tessaport
