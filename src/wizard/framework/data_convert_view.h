#pragma once

#include <QObject>
#include <QPointer>

#include <functional>
#include <map>
#include <memory>
#include <utility>
#include <string>

#include "platform/object.h"

class QWidget;

namespace tessaport {

// Wraps the controls of one UI package. It tells its controller when the
// user changed something; while values are loaded into the controls its
// events are suspended, so loading never counts as a user change.
class TDataConvertView : public TObject {
public:
    using TChangeEvent = std::function<void(QObject* sender)>;

    TDataConvertView();
    ~TDataConvertView() override;
    TDataConvertView(const TDataConvertView&) = delete;
    TDataConvertView& operator=(const TDataConvertView&) = delete;

    // A control whose event reports changes; the key is "name.event".
    void RegisterEvent(QObject& control, const std::string& eventName);
    // Detaches (blocks) every registered control's signals until resumed.
    void SuspendEvents();
    void ResumeEvents();
    bool EventsSuspended() const { return suspended_; }

    void DoChange(QObject* sender);
    TChangeEvent OnChange;

    virtual bool Validate() { return true; }

    // Shows a check's message on the page and puts the focus on the control.
    static void ShowCheckMessage(QWidget* focus, const std::string& message);

protected:
    // The object that owns this view's signal connections: they end with it.
    QObject& Context() { return *context_; }

private:
    std::map<std::string, QPointer<QObject>> events_;
    std::map<QObject*, std::pair<QPointer<QObject>, bool>> blocked_;
    bool suspended_ = false;
    std::unique_ptr<QObject> context_;
};

// Suspends a view's events for one scope; every suspension is resumed.
class TEventsSuspended {
public:
    explicit TEventsSuspended(TDataConvertView* view) : view_(view) {
        if (view_ != nullptr) view_->SuspendEvents();
    }
    ~TEventsSuspended() {
        if (view_ != nullptr) view_->ResumeEvents();
    }
    TEventsSuspended(const TEventsSuspended&) = delete;
    TEventsSuspended& operator=(const TEventsSuspended&) = delete;

private:
    TDataConvertView* view_;
};

}  // namespace tessaport
