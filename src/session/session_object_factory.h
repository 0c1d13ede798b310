#pragma once

#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>

#include "convert/table_verifier.h"
#include "platform/object.h"
#include "session/session_file_setting.h"

namespace tessaport {

class TConvertSession;
class TConvertTypeOptions;
class TDestOptions;
class TDestSetContainOptions;
class TDestSetOptions;
class TItemMapDestColumnOptions;
class TItemMapOptions;
class TItemMapSourceColumnOptions;
class TOutputer;
class TProgressMonitor;
class TSessionExecutor;
class TSourceOptions;
class TSourceSetChoiceOptions;
class TSourceSetOptions;
class TTaskSession;

// Creates sessions of the registered kinds and recognises their files.
class TSessionObjectFactory : public TObject {
public:
    // The conversion engine makes the executor and the log outputer of a
    // run; it registers how.
    using TExecutorCreator = std::function<std::unique_ptr<TSessionExecutor>(const std::string& fileName)>;
    using TLogOutputerCreator =
        std::function<std::unique_ptr<TOutputer>(const std::string& fileName, const std::string& logFileName)>;

    TSessionObjectFactory();
    ~TSessionObjectFactory() override;

    // ---- virtual operations, in slot order
    // True when the file's extension, dot included and compared exactly, is
    // a registered one.
    virtual bool IsSessionFile(const std::string& fileName) const;
    // Creates the session of the file's kind and loads it.
    virtual std::unique_ptr<TTaskSession> OpenSession(const std::string& fileName);
    virtual std::unique_ptr<TSessionExecutor> NewExecutor(const std::string& fileName);
    // An outputer that appends the conversion log to the log file.
    virtual std::unique_ptr<TOutputer> NewLogOutputer(const std::string& fileName, const std::string& logFileName);

    // Opens the session file, runs it with a log outputer on the log file
    // (which also drives the progress display when one is given; not owned)
    // and returns true only when every item converted completely.
    virtual bool RunSession(const std::string& sessionFile, const std::string& logFile, TProgressMonitor* progress);
    // How RunSession verifies the sessions it runs (by default as each
    // session's own option says), and whether the last verification found a
    // difference.
    void SetVerifyMode(TVerifyMode mode) { verifyMode_ = mode; }
    TVerifyMode VerifyMode() const { return verifyMode_; }
    bool LastRunDiffered() const { return lastRunDiffered_; }

    // A session file extension, with or without its dot.
    void RegisterExtension(const std::string& extension);
    void SetExecutorCreator(TExecutorCreator creator) { executorCreator_ = std::move(creator); }
    void SetLogOutputerCreator(TLogOutputerCreator creator) { logOutputerCreator_ = std::move(creator); }
    bool CanRunSessions() const { return executorCreator_ && logOutputerCreator_; }

private:
    std::set<std::string> extensions_;
    TExecutorCreator executorCreator_;
    TLogOutputerCreator logOutputerCreator_;
    TVerifyMode verifyMode_ = TVerifyMode::AsSession;
    bool lastRunDiffered_ = false;
};

// The factory of conversion sessions: file kinds, file settings and the
// classes of each kind's options, pages and controllers by name.
class TConvertSessionObjectFactory : public TSessionObjectFactory {
public:
    ~TConvertSessionObjectFactory() override;

    // ---- virtual operations added, in slot order
    virtual void RegisterFileKinds() = 0;
    virtual void RegisterFileSettings() = 0;
    virtual void RegisterForms() = 0;
    virtual void RegisterClassNames() = 0;
    // The wizard dialog class of an item type and dialog type.
    virtual std::string NewDialog(const std::string& itemType, const std::string& dialogType) const;
    virtual std::unique_ptr<TItemMapSourceColumnOptions> NewItemMapSourceColumnOptions(
        const std::string& sourceType) = 0;
    virtual std::unique_ptr<TItemMapDestColumnOptions> NewItemMapDestColumnOptions(const std::string& destType) = 0;
    // Class names of the item-map column controllers.
    virtual std::string NewItemMapSourceColumnController(const std::string& sourceType) const = 0;
    virtual std::string NewItemMapDestColumnController(const std::string& destType) const = 0;
    virtual std::string NewItemMapFiledsConfigColumnController(const std::string& destType) const = 0;
    // Class name of the field-map page's controller.
    virtual std::string NewFieldMapController(const TConvertTypeOptions& typeOptions) const;
    // Whether the field-map page shows its extra column.
    virtual bool ShowsFieldMapExtraColumn() const { return true; }

    // ---- sessions
    std::unique_ptr<TTaskSession> OpenSession(const std::string& fileName) override;
    // The session for the type options, with its kind's file setting.
    std::unique_ptr<TConvertSession> NewSession(std::unique_ptr<TConvertTypeOptions> typeOptions);
    // The kind named in the file's options section; nullptr when the file
    // has none of the known sections or no source or destination type.
    std::unique_ptr<TConvertTypeOptions> CreateFromFile(const std::string& fileName) const;
    // The kind of an extension (dot included); empty when not registered.
    std::string GetConvertTypeByExt(const std::string& extension) const;
    // The setting of a kind; an empty one for an unknown kind.
    TSessionFileSetting GetSessionFileSetting(const std::string& convertType) const;

    // ---- objects of a kind
    std::unique_ptr<TSourceSetOptions> NewSourceSetOptions(const TConvertTypeOptions& typeOptions);
    std::unique_ptr<TDestSetOptions> NewDestSetOptions(const TConvertTypeOptions& typeOptions);
    std::unique_ptr<TItemMapOptions> NewItemMapOptions(const TConvertTypeOptions& typeOptions);
    // Class names of the kind's pages, controllers and views: operation is
    // one of NewSourceAreaUIPackage, NewDestAreaUIPackage,
    // NewSourceSetController, NewDestSetController, NewExecuteUIPackage,
    // NewExcuteController, NewItemMapUIPackage, NewItemMapController,
    // NewConvertUIPackage, NewViewConfiguration, NewPreviewUIPackage,
    // NewPreviewController, NewFieldMapUIPackage.
    std::string KindClassName(const std::string& operation, const TConvertTypeOptions& typeOptions) const;

    // ---- objects of an item type, through the registered class names
    std::string GetSourceTypeClass(const std::string& itemType, const std::string& role) const;
    std::string GetDestTypeClass(const std::string& itemType, const std::string& role) const;
    // "U" + name + ".T" + name.
    static std::string QualifiedClassName(const std::string& name);
    // The item type a show-data wrapper wraps: item type + "_Origin".
    static std::string OriginName(const std::string& itemType) { return itemType + "_Origin"; }

    std::unique_ptr<TSourceOptions> NewSourceOptions(const std::string& itemType);
    std::unique_ptr<TSourceSetChoiceOptions> NewSourceSetChoiceOptions(const std::string& itemType);
    std::unique_ptr<TDestOptions> NewDestOptions(const std::string& itemType);
    std::unique_ptr<TDestSetContainOptions> NewDestSetContainOptions(const std::string& itemType);
    // Qualified class names of the source and destination pages and
    // controllers (roles SourceUIPackage, SourceController,
    // SourceSetChoiceUIPackage, SourceSetChoiceController, DestUIPackage,
    // DestController, DestSetContainUIPackage, DestSetContainController).
    std::string SourceClassQualifiedName(const std::string& itemType, const std::string& role) const;
    std::string DestClassQualifiedName(const std::string& itemType, const std::string& role) const;

protected:
    TConvertSessionObjectFactory() = default;
    // Runs the four registrations in their order; the final class's
    // constructor calls it.
    void RegisterAll();

    void RegisterFileKind(const std::string& extension, const std::string& convertType);
    void RegisterFileSetting(const std::string& convertType, const TSessionFileSetting& setting);
    void RegisterForm(const std::string& convertType, const std::string& formClass);
    void RegisterSourceClassName(const std::string& role, const std::string& itemType, const std::string& name);
    void RegisterDestClassName(const std::string& role, const std::string& itemType, const std::string& name);
    // "TConvertSessionObjectFactory." + operation + " Error ConvertTypeOptions: " + ToText.
    [[noreturn]] static void ShapeError(const std::string& operation, const TConvertTypeOptions& typeOptions);

private:
    using TClassNames = std::map<std::string, std::map<std::string, std::string>>;
    static std::string TypeClass(const TClassNames& names, const std::string& itemType, const std::string& role,
                                 const std::string& operation, const std::string& what);

    std::map<std::string, std::string> fileKinds_;
    std::map<std::string, TSessionFileSetting> fileSettings_;
    std::map<std::string, std::string> forms_;
    TClassNames sourceClassNames_;
    TClassNames destClassNames_;
};

// The factory of this program: DB2 to SQLite, tables and queries.
class TDBToDBSessionObjectFactory : public TConvertSessionObjectFactory {
public:
    TDBToDBSessionObjectFactory();

    void RegisterFileKinds() override;
    void RegisterFileSettings() override;
    void RegisterForms() override {}
    void RegisterClassNames() override;
    std::string NewDialog(const std::string& itemType, const std::string& dialogType) const override;
    std::unique_ptr<TItemMapSourceColumnOptions> NewItemMapSourceColumnOptions(const std::string& sourceType) override;
    std::unique_ptr<TItemMapDestColumnOptions> NewItemMapDestColumnOptions(const std::string& destType) override;
    std::string NewItemMapSourceColumnController(const std::string& sourceType) const override;
    std::string NewItemMapDestColumnController(const std::string& destType) const override;
    std::string NewItemMapFiledsConfigColumnController(const std::string& destType) const override;
    std::string NewFieldMapController(const TConvertTypeOptions& typeOptions) const override;
    bool ShowsFieldMapExtraColumn() const override { return false; }
};

// Makes the options classes of the session kinds creatable by their
// qualified names ("UTableSourceOptions.TTableSourceOptions", ...).
void RegisterSessionOptionClasses();

}  // namespace tessaport
