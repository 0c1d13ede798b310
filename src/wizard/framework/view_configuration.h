#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/object.h"
#include "wizard/framework/area_controllers.h"
#include "wizard/framework/data_convert_controller.h"
#include "wizard/framework/session_save_load_agent.h"
#include "wizard/framework/wizard_class_registry.h"
#include "wizard/framework/wizard_context.h"

namespace tessaport {

class TConvertSession;
class TConvertUIPackage;
class TSessionManager;

// One controller per area of the session, each bound to its options object
// and its package; relays the changes of one area to the others and runs
// load, save and validate over all of them.
class TConvertSessionViewConfiguration : public TObject {
public:
    TConvertSessionViewConfiguration(const TWizardContext& context, TConvertSession& session,
                                     TConvertUIPackage& package, TSessionManager& manager);
    ~TConvertSessionViewConfiguration() override;
    TConvertSessionViewConfiguration(const TConvertSessionViewConfiguration&) = delete;
    TConvertSessionViewConfiguration& operator=(const TConvertSessionViewConfiguration&) = delete;

    // The construction proper: controllers, extra controllers, mapper,
    // options, packages. Kept out of the constructor for the virtual steps.
    void Build();

    // ---- virtual operations, in slot order
    virtual void CreateExtraControllers() {}
    virtual void SourceChanged();
    virtual void DestChanged();
    virtual void BindOptions();
    virtual void InitControllers();

    void LoadSession(const std::string& fileName) { agent_.LoadSession(fileName); }
    TConvertSessionSaveLoadAgent& SaveLoadAgent() { return agent_; }
    void SaveAll() { mapper_.SaveAll(); }
    bool SaveSession() { return agent_.SaveSession(); }
    bool CanClose() { return agent_.CanClose(); }
    bool Run() { return execute_->Run(); }
    void Stop() { execute_->Stop(); }
    bool IsRunning() const { return execute_->IsRunning(); }
    void WaitForEnd() { execute_->WaitForEnd(); }
    void ViewResult() { dest_->ViewResult(); }

    TSourceAreaController& SourceController() { return *source_; }
    TDestAreaController& DestController() { return *dest_; }
    TItemMapAreaController& ItemMapController() { return *itemMap_; }
    TDataConvertController& RowsSelectController() { return *rowsSelect_; }
    TExecuteAreaController& ExecuteController() { return *execute_; }
    TDataConvertController& MiscController() { return *misc_; }
    TConvertSessionFormMapper& Mapper() { return mapper_; }

protected:
    const TWizardContext& Context() const { return context_; }
    TConvertSession& Session() { return session_; }
    TConvertUIPackage& Package() { return package_; }
    // Makes a controller by the class name of an area and keeps it.
    template <class T>
    T& Adopt(const std::string& className) {
        std::unique_ptr<T> made = context_.registry->NewControllerAs<T>(className, context_);
        T& kept = *made;
        controllers_.push_back(std::move(made));
        return kept;
    }
    std::string KindClassName(const std::string& operation) const;

private:
    TWizardContext context_;
    TConvertSession& session_;
    TConvertUIPackage& package_;
    std::vector<std::unique_ptr<TDataConvertController>> controllers_;
    TSourceAreaController* source_ = nullptr;
    TDestAreaController* dest_ = nullptr;
    TItemMapAreaController* itemMap_ = nullptr;
    TDataConvertController* rowsSelect_ = nullptr;
    TExecuteAreaController* execute_ = nullptr;
    TDataConvertController* misc_ = nullptr;
    TConvertSessionFormMapper mapper_;
    TConvertSessionSaveLoadAgent agent_;
};

// The kinds with one target table: the column map and the preview too.
class TXTo1ConvertSessionViewConfiguration : public TConvertSessionViewConfiguration {
public:
    using TConvertSessionViewConfiguration::TConvertSessionViewConfiguration;

    void CreateExtraControllers() override;
    void SourceChanged() override;
    void DestChanged() override;
    void BindOptions() override;
    void InitControllers() override;

    TFieldMapAreaController& FieldMapController() { return *fieldMap_; }
    TPreviewAreaController& PreviewController() { return *preview_; }

private:
    TFieldMapAreaController* fieldMap_ = nullptr;
    TPreviewAreaController* preview_ = nullptr;
};

// The configuration the session factory names for the kind, built.
std::unique_ptr<TConvertSessionViewConfiguration> NewViewConfiguration(const TWizardContext& context,
                                                                       TConvertSession& session,
                                                                       TConvertUIPackage& package,
                                                                       TSessionManager& manager);

}  // namespace tessaport
