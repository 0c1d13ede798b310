/*
 * Keeps the controls whose signals mean a user change, keyed by object name and event, and can
 * block all their signals at once. While events are suspended, DoChange also drops changes, so
 * values loaded into the controls never reach OnChange.
 */
#include "wizard/framework/data_convert_view.h"

#include <QMessageBox>
#include <QWidget>

#include "workspace/qt_text.h"

namespace tessaport {

TDataConvertView::TDataConvertView() : context_(std::make_unique<QObject>()) {}

TDataConvertView::~TDataConvertView() = default;

void TDataConvertView::RegisterEvent(QObject& control, const std::string& eventName) {
    // Registering the same name and event again replaces the earlier control.
    events_[FromQt(control.objectName()) + "." + eventName] = &control;
}

// A control registered for several events is blocked once and given back
// the state it had before.
void TDataConvertView::SuspendEvents() {
    if (suspended_) return;
    blocked_.clear();
    for (auto& [key, control] : events_) {
        // A deleted control is skipped. A control under several keys is blocked only once, so the
        // state saved is the one it had before suspension, not the true set by this loop.
        if (control.isNull() || blocked_.count(control.data()) != 0) continue;
        blocked_.emplace(control.data(), std::make_pair(control, control->blockSignals(true)));
    }
    suspended_ = true;
}

void TDataConvertView::ResumeEvents() {
    if (!suspended_) return;
    for (auto& [raw, saved] : blocked_) {
        // A control deleted while suspended is left out.
        if (!saved.first.isNull()) saved.first->blockSignals(saved.second);
    }
    blocked_.clear();
    suspended_ = false;
}

void TDataConvertView::DoChange(QObject* sender) {
    if (OnChange && !suspended_) OnChange(sender);
}

void TDataConvertView::ShowCheckMessage(QWidget* focus, const std::string& message) {
    QMessageBox::information(focus != nullptr ? focus->window() : nullptr, QStringLiteral("Tessaport"),
                             ToQt(message));
    if (focus != nullptr) focus->setFocus();
}

}  // namespace tessaport
