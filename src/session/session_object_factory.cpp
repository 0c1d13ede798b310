/*
 * Maps session files to the classes that open, show and run them. The base factory keeps the set
 * of session extensions and runs a session: it opens the session, attaches a log outputer and an
 * executor made by creator hooks, and gathers the success and verify results. The convert factory
 * adds lookup tables that its Register steps fill: extension to convert type, convert type to file
 * setting and form, and, per role, item type to class name. Options classes are created by
 * qualified name through the RTTI helper; page and controller names are returned as strings. The
 * database factory fills the tables for table and query sessions.
 */
#include "session/session_object_factory.h"

#include <filesystem>

#include "convert/outputers.h"
#include "convert/session_executor.h"
#include "db/rtti_util.h"
#include "platform/error.h"
#include "platform/ini_file.h"
#include "platform/strings.h"
#include "platform/text_file.h"
#include "session/convert_session.h"
#include "session/convert_type_options.h"
#include "session/dest_set_options.h"
#include "session/item_map_column_options.h"
#include "session/item_map_options.h"
#include "session/source_set_options.h"

namespace tessaport {

namespace {

std::string ExtensionOf(const std::string& fileName) {
    // The extension keeps its dot: "a.uld" gives ".uld", and a name without an extension gives
    // empty.
    return std::filesystem::path(fileName).extension().string();
}

}  // namespace

// ---- TSessionObjectFactory

TSessionObjectFactory::TSessionObjectFactory() = default;

TSessionObjectFactory::~TSessionObjectFactory() = default;

void TSessionObjectFactory::RegisterExtension(const std::string& extension) {
    if (extension.empty()) return;
    // Extensions are stored with a leading dot so they match what ExtensionOf returns; "uld" and
    // ".uld" register the same entry.
    extensions_.insert(extension.front() == '.' ? extension : "." + extension);
}

bool TSessionObjectFactory::IsSessionFile(const std::string& fileName) const {
    const std::string extension = ExtensionOf(fileName);
    // A name without an extension is never a session file.
    return !extension.empty() && extensions_.count(extension) > 0;
}

std::unique_ptr<TTaskSession> TSessionObjectFactory::OpenSession(const std::string&) {
    // The base factory opens nothing; the convert factory defines its own OpenSession.
    throw TError("Opening sessions is not available in this build.");
}

std::unique_ptr<TSessionExecutor> TSessionObjectFactory::NewExecutor(const std::string& fileName) {
    // Executors come only from the creator hook, so running fails here when none was given.
    if (!executorCreator_) throw TError("Running sessions is not available in this build.");
    return executorCreator_(fileName);
}

std::unique_ptr<TOutputer> TSessionObjectFactory::NewLogOutputer(const std::string& fileName,
                                                                 const std::string& logFileName) {
    if (!logOutputerCreator_) throw TError("Running sessions is not available in this build.");
    return logOutputerCreator_(fileName, logFileName);
}

bool TSessionObjectFactory::RunSession(const std::string& sessionFile, const std::string& logFile,
                                       TProgressMonitor* progress) {
    // This is checked first, so a build without the hooks fails before any file is opened.
    if (!CanRunSessions()) throw TError("Running sessions is not available in this build.");
    // Freed in the order executor, outputer, session.
    const std::unique_ptr<TTaskSession> session = OpenSession(sessionFile);
    auto* executable = dynamic_cast<TExecutableSession*>(session.get());
    // Only a session derived from TExecutableSession can be handed to an executor.
    if (executable == nullptr) throw TError("The session of \"" + sessionFile + "\" cannot be run.");
    const std::unique_ptr<TOutputer> outputer = NewLogOutputer(sessionFile, logFile);
    // Progress goes only to a TLogConvertOutputer, and only when a monitor was passed.
    if (auto* log = dynamic_cast<TLogConvertOutputer*>(outputer.get()); log != nullptr && progress != nullptr)
        log->SetProgressMonitor(progress);
    const std::unique_ptr<TSessionExecutor> executor = NewExecutor(sessionFile);
    executor->SetSession(executable);
    executor->SetOutputer(outputer.get());
    auto* convert = dynamic_cast<TConvertSessionExecutor*>(executor.get());
    // Verify mode and the verify result exist only on convert executors; other executors skip
    // both.
    if (convert != nullptr) convert->SetVerifyMode(verifyMode_);
    // The flag is cleared before each run, so a run that throws, or one with another executor,
    // does not report an earlier difference.
    lastRunDiffered_ = false;
    bool done = executor->Execute();
    if (convert != nullptr) {
        // A convert run counts as done only when Execute succeeded and every item succeeded.
        done = done && convert->AllSucceeded();
        lastRunDiffered_ = convert->VerifyFoundDifferences();
    }
    return done;
}

// ---- TConvertSessionObjectFactory

TConvertSessionObjectFactory::~TConvertSessionObjectFactory() = default;

void TConvertSessionObjectFactory::RegisterAll() {
    // The four steps run in this order; the database factory's constructor calls this.
    RegisterFileKinds();
    RegisterFileSettings();
    RegisterForms();
    RegisterClassNames();
}

void TConvertSessionObjectFactory::RegisterFileKind(const std::string& extension, const std::string& convertType) {
    // Registering the same extension again replaces its convert type.
    fileKinds_[extension] = convertType;
    RegisterExtension(extension);
}

void TConvertSessionObjectFactory::RegisterFileSetting(const std::string& convertType,
                                                       const TSessionFileSetting& setting) {
    fileSettings_[convertType] = setting;
}

void TConvertSessionObjectFactory::RegisterForm(const std::string& convertType, const std::string& formClass) {
    forms_[convertType] = formClass;
}

void TConvertSessionObjectFactory::RegisterSourceClassName(const std::string& role, const std::string& itemType,
                                                           const std::string& name) {
    // Names are kept per role and then per item type; a pair registered twice keeps the last name.
    sourceClassNames_[role][itemType] = name;
}

void TConvertSessionObjectFactory::RegisterDestClassName(const std::string& role, const std::string& itemType,
                                                         const std::string& name) {
    destClassNames_[role][itemType] = name;
}

std::string TConvertSessionObjectFactory::GetConvertTypeByExt(const std::string& extension) const {
    const auto it = fileKinds_.find(extension);
    // An unknown extension gives an empty convert type. The extension must carry its dot, as
    // ExtensionOf returns it.
    return it == fileKinds_.end() ? std::string() : it->second;
}

TSessionFileSetting TConvertSessionObjectFactory::GetSessionFileSetting(const std::string& convertType) const {
    const auto it = fileSettings_.find(convertType);
    // An unknown convert type gives a setting with every field empty.
    return it == fileSettings_.end() ? TSessionFileSetting{} : it->second;
}

std::string TConvertSessionObjectFactory::TypeClass(const TClassNames& names, const std::string& itemType,
                                                    const std::string& role, const std::string& operation,
                                                    const std::string& what) {
    const std::string prefix = "TConvertSessionObjectFactory." + operation;
    // Two failures give different messages: no table for the role, and a missing or empty name for
    // the item type. A query's set choice, for example, gives "...GetSourceTypeClass Result Empty
    // Error SourceType/ClassType: Query/SourceSetChoiceOptions", because only "Table" has that
    // role.
    const auto table = names.find(role);
    if (table == names.end())
        throw TError(prefix + " TryGetValue False Error " + what + "/ClassType: " + itemType + "/" + role);
    const auto name = table->second.find(itemType);
    if (name == table->second.end() || name->second.empty())
        throw TError(prefix + " Result Empty Error " + what + "/ClassType: " + itemType + "/" + role);
    return name->second;
}

std::string TConvertSessionObjectFactory::GetSourceTypeClass(const std::string& itemType,
                                                             const std::string& role) const {
    return TypeClass(sourceClassNames_, itemType, role, "GetSourceTypeClass", "SourceType");
}

std::string TConvertSessionObjectFactory::GetDestTypeClass(const std::string& itemType, const std::string& role) const {
    return TypeClass(destClassNames_, itemType, role, "GetDestTypeClass", "DestType");
}

std::string TConvertSessionObjectFactory::QualifiedClassName(const std::string& name) {
    // "TableSourceOptions" gives "UTableSourceOptions.TTableSourceOptions", the form under which
    // RegisterSessionOptionClasses registers the options classes.
    return "U" + name + ".T" + name;
}

std::string TConvertSessionObjectFactory::SourceClassQualifiedName(const std::string& itemType,
                                                                   const std::string& role) const {
    const std::string name = GetSourceTypeClass(itemType, role);
    // A show-data wrapper wraps the page or controller of the "_Origin" type.
    if (name == "ShowDataSourceUIPackage" || name == "ShowDataSourceController") {
        // This lookup only checks that the wrapped origin type is registered for the role: it
        // throws when it is missing, and its result is not used.
        GetSourceTypeClass(OriginName(itemType), role);
    }
    return QualifiedClassName(name);
}

std::string TConvertSessionObjectFactory::DestClassQualifiedName(const std::string& itemType,
                                                                 const std::string& role) const {
    return QualifiedClassName(GetDestTypeClass(itemType, role));
}

std::unique_ptr<TSourceOptions> TConvertSessionObjectFactory::NewSourceOptions(const std::string& itemType) {
    // The class named for the role is created by qualified name through TRttiUtil as a
    // TSourceOptions; item type "Query" gives "UQuerySourceOptions.TQuerySourceOptions".
    return TRttiUtil::CreateAs<TSourceOptions>(QualifiedClassName(GetSourceTypeClass(itemType, "SourceOptions")),
                                               "TSourceOptions");
}

std::unique_ptr<TSourceSetChoiceOptions> TConvertSessionObjectFactory::NewSourceSetChoiceOptions(
    const std::string& itemType) {
    return TRttiUtil::CreateAs<TSourceSetChoiceOptions>(
        QualifiedClassName(GetSourceTypeClass(itemType, "SourceSetChoiceOptions")), "TSourceSetChoiceOptions");
}

std::unique_ptr<TDestOptions> TConvertSessionObjectFactory::NewDestOptions(const std::string& itemType) {
    return TRttiUtil::CreateAs<TDestOptions>(QualifiedClassName(GetDestTypeClass(itemType, "DestOptions")),
                                             "TDestOptions");
}

std::unique_ptr<TDestSetContainOptions> TConvertSessionObjectFactory::NewDestSetContainOptions(
    const std::string& itemType) {
    return TRttiUtil::CreateAs<TDestSetContainOptions>(
        QualifiedClassName(GetDestTypeClass(itemType, "DestSetContainOptions")), "TDestSetContainOptions");
}

void TConvertSessionObjectFactory::ShapeError(const std::string& operation, const TConvertTypeOptions& typeOptions) {
    // Throws for type options of none of the shapes 1-to-1, N-to-1 and N-to-N, quoting their text
    // form.
    throw TError("TConvertSessionObjectFactory." + operation + " Error ConvertTypeOptions: " + typeOptions.ToText());
}

std::unique_ptr<TSourceSetOptions> TConvertSessionObjectFactory::NewSourceSetOptions(
    const TConvertTypeOptions& typeOptions) {
    // Only 1-to-1 uses the session's own source type. Both N shapes read tables and differ only in
    // the set-type name they pass.
    if (typeOptions.Is1To1()) return std::make_unique<T1ItemSourceSetOptions>(*this, typeOptions.SourceType);
    if (typeOptions.IsNTo1()) return std::make_unique<TNItemSourceSetOptions>(*this, "Table", "SetTypeNTo1");
    if (typeOptions.IsNToN()) return std::make_unique<TNItemSourceSetOptions>(*this, "Table", "SetTypeNToN");
    ShapeError("NewSourceSetOptions", typeOptions);
}

std::unique_ptr<TDestSetOptions> TConvertSessionObjectFactory::NewDestSetOptions(const TConvertTypeOptions& typeOptions) {
    if (typeOptions.Is1To1()) return std::make_unique<T1ItemDestSetOptions>(*this, typeOptions.DestType);
    // N-to-1 writes into one table, so it uses the single-item destination set with the "Table"
    // type.
    if (typeOptions.IsNTo1()) return std::make_unique<T1ItemDestSetOptions>(*this, "Table");
    if (typeOptions.IsNToN()) return std::make_unique<TNItemDestSetOptions>(*this, "Table");
    ShapeError("NewDestSetOptions", typeOptions);
}

std::unique_ptr<TItemMapOptions> TConvertSessionObjectFactory::NewItemMapOptions(const TConvertTypeOptions& typeOptions) {
    if (typeOptions.Is1To1()) return std::make_unique<T1To1ItemMapOptions>();
    if (typeOptions.IsNTo1()) return std::make_unique<TNTo1ItemMapOptions>();
    // Only the N-to-N map needs the factory, to make column options for the type's source and
    // destination types.
    if (typeOptions.IsNToN()) return std::make_unique<TNToNItemMapOptions>(*this, typeOptions);
    ShapeError("NewItemMapOptions", typeOptions);
}

std::string TConvertSessionObjectFactory::KindClassName(const std::string& operation,
                                                        const TConvertTypeOptions& typeOptions) const {
    struct TRow {
        const char* operation;
        const char* oneToOne;  // nullptr: the page of the item type
        const char* nToOne;
        const char* nToN;
    };
    // Each row names the class of one operation for each shape. A null entry means the class
    // depends on the item type and is taken from the registered page classes in the loop below.
    static const TRow kRows[] = {
        {"NewSourceAreaUIPackage", nullptr, "TNItemSourceSetUIPackage", "TNItemSourceSetUIPackage"},
        {"NewDestAreaUIPackage", nullptr, nullptr, "TNItemDestSetUIPackage"},
        {"NewSourceSetController", "T1ItemSourceSetController", "TNItemSourceSetController",
         "TNItemSourceSetController"},
        {"NewDestSetController", "T1ItemDestSetController", "T1ItemDestSetController", "TNItemDestSetController"},
        {"NewExecuteUIPackage", "TConvertExecuteUIPackage", "TNItemConvertExecuteUIPackage",
         "TNItemConvertExecuteUIPackage"},
        {"NewExcuteController", "TConvertSessionExecuteController", "TNItemConvertSessionExecuteController",
         "TNItemConvertSessionExecuteController"},
        {"NewItemMapUIPackage", "TNullItemMapUIPackage", "TNullItemMapUIPackage", "TItemMapUIPackage"},
        {"NewItemMapController", "TNullItemMapController", "TNullItemMapController", "TNToNItemMapController"},
        {"NewConvertUIPackage", "TXTo1UIPackage", "TXTo1UIPackage", "TBatchConvertUIPackage"},
        {"NewViewConfiguration", "TXTo1ConvertSessionViewConfiguration", "TXTo1ConvertSessionViewConfiguration",
         "TConvertSessionViewConfiguration"},
        {"NewFieldMapUIPackage", "TFieldMapUIPackage", "TFieldMapUIPackage", "TFieldMapUIPackage"},
    };
    // These three operations are not in the table. The field-map controller goes through the
    // helper that subclasses replace, and the preview classes depend only on whether the
    // destination is "Table".
    if (operation == "NewFieldMapController") return NewFieldMapController(typeOptions);
    if (operation == "NewPreviewUIPackage")
        return typeOptions.DestType == "Table" ? "TGridPreviewUIPackage" : "TPartUIPackage";
    if (operation == "NewPreviewController")
        return typeOptions.DestType == "Table" ? "TGridPreviewController" : "TNullPreviewController";
    for (const TRow& row : kRows) {
        if (operation != row.operation) continue;
        const std::string op = row.operation;
        if (typeOptions.Is1To1()) {
            if (row.oneToOne != nullptr) return row.oneToOne;
            // For 1-to-1, a null source-area entry uses the source type's page, and any other null
            // entry uses the destination type's page. NewDestAreaUIPackage with destination
            // "Table" gives "T" + "TableDestUIPackage".
            if (op == "NewSourceAreaUIPackage")
                return "T" + GetSourceTypeClass(typeOptions.SourceType, "SourceUIPackage");
            return "T" + GetDestTypeClass(typeOptions.DestType, "DestUIPackage");
        }
        if (typeOptions.IsNTo1()) {
            if (row.nToOne != nullptr) return row.nToOne;
            // The only null N-to-1 entry is the destination area, which uses the table page
            // because the destination is one table.
            return "T" + GetDestTypeClass("Table", "DestUIPackage");
        }
        if (typeOptions.IsNToN()) return row.nToN;
        // When no shape matches, ShapeError throws, so the loop never goes on to another row.
        ShapeError(op, typeOptions);
    }
    // Reached only when no row's operation equals the given name exactly, spelling included.
    throw TError("TConvertSessionObjectFactory.KindClassName: unknown operation " + operation);
}

std::string TConvertSessionObjectFactory::NewFieldMapController(const TConvertTypeOptions& typeOptions) const {
    // Both single-destination shapes use the table field-map controller. N-to-N gets a null one,
    // since its field maps are applied per row of the item map.
    if (typeOptions.Is1To1() || typeOptions.IsNTo1()) return "TTableFieldMapController";
    if (typeOptions.IsNToN()) return "TNullFieldMapController";
    ShapeError("NewFieldMapController", typeOptions);
}

std::string TConvertSessionObjectFactory::NewDialog(const std::string& itemType, const std::string& dialogType) const {
    // Only a table summary gets the preview dialog. The Convert dialog depends on
    // ContainsSet(itemType), and any other dialog type throws.
    if (dialogType == "Summary") return itemType == "Table" ? "TPreviewSummaryDlg" : "TSimpleSummaryDlg";
    if (dialogType == "Convert") return ContainsSet(itemType) ? "TOutputAllDlg" : "TOutputDlg";
    throw TError("Error ItemType/DlgType: " + itemType + "/" + dialogType);
}

std::unique_ptr<TConvertTypeOptions> TConvertSessionObjectFactory::CreateFromFile(const std::string& fileName) const {
    // The section is found the way the options are read afterwards, so a
    // header the profile reader takes for [Load] decides the kind too.
    TIniFile file(fileName, TIniFile::kSessionValueLimit);
    // Sections are tried in this order and the first one present decides, so a file with both
    // [Load] and [Export] is read as Load.
    static const char* const kSections[] = {"Load", "Unload", "Import", "Export", "Convert"};
    std::string section;
    for (const char* name : kSections) {
        if (file.SectionExists(name)) {
            section = name;
            break;
        }
    }
    // With no known section, or a section lacking either type, null is returned so that
    // OpenSession can fall back to the extension.
    if (section.empty()) return nullptr;
    auto options = std::make_unique<TConvertTypeOptions>();
    options->LoadFromFile(file, section);
    if (options->SourceType.empty() || options->DestType.empty()) return nullptr;
    return options;
}

std::unique_ptr<TConvertSession> TConvertSessionObjectFactory::NewSession(std::unique_ptr<TConvertTypeOptions> typeOptions) {
    // Null type options give an empty convert type, and so the all-empty file setting.
    const std::string convertType = typeOptions ? typeOptions->ConvertType : std::string();
    auto session = std::make_unique<TConvertSession>(std::move(typeOptions), *this);
    session->ApplyFileSetting(GetSessionFileSetting(convertType));
    return session;
}

std::unique_ptr<TTaskSession> TConvertSessionObjectFactory::OpenSession(const std::string& fileName) {
    std::unique_ptr<TConvertTypeOptions> typeOptions = CreateFromFile(fileName);
    // When the file does not tell its kind, its extension does: ".ula" gives "TableSetToTableSet".
    if (!typeOptions) typeOptions = TConvertTypeOptions::CreateByName(GetConvertTypeByExt(ExtensionOf(fileName)));
    // A session that fails to load is dropped whole.
    std::unique_ptr<TConvertSession> session = NewSession(std::move(typeOptions));
    // The options are read first and then the session's base part, both from the same file. The
    // qualified call runs TTaskSession's own LoadFromFile rather than any override.
    session->LoadOptions(fileName);
    session->TTaskSession::LoadFromFile(fileName);
    return session;
}

// ---- TDBToDBSessionObjectFactory

TDBToDBSessionObjectFactory::TDBToDBSessionObjectFactory() {
    // Registration runs in the constructor, so the tables are filled before any lookup.
    RegisterAll();
}

void TDBToDBSessionObjectFactory::RegisterFileKinds() {
    // Each extension is given with its dot, matching ExtensionOf.
    RegisterFileKind(".uld", "TableToTable");
    RegisterFileKind(".ulq", "QueryToTable");
    RegisterFileKind(".uls", "TableSetToTable");
    RegisterFileKind(".ula", "TableSetToTableSet");
}

void TDBToDBSessionObjectFactory::RegisterFileSettings() {
    // Every kind is stored in the [Load] section, the first one CreateFromFile tries.
    RegisterFileSetting("TableToTable",
                        {"TableSessions", "Table To Table Session (*.uld)|*.uld", "uld", "Load"});
    RegisterFileSetting("QueryToTable",
                        {"QuerySessions", "Query To Table Session (*.ulq)|*.ulq", "ulq", "Load"});
    RegisterFileSetting("TableSetToTableSet",
                        {"AllSessions", "Tables To Tables Session (*.ula)|*.ula", "ula", "Load"});
    RegisterFileSetting("TableSetToTable", {"SimilarTablesSessions",
                                            "Similar Tables To 1 Table Session (*.uls)|*.uls", "uls", "Load"});
}

void TDBToDBSessionObjectFactory::RegisterClassNames() {
    struct TEntry {
        const char* role;
        const char* itemType;
        const char* name;
    };
    // Plain "Table" and "Query" pages and controllers are show-data wrappers. Their "_Origin"
    // entries name the wrapped classes, which SourceClassQualifiedName requires to be present.
    // Set-choice roles exist only for "Table".
    static const TEntry kSource[] = {
        {"SourceUIPackage", "Table_Origin", "TableSourceUIPackage"},
        {"SourceUIPackage", "Query_Origin", "QuerySourceUIPackage"},
        {"SourceUIPackage", "Table", "ShowDataSourceUIPackage"},
        {"SourceUIPackage", "Query", "ShowDataSourceUIPackage"},
        {"SourceOptions", "Table_Origin", "TableSourceOptions"},
        {"SourceOptions", "Query_Origin", "QuerySourceOptions"},
        {"SourceOptions", "Table", "TableSourceOptions"},
        {"SourceOptions", "Query", "QuerySourceOptions"},
        {"SourceController", "Table_Origin", "TableSourceController"},
        {"SourceController", "Query_Origin", "QuerySourceController"},
        {"SourceController", "Table", "ShowDataSourceController"},
        {"SourceController", "Query", "ShowDataSourceController"},
        {"SourceSetChoiceUIPackage", "Table", "SchemaChoiceUIPackage"},
        {"SourceSetChoiceOptions", "Table", "SchemaChoiceOptions"},
        {"SourceSetChoiceController", "Table", "SchemaChoiceController"},
    };
    // Destination classes are registered only for "Table", so any other item type makes TypeClass
    // throw.
    static const TEntry kDest[] = {
        {"DestUIPackage", "Table", "TableDestUIPackage"},
        {"DestOptions", "Table", "TableDestOptions"},
        {"DestController", "Table", "TableDestController"},
        {"DestSetContainUIPackage", "Table", "SchemaContainUIPackage"},
        {"DestSetContainOptions", "Table", "SchemaContainOptions"},
        {"DestSetContainController", "Table", "SchemaContainController"},
    };
    for (const TEntry& entry : kSource) RegisterSourceClassName(entry.role, entry.itemType, entry.name);
    for (const TEntry& entry : kDest) RegisterDestClassName(entry.role, entry.itemType, entry.name);
    // The options classes are made here; pages and controllers come with
    // the wizard.
    RegisterSessionOptionClasses();
}

std::string TDBToDBSessionObjectFactory::NewDialog(const std::string& itemType, const std::string& dialogType) const {
    // These role and item-type pairs are checked before the base dialogs: ("Source", "Query")
    // gives "TOpenQueryDlg", and any other pair falls through to the base's Summary and Convert
    // dialogs.
    static const std::pair<std::pair<const char*, const char*>, const char*> kDialogs[] = {
        {{"Source", "Table"}, "TOpenTableDlg"},
        {{"Source", "Query"}, "TOpenQueryDlg"},
        {{"SourceSet", "TableSet"}, "TSelectSourceDBSchemaDlg"},
        {{"Dest", "Table"}, "TSetTableDlg"},
        {{"DestSet", "TableSet"}, "TSelectDestDBSchemaDlg"},
    };
    for (const auto& [key, dialog] : kDialogs) {
        if (dialogType == key.first && itemType == key.second) return dialog;
    }
    return TConvertSessionObjectFactory::NewDialog(itemType, dialogType);
}

std::unique_ptr<TItemMapSourceColumnOptions> TDBToDBSessionObjectFactory::NewItemMapSourceColumnOptions(
    const std::string& sourceType) {
    // Only "TableSet" has column options. Any other type throws here, which stops the N-to-N map
    // from being built.
    if (sourceType == "TableSet") return std::make_unique<TTableItemMapSourceColumnOptions>();
    throw TError("TDBToDBSessionObjectFactory.NewItemMapSourceColumnOptions Error SourceType: " + sourceType);
}

std::unique_ptr<TItemMapDestColumnOptions> TDBToDBSessionObjectFactory::NewItemMapDestColumnOptions(
    const std::string& destType) {
    if (destType == "TableSet") return std::make_unique<TTableItemMapDestColumnOptions>();
    throw TError("TDBToDBSessionObjectFactory.NewItemMapDestColumnOptions Error DestType: " + destType);
}

std::string TDBToDBSessionObjectFactory::NewItemMapSourceColumnController(const std::string& sourceType) const {
    if (sourceType == "TableSet") return "TTableItemMapSourceColumnController";
    throw TError("TDBToDBSessionObjectFactory.NewItemMapSourceColumnController Error SourceType: " + sourceType);
}

std::string TDBToDBSessionObjectFactory::NewItemMapDestColumnController(const std::string& destType) const {
    if (destType == "TableSet") return "TTableItemMapDestColumnController";
    throw TError("TDBToDBSessionObjectFactory.NewItemMapDestColumnController Error DestType: " + destType);
}

std::string TDBToDBSessionObjectFactory::NewItemMapFiledsConfigColumnController(const std::string& destType) const {
    if (destType == "TableSet") return "TTableItemMapFiledsConfigColumnController";
    throw TError("TDBToDBSessionObjectFactory.NewItemMapFiledsConfigColumnController Error DestType: " + destType);
}

std::string TDBToDBSessionObjectFactory::NewFieldMapController(const TConvertTypeOptions& typeOptions) const {
    // A "Table" destination always gets the table controller. Other destinations fall back by
    // shape, so an N-to-N session whose destination is not "Table" gets the null controller.
    if (typeOptions.DestType == "Table") return "TTableFieldMapController";
    return TConvertSessionObjectFactory::NewFieldMapController(typeOptions);
}

void RegisterSessionOptionClasses() {
    // Each name here must equal QualifiedClassName of an options name in the tables above for the
    // New...Options methods to create it.
    TRttiUtil::Register<TTableSourceOptions>("UTableSourceOptions.TTableSourceOptions");
    TRttiUtil::Register<TQuerySourceOptions>("UQuerySourceOptions.TQuerySourceOptions");
    TRttiUtil::Register<TSchemaChoiceOptions>("USchemaChoiceOptions.TSchemaChoiceOptions");
    TRttiUtil::Register<TTableDestOptions>("UTableDestOptions.TTableDestOptions");
    TRttiUtil::Register<TSchemaContainOptions>("USchemaContainOptions.TSchemaContainOptions");
}

}  // namespace tessaport
