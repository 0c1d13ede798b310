/*
 * Builds a class registry that combines the framework and run classes with TStandIn pages,
 * packages and controllers, registered under the area class names that the wizard and session
 * factory ask for. A test steers the controllers through the single TStandInLog. Each Validate,
 * Save and area call appends "name.what" to calls, and refusing or failing pick a controller by
 * class name to make Validate return false or throw TError. The summary page classes get a
 * read-only memSummary that ShowSummary fills with the session's description. The log is one
 * static object shared by every controller, so its calls and settings carry over until Reset is
 * called.
 */
#pragma once

// Until the source, destination, map and summary areas are part of the
// wizard, a test registry fills them with stand-ins registered under the
// real class names, beside the real framework and run classes: pages with
// the common frame (summary pages show the session's description in
// memSummary), packages without controls, and controllers that record what
// they are asked, may refuse to validate, or fail.

#include <QPlainTextEdit>
#include <QVBoxLayout>

#include <memory>
#include <type_traits>
#include <string>
#include <vector>

#include "platform/error.h"
#include "session/convert_session.h"
#include "wizard/framework/area_controllers.h"
#include "wizard/framework/summary_page.h"
#include "wizard/framework/wizard_class_registry.h"
#include "wizard/wizard_dlg.h"
#include "workspace/qt_text.h"

namespace tessaport::test {

// What the stand-in controllers were asked, and how they answer.
struct TStandInLog {
    // In call order, entries such as "TNItemSourceSetController.Validate",
    // "TConvertMiscController.Save" or "TGridPreviewController.Refresh".
    std::vector<std::string> calls;
    // The controller (by class name) that refuses ValidateAll, or fails in
    // it; failing may also name a controller's ".Save".
    std::string refusing;
    // A value equal to a controller's name makes its Validate throw. A value equal to that name
    // plus ".Save" makes its SaveSessionOptions throw instead.
    std::string failing;

    // A function-local static, made on the first call and shared by every caller after that.
    static TStandInLog& Get() {
        static TStandInLog log;
        return log;
    }
    // Assigning a fresh object clears calls, refusing and failing together.
    void Reset() { *this = TStandInLog(); }
};

class TStandInPage : public TWizardDlg {
public:
    // The object name is the class name the page was registered under, which lets a test tell
    // which class the registry made.
    explicit TStandInPage(const std::string& className, QWidget* parent) : TWizardDlg(parent) {
        setObjectName(ToQt(className));
    }
};

// Both a wizard page and a TSummaryPage, so code that reaches the page through the summary
// interface finds ShowSummary.
class TStandInSummaryPage : public TStandInPage, public TSummaryPage {
public:
    explicit TStandInSummaryPage(const std::string& className, QWidget* parent) : TStandInPage(className, parent) {
        // The editor fills the frame's work panel, where the summary pages show their content.
        auto* layout = new QVBoxLayout(&WorkPanel());
        auto* memo = new QPlainTextEdit(&WorkPanel());
        memo->setObjectName("memSummary");
        memo->setReadOnly(true);
        layout->addWidget(memo);
    }
    void ShowSummary(TConvertSession& session) override {
        findChild<QPlainTextEdit*>("memSummary")->setPlainText(ToQt(session.GetDescription()));
    }
};

// Records the calls that move the wizard or relay changes.
template <class TBase>
class TStandInController : public TBase {
public:
    // name_ is the registered class name handed over by the factory lambda in RegisterStandIns.
    explicit TStandInController(std::string name) : name_(std::move(name)) {}
    bool Validate() override {
        TStandInLog& log = TStandInLog::Get();
        log.calls.push_back(name_ + ".Validate");
        // The call is recorded before the throw, so calls shows the point where the run stopped.
        // failing is checked first, so a controller named in both fields throws.
        if (log.failing == name_) throw TError("The " + name_ + " went wrong");
        // Returns false only for the controller named in refusing.
        return log.refusing != name_;
    }
    void SaveSessionOptions() override {
        TStandInLog& log = TStandInLog::Get();
        log.calls.push_back(name_ + ".Save");
        // As in Validate, the Save entry is logged before the error is thrown.
        if (log.failing == name_ + ".Save") throw TError("The " + name_ + " could not save");
    }

protected:
    // The area overrides of the subclasses below log their calls through this, with the same name
    // prefix.
    void Record(const std::string& what) { TStandInLog::Get().calls.push_back(name_ + "." + what); }
    std::string name_;
};

// Records the two source-area calls as they come, in addition to the Validate and Save entries of
// the template.
class TStandInSource : public TStandInController<TSourceAreaController> {
public:
    using TStandInController::TStandInController;
    void TakeTickedItems() override { Record("TakeTickedItems"); }
    void CollectSelection() override { Record("CollectSelection"); }
};

// Records the destination-area calls that relay source changes and ask to show the result.
class TStandInDest : public TStandInController<TDestAreaController> {
public:
    using TStandInController::TStandInController;
    void SourcesChanged() override { Record("SourcesChanged"); }
    void ViewResult() override { Record("ViewResult"); }
};

// Records each item-map notification, including the call made after a run.
class TStandInItemMap : public TStandInController<TItemMapAreaController> {
public:
    using TStandInController::TStandInController;
    void SourcesChanged() override { Record("SourcesChanged"); }
    void DestsChanged() override { Record("DestsChanged"); }
    void AfterRun() override { Record("AfterRun"); }
};

// Records both change notifications that the field map receives.
class TStandInFieldMap : public TStandInController<TFieldMapAreaController> {
public:
    using TStandInController::TStandInController;
    void SourcesChanged() override { Record("SourcesChanged"); }
    void DestsChanged() override { Record("DestsChanged"); }
};

// Records the preview's refresh and change calls without touching any grid.
class TStandInPreview : public TStandInController<TPreviewAreaController> {
public:
    using TStandInController::TStandInController;
    void Refresh() override { Record("Refresh"); }
    void PreviewChanged() override { Record("PreviewChanged"); }
};

// The stand-ins of the source, destination, map and summary areas.
inline void RegisterStandIns(TWizardClassRegistry& made) {
        // Plain pages with the common frame and no summary editor.
        for (const char* page : {"TOpenTableDlg", "TOpenQueryDlg", "TSelectSourceDBSchemaDlg", "TSetTableDlg",
                                 "TSelectDestDBSchemaDlg", "TItemMapDlg"}) {
            made.RegisterPage(page, [name = std::string(page)](const TWizardContext& context) {
                return std::make_unique<TStandInPage>(name, context.mainWindow);
            });
        }
        // Only these two page classes get memSummary and ShowSummary.
        for (const char* page : {"TPreviewSummaryDlg", "TSimpleSummaryDlg"}) {
            made.RegisterPage(page, [name = std::string(page)](const TWizardContext& context) {
                return std::make_unique<TStandInSummaryPage>(name, context.mainWindow);
            });
        }
        for (const char* package :
             {"TShowDataSourceUIPackage", "TNItemSourceSetUIPackage", "TTableDestUIPackage", "TNItemDestSetUIPackage",
              "TNullItemMapUIPackage", "TItemMapUIPackage", "TConvertRowsSelectUIPackage", "TConvertMiscUIPackage",
              "TFieldMapUIPackage", "TGridPreviewUIPackage"}) {
            // Every package name makes the same empty TPartUIPackage.
            made.RegisterPackage(package, [](const TWizardContext&) { return std::make_unique<TPartUIPackage>(); });
        }
        // The tag carries the controller type, so one lambda can register any TStandIn type. The
        // factory captures the name by value, so each controller it makes knows its registered
        // name.
        auto controller = [&made](const char* name, auto tag) {
            using T = typename decltype(tag)::type;
            made.RegisterController(name, [n = std::string(name)](const TWizardContext&) {
                return std::make_unique<T>(n);
            });
        };
        // Turns a null T* into std::type_identity<T>, which lets a call name a type without making
        // an object of it.
        auto of = []<class T>(T*) { return std::type_identity<T>(); };
        controller("T1ItemSourceSetController", of(static_cast<TStandInSource*>(nullptr)));
        controller("TNItemSourceSetController", of(static_cast<TStandInSource*>(nullptr)));
        controller("T1ItemDestSetController", of(static_cast<TStandInDest*>(nullptr)));
        controller("TNItemDestSetController", of(static_cast<TStandInDest*>(nullptr)));
        controller("TNullItemMapController", of(static_cast<TStandInItemMap*>(nullptr)));
        controller("TNToNItemMapController", of(static_cast<TStandInItemMap*>(nullptr)));
        // The rows-select and misc controllers use the bare template, so they record only Validate
        // and Save.
        controller("TConvertRowsSelectController",
                   of(static_cast<TStandInController<TDataConvertController>*>(nullptr)));
        controller("TConvertMiscController", of(static_cast<TStandInController<TDataConvertController>*>(nullptr)));
        controller("TTableFieldMapController", of(static_cast<TStandInFieldMap*>(nullptr)));
        controller("TNullFieldMapController", of(static_cast<TStandInFieldMap*>(nullptr)));
        controller("TGridPreviewController", of(static_cast<TStandInPreview*>(nullptr)));
        controller("TNullPreviewController", of(static_cast<TStandInPreview*>(nullptr)));
}

// The real framework and run classes and the stand-ins.
inline const TWizardClassRegistry& StandInRegistry() {
    // Built once, on the first call, by filling a local registry in this order and returning it.
    static const TWizardClassRegistry registry = [] {
        TWizardClassRegistry made;
        RegisterFrameworkWizardClasses(made);
        RegisterRunWizardClasses(made);
        RegisterStandIns(made);
        return made;
    }();
    return registry;
}

}  // namespace tessaport::test
