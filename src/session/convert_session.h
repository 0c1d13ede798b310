#pragma once

#include <memory>
#include <string>
#include <vector>

#include "convert/session_executor.h"
#include "session/task_session.h"

namespace tessaport {

class TConvertItem;
class TConvertMiscOptions;
class TConvertRowsSelectOptions;
class TConvertSessionObjectFactory;
class TConvertTypeOptions;
class TDataConvertModel;
class TDestSetOptions;
class TItemMapOptions;
class TSourceSetOptions;

// One conversion: its kind and its five other options objects, saved in
// this order into one section of a session file.
class TConvertSession : public TTaskSession, public TExecutableSession {
public:
    // Takes the type options; the kind's source set, destination set and
    // item map options come from the factory.
    TConvertSession(std::unique_ptr<TConvertTypeOptions> typeOptions, TConvertSessionObjectFactory& factory);
    ~TConvertSession() override;

    // ---- TTaskSession
    // The backup and the recent list, then WriteOptions.
    void SaveToFile(const std::string& fileName) override;
    // Loads into a copy first: a file that fails to load leaves this session
    // as it was. The options objects are replaced by the loaded ones.
    void LoadFromFile(const std::string& fileName) override;
    bool Equals(const TTaskSession& other) const override;
    // Every options object into the section, in one atomic write.
    void WriteOptions(const std::string& fileName) override;
    bool IsBlank() const override;
    std::unique_ptr<TTaskSession> CreateEmptyCopy() const override;
    // "From : " + source description + CR LF + "To : " + destination
    // description.
    std::string GetDescription() const override;

    // ---- run (TExecutableSession)
    int GetItemCount() override;
    // Makes item i current and hands its options to the conversion item.
    void ConfigOne(int index) override;
    void AfterConvertOne(int index) override;
    TConvertItem& ConvertItem() override { return *convertItem_; }
    std::string ItemDisplayName(int index) override;
    std::string CurrentSourceItemName() override;
    std::string CurrentDestTableName() override;
    TDBConnection* TargetConnection() override;
    TDBDictionary* SourceDictionary() override;
    std::string DefaultExtension() override { return GetDefaultExtension(); }
    std::string ItemsWord() override;
    bool VerifiesRuns() override;
    void SetWritesNothing(bool value) override;
    TVerifyItem VerificationItem(bool converted) override;

    // ---- the options
    TConvertTypeOptions& TypeOptions() const { return *typeOptions_; }
    TSourceSetOptions& SourceSetOptions() const { return *sourceSet_; }
    TDestSetOptions& DestSetOptions() const { return *destSet_; }
    TItemMapOptions& ItemMapOptions() const { return *itemMap_; }
    TConvertRowsSelectOptions& RowsSelectOptions() const { return *rowsSelect_; }
    TConvertMiscOptions& MiscOptions() const { return *misc_; }
    const std::vector<std::unique_ptr<TDataConvertModel>>& OptionsList() const { return options_; }

    // A new session of the same kind and file setting, loaded from the file;
    // nothing is left when loading fails.
    std::unique_ptr<TConvertSession> LoadedCopy(const std::string& fileName) const;
    // Becomes the session LoadedCopy read from the file: LoadFromFile in two
    // steps, so that the reading (which reads the sources' samples) can run
    // where the taking cannot. loaded keeps the options this one had.
    void TakeLoaded(TConvertSession& loaded, const std::string& fileName);

protected:
    void LoadOptions(const std::string& fileName) override;

private:
    friend class TConvertSessionObjectFactory;
    std::unique_ptr<TConvertSession> NewEmpty() const;
    void TakeOptions(TConvertSession& other);

    TConvertSessionObjectFactory* factory_;
    std::vector<std::unique_ptr<TDataConvertModel>> options_;
    TConvertTypeOptions* typeOptions_ = nullptr;
    TSourceSetOptions* sourceSet_ = nullptr;
    TDestSetOptions* destSet_ = nullptr;
    TItemMapOptions* itemMap_ = nullptr;
    TConvertRowsSelectOptions* rowsSelect_ = nullptr;
    TConvertMiscOptions* misc_ = nullptr;
    std::unique_ptr<TConvertItem> convertItem_;
};

}  // namespace tessaport
