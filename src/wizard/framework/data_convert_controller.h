#pragma once

#include <QObject>

#include <functional>
#include <memory>
#include <vector>

#include "platform/object.h"
#include "wizard/framework/data_convert_view.h"

namespace tessaport {

class TDataConvertModel;
class TUIPackage;

// Copies one options object of the session into its view and back,
// validates, and tells its owner when the user changed something. A
// controller may have sub-controllers (not owned) that it loads after
// itself and saves before itself.
class TDataConvertController : public TObject {
public:
    using TChangeEvent = std::function<void(QObject* sender)>;

    TDataConvertController();
    ~TDataConvertController() override;
    TDataConvertController(const TDataConvertController&) = delete;
    TDataConvertController& operator=(const TDataConvertController&) = delete;

    // ---- virtual operations, in slot order
    virtual void SaveSessionOptions() {}
    virtual void LoadSessionOptions() {}
    // Descendants create their view from their package here.
    virtual void CreateView() {}
    // A controller with sub-controllers must hand them their packages.
    virtual void InitUIForSubControllers();
    virtual bool Validate() { return true; }
    virtual void SetOptions(TDataConvertModel* options) { options_ = options; }

    // Keeps the package, creates the view and wires its changes here.
    void Init(TUIPackage& package);
    // The view reported a user change: save, then tell the owner.
    void ViewChanged(QObject* sender);
    // Refreshes the options object's derived data, then tells the owner.
    void NotifyChanged(QObject* sender);
    // Loads this controller, then each sub-controller; a failure is logged
    // with the class name and becomes "Can not load session".
    void LoadAll();
    // Saves each sub-controller, then this one ("Can not save session").
    void SaveAll();
    bool ValidateAll();
    void SaveAndNotify();

    void AddSubController(TDataConvertController& controller) { subControllers_.push_back(&controller); }
    const std::vector<TDataConvertController*>& SubControllers() const { return subControllers_; }

    TChangeEvent OnChange;
    TUIPackage* Package() const { return package_; }
    TDataConvertModel* Options() const { return options_; }
    TDataConvertView* View() const { return view_.get(); }

protected:
    void SetView(std::unique_ptr<TDataConvertView> view) { view_ = std::move(view); }

private:
    TUIPackage* package_ = nullptr;
    TDataConvertModel* options_ = nullptr;
    std::unique_ptr<TDataConvertView> view_;
    std::vector<TDataConvertController*> subControllers_;
};

// Runs load, save and validate over the controllers of all areas in a
// fixed order.
class TConvertSessionFormMapper {
public:
    void Add(TDataConvertController& controller) { controllers_.push_back(&controller); }
    void LoadAll();
    void SaveAll();
    bool ValidateAll();

private:
    std::vector<TDataConvertController*> controllers_;
};

}  // namespace tessaport
