/*
 * Builds and runs a multi-page conversion wizard. NewConvertWizard picks the subclass from the
 * session kind, and Build then creates the pages in a fixed order: source pages, target, optional
 * map page, summary and run. Build wires each page's Back, Close and Next callbacks, makes the UI
 * package through the registry, binds it to the pages, and creates the session and its view
 * configuration. RunNew or ShowSessionFile shows one page and spins a local QEventLoop until
 * CloseWizard sets ended_ and quits it. Each Next validates through the configuration's
 * controllers before GoTo moves on, and the summary's Next saves and runs the session onto the run
 * page.
 */
#include "wizard/convert_wizard.h"

#include <QEventLoop>
#include <QMessageBox>
#include <QPushButton>

#include <exception>

#include "log/log.h"
#include "platform/error.h"
#include "session/convert_session.h"
#include "session/convert_type_options.h"
#include "session/row_select_options.h"
#include "session/source_options.h"
#include "session/source_set_options.h"
#include "session/session_object_factory.h"
#include "wizard/framework/convert_ui_package.h"
#include "wizard/framework/session_save_load_agent.h"
#include "wizard/framework/source_reading.h"
#include "wizard/framework/summary_page.h"
#include "wizard/framework/view_configuration.h"
#include "wizard/framework/wizard_class_registry.h"
#include "wizard/map/convert_misc.h"
#include "wizard/run/convert_dlg.h"
#include "wizard/run/run_packages.h"
#include "wizard/session_manager.h"
#include "workspace/qt_text.h"

namespace tessaport {

TConvertWizard::TConvertWizard(const TWizardContext& context, std::unique_ptr<TConvertTypeOptions> typeOptions,
                               TSessionManager& manager)
    : context_(context), manager_(manager), typeOptions_(std::move(typeOptions)) {
    // Checked before the next line stores typeOptions_.get() into the context, which would
    // otherwise put a null type options pointer into everything the wizard makes.
    if (!typeOptions_) throw TError("TConvertWizard: no session kind");
    if (context_.registry == nullptr) context_.registry = &TWizardClassRegistry::Instance();
    if (context_.sessionFactory == nullptr) throw TError("TConvertWizard: no session factory");
    // Everything the wizard makes works on the wizard's own type options.
    context_.typeOptions = typeOptions_.get();
    // Only the databases and the main window, which outlive the wizard.
    TWizardContext databases;
    databases.sourceFactory = context_.sourceFactory;
    databases.targetFactory = context_.targetFactory;
    databases.mainWindow = context_.mainWindow;
    // The callback captures the trimmed `databases` context by value and not `this`, so it never
    // reaches into the wizard object.
    manager_.ReadDatabases = [databases](const std::function<void()>& read) {
        ReadFromSource(nullptr, databases, "Comparing the session with its file", read, true);
    };
}

// Teardown runs in the reverse of Build's order: the configuration refers to the session and the
// package, and the package was bound to the pages' controls, so the pages go last.
TConvertWizard::~TConvertWizard() {
    // The controllers hold the pages' controls and the session's options.
    configuration_.reset();
    package_.reset();
    session_.reset();
    pages_.clear();
}

// The order is required. The pages must exist before BindPackages binds to them, and the package
// and session must exist before the configuration. The configuration must exist before the
// controllers load, and FillSteps must run before SetSteps. The pages' vector order is also the
// Back order.
void TConvertWizard::Build() {
    CreateSourcePages();
    destPage_ = &AddPage(TypeOptions().DestType, TypeOptions().IsNToN() ? "DestSet" : "Dest");
    // Each kind's DestNext runs inside Guarded, so a throwing check keeps the user on the target
    // page.
    destPage_->OnNext = [this] { Guarded(*destPage_, [this] { DestNext(); }); };
    CreateMapPage();
    summaryPage_ = &AddPage(TypeOptions().DestType, "Summary");
    // Not wrapped in Guarded, because SummaryNext catches its own errors and writes them onto the
    // run page.
    summaryPage_->OnNext = [this] { SummaryNext(); };
    TWizardDlg& run = AddPage(TypeOptions().SourceType, "Convert");
    runPage_ = dynamic_cast<TConvertDlg*>(&run);
    // The factory names the run page's class, so a class that is not a TConvertDlg is rejected
    // here.
    if (runPage_ == nullptr) throw TError("Cast Error: TWizardDlg to TConvertDlg, Real type: " + run.objectName().toStdString());
    // These callbacks use configuration_, which is only created further down in Build, so they
    // work once Build has finished.
    runPage_->OnStop = [this] { configuration_->Stop(); };
    runPage_->OnSaveSession = [this] {
        bool saved = false;
        // `saved` stays false when SaveSession throws; Guarded then shows the error over the run
        // page.
        Guarded(*runPage_, [this, &saved] { saved = configuration_->SaveSession(); });
        return saved;
    };
    runPage_->OnCloseQuery = [this] { return configuration_->CanClose(); };
    runPage_->OnView = [this] { Guarded(*runPage_, [this] { configuration_->ViewResult(); }); };
    // The only run-page callback that tolerates a null configuration_; it then answers false.
    runPage_->OnIsRunning = [this] { return configuration_ && configuration_->IsRunning(); };
    runPage_->OnWaitForRun = [this] { configuration_->WaitForEnd(); };

    // `made` keeps ownership until the cast succeeds, so a failed cast frees the object as the
    // exception unwinds. After that, release hands it to package_ through the typed pointer.
    package_ = std::unique_ptr<TConvertUIPackage>([this] {
        std::unique_ptr<TUIPackage> made = context_.registry->NewPackage(
            context_.sessionFactory->KindClassName("NewConvertUIPackage", TypeOptions()), context_);
        auto* typed = dynamic_cast<TConvertUIPackage*>(made.get());
        if (typed == nullptr) throw TError("Cast Error: TUIPackage to TConvertUIPackage, Real type: " + made->ClassName());
        made.release();
        return typed;
    }());
    BindPackages();

    // The session gets its own clone of the type options rather than sharing the wizard's.
    session_ = context_.sessionFactory->NewSession(TypeOptions().Clone());
    configuration_ = NewViewConfiguration(context_, *session_, *package_, manager_);
    // The summary page's controls start at the new session's defaults (a
    // loaded session replaces them), so that what the page shows is what
    // runs and what a save writes.
    // A new session logs where the page proposes: today's log in the
    // user's data folder.
    if (session_->MiscOptions().LogFile.empty())
        session_->MiscOptions().LogFile = TConvertMiscController::DefaultLogFile();
    // Puts the session's values, including the default log file set just above, into the summary
    // page's controls.
    configuration_->RowsSelectController().LoadAll();
    configuration_->MiscController().LoadAll();
    // Runs after the configuration exists, because it works through the source controller.
    StartOnChosenTable();
    // Only the table-set-to-table-set kind relabels the run page's view button.
    if (TypeOptions().ConvertType == "TableSetToTableSet") {
        auto& execute = PackageAs<TConvertExecuteUIPackage>(package_->ConvertExecuteUIPackage(), "TUIPackage",
                                                            "TConvertExecuteUIPackage");
        execute.btnView->setText(QStringLiteral("View &Last"));
    }
    FillSteps();
    // Every page gets the whole step list and its own position. For example, N-to-N has SourceSet
    // 0, DestSet 1, item map 2, Summary 3 and Convert 4, matching its five steps; one-to-one has
    // four pages for four steps.
    for (size_t i = 0; i < pages_.size(); ++i) pages_[i]->SetSteps(steps_, static_cast<int>(i));
}

void TConvertWizard::StartOnChosenTable() {
    // Quietly does nothing unless a table was chosen, the kind is TableToTable and the source
    // options are table options.
    if (context_.chosenSourceTable.empty() || TypeOptions().ConvertType != "TableToTable") return;
    auto* table = dynamic_cast<TTableSourceOptions*>(&session_->SourceSetOptions().SourceOptions());
    if (table == nullptr) return;
    try {
        table->SchemaOptions.Schema = context_.chosenSourceSchema;
        table->TableOptions.Schema = context_.chosenSourceSchema;
        table->TableOptions.TableName = context_.chosenSourceTable;
        // As if the user had chosen it: the pages show it and follow it.
        configuration_->SourceController().LoadAll();
        configuration_->SourceController().SaveAndNotify();
    } catch (const std::exception& error) {
        // A failure is only logged at debug level, and the wizard opens on the session's defaults.
        TLog::GetGlobalLogger().Debug(std::string("Wizard: cannot start on the chosen table: ") + error.what());
    }
}

TWizardDlg& TConvertWizard::AddPage(const std::string& itemType, const std::string& role) {
    return AddPageOfClass(context_.sessionFactory->NewDialog(itemType, role));
}

TWizardDlg& TConvertWizard::AddPageOfClass(const std::string& className) {
    // The page is appended before WirePage runs, so WirePage's pages_.size() - 1 is this page's
    // own index.
    pages_.push_back(context_.registry->NewPage(className, context_));
    TWizardDlg& page = *pages_.back();
    WirePage(page);
    return page;
}

void TConvertWizard::WirePage(TWizardDlg& page) {
    page.setWindowModality(Qt::ApplicationModal);
    const size_t index = pages_.size() - 1;
    // Back shows the page added just before this one; on the first page (index 0) it does nothing.
    // Capturing &page is stable because each page lives behind its own unique_ptr.
    page.OnBack = [this, &page, index] {
        if (index > 0) GoTo(page, *pages_[index - 1]);
    };
    page.OnClose = [this, &page] { CloseWizard(page); };
}

void TConvertWizard::GoTo(TWizardDlg& from, TWizardDlg& to) {
    to.show();
    to.raise();
    to.activateWindow();
    from.hide();
}

// Only std::exception is caught. The error is logged with the page's object name and shown over
// the page, and because the step stopped before its GoTo, the user stays on the page.
void TConvertWizard::Guarded(TWizardDlg& page, const std::function<void()>& step) {
    try {
        step();
    } catch (const std::exception& error) {
        TLog::GetGlobalLogger().Error(std::string("Wizard ") + page.objectName().toStdString() + ": " + error.what());
        QMessageBox::warning(&page, page.windowTitle(), ToQt(error.what()));
    }
}

void TConvertWizard::ShowSummary() {
    // Throws when the summary page is not a TSummaryPage; the session is then shown on it.
    auto* summary = dynamic_cast<TSummaryPage*>(summaryPage_);
    if (summary == nullptr)
        throw TError("Cast Error: TWizardDlg to TSummaryDlg, Real type: " + summaryPage_->objectName().toStdString());
    summary->ShowSummary(*session_);
}

void TConvertWizard::SummaryNext() {
    // The run page is shown first, so the run's output lines appear on it.
    GoTo(*summaryPage_, *runPage_);
    TConvertDlg& run = *runPage_;
    // BeforeRun and AfterRun always bracket the run, because a failing save or run is caught and
    // written to the output.
    run.BeforeRun();
    try {
        configuration_->SaveAll();
        configuration_->Run();
    } catch (const std::exception& error) {
        TLog::GetGlobalLogger().Error(std::string("Wizard run: ") + error.what());
        run.AddOutputLine(error.what());
    }
    run.AfterRun();
    try {
        // Guarded on its own, so a failing item-map update after the run is reported without
        // undoing anything.
        configuration_->ItemMapController().AfterRun();
    } catch (const std::exception& error) {
        run.AddOutputLine(error.what());
    }
}

void TConvertWizard::CloseWizard(TWizardDlg& closing) {
    // Re-entry guard, for example when closing another page calls back here; a nested call returns
    // at once.
    if (closing_) return;
    closing_ = true;
    for (const auto& page : pages_)
        if (page.get() != &closing && page->isVisible()) page->close();
    closing_ = false;
    ended_ = true;
    // loop_ is null when no ShowUntilEnded is waiting, and the QPointer also becomes null once the
    // loop is gone.
    if (loop_ != nullptr) loop_->quit();
}

void TConvertWizard::ShowUntilEnded(TWizardDlg& page) {
    // ended_ is reset first. If the page ends the wizard while being shown, exec is skipped and
    // the call does not block on a wizard that is already over.
    ended_ = false;
    page.show();
    page.raise();
    page.activateWindow();
    QEventLoop loop;
    loop_ = &loop;
    if (!ended_) loop.exec();
    loop_ = nullptr;
}

void TConvertWizard::RunNew() {
    ShowUntilEnded(*pages_.front());
}

void TConvertWizard::ShowSessionFile(const std::string& fileName) {
    TLog::GetGlobalLogger().Debug("Load session file: " + fileName);
    // Loading reads each source item's sample (a query runs whole), so it
    // runs off the window's thread, with Stop; the pages show the session
    // once it is read.
    TConvertSessionSaveLoadAgent& agent = configuration_->SaveLoadAgent();
    // ReadFromSource runs the read callback, which fills `loaded`; ShowLoaded then puts the read
    // session onto the pages before the summary opens.
    std::unique_ptr<TConvertSession> loaded;
    ReadFromSource(context_.mainWindow, context_, "Reading the session " + fileName,
                   [&agent, &loaded, &fileName] { loaded = agent.ReadSession(fileName); }, true);
    agent.ShowLoaded(*loaded, fileName);
    OpenSummary();
}

// Fills the summary page from the current session, then blocks until the wizard ends.
void TConvertWizard::OpenSummary() {
    ShowSummary();
    ShowUntilEnded(*summaryPage_);
}

// Package() must be a TXTo1UIPackage. The field map shares the target page, and miscFirst decides
// whether the miscellaneous package binds before the row selection on the summary page: N-to-1
// passes true, one-to-one passes false.
void TConvertWizard::BindOneTargetPackages(bool miscFirst) {
    auto& package = PackageAs<TXTo1UIPackage>(Package(), "TConvertUIPackage", "TXTo1UIPackage");
    package.SourceAreaUIPackage().InitByForm(SourcePage());
    package.DestAreaUIPackage().InitByForm(DestPage());
    package.FieldMapUIPackage().InitByForm(DestPage());
    if (miscFirst) package.MiscUIPackage().InitByForm(SummaryPage());
    package.RowsSelectUIPackage().InitByForm(SummaryPage());
    if (!miscFirst) package.MiscUIPackage().InitByForm(SummaryPage());
    package.PreviewUIPackage().InitByForm(SummaryPage());
    package.ConvertExecuteUIPackage().InitByForm(RunPage());
}

void TConvertWizard::OneTargetDestNext() {
    // The reference dynamic_cast throws std::bad_cast for another configuration type; since
    // DestNext runs inside Guarded, that shows as a warning.
    auto& configuration = dynamic_cast<TXTo1ConvertSessionViewConfiguration&>(Configuration());
    // Both validations must pass before the field map is saved and notified. A failed check just
    // keeps the page.
    if (!configuration.DestController().ValidateAll()) return;
    if (!configuration.FieldMapController().ValidateAll()) return;
    configuration.FieldMapController().SaveAndNotify();
    ShowSummary();
    GoTo(DestPage(), SummaryPage());
}

void TConvertWizard::CreateSetSourcePage() {
    TWizardDlg& source = AddPage(TypeOptions().SourceType, "SourceSet");
    SetSourcePage(source);
    source.HideBack();
    // The set source page is always the first page, so its Back is hidden.
    source.OnNext = [this, &source] { Guarded(source, [this, &source] { SetSourceNext(source); }); };
}

void TConvertWizard::SetSourceNext(TWizardDlg& source) {
    TSourceAreaController& controller = Configuration().SourceController();
    // Ticked items are taken before validation, so ValidateAll checks the current ticks.
    controller.TakeTickedItems();
    if (!controller.ValidateAll()) return;
    // The set's items, the target's column map and the item map follow the
    // ticked tables before the next page shows.
    controller.CollectSelection();
    controller.SaveAndNotify();
    GoTo(source, DestPage());
}

// ---- T1To1Wizard

void T1To1Wizard::CreateSourcePages() {
    TWizardDlg& source = AddPage(TypeOptions().SourceType, "Source");
    SetSourcePage(source);
    source.HideBack();
    source.OnNext = [this, &source] {
        Guarded(source, [this, &source] {
            // One-to-one only validates here; saving the source into the session happens in other
            // paths, such as SaveAll before the run.
            if (!Configuration().SourceController().ValidateAll()) return;
            GoTo(source, DestPage());
        });
    };
}

void T1To1Wizard::FillSteps() {
    AddStep("Source", "Open Source");
    AddStep("Target", "Set Target");
    AddStep("Summary", "Summary");
    AddStep("Convert", "Convert Data");
}

void T1To1Wizard::BindPackages() {
    // The miscellaneous package binds after the row selection.
    BindOneTargetPackages(false);
}

void T1To1Wizard::DestNext() {
    OneTargetDestNext();
}

// ---- TNTo1Wizard

void TNTo1Wizard::CreateSourcePages() {
    CreateSetSourcePage();
}

void TNTo1Wizard::FillSteps() {
    AddStep("Open Source", "Open Source Set");
    AddStep("Target", "Set Target");
    AddStep("Summary", "Summary");
    AddStep("Convert", "Convert Data");
}

void TNTo1Wizard::BindPackages() {
    // The miscellaneous package binds before the row selection.
    BindOneTargetPackages(true);
}

void TNTo1Wizard::DestNext() {
    OneTargetDestNext();
}

// ---- TNToNWizard

void TNToNWizard::CreateSourcePages() {
    CreateSetSourcePage();
}

void TNToNWizard::CreateMapPage() {
    // Named by class directly rather than through the session factory. Build calls CreateMapPage
    // after the target page, so this page sits between target and summary and its Back returns to
    // the target.
    itemMapPage_ = &AddPageOfClass("TItemMapDlg");
    itemMapPage_->OnNext = [this] {
        Guarded(*itemMapPage_, [this] {
            if (!Configuration().ItemMapController().ValidateAll()) return;
            // The pages' values go into the session first, so the summary
            // lists the tables and the load type that will run.
            Configuration().SaveAll();
            ShowSummary();
            GoTo(*itemMapPage_, SummaryPage());
        });
    };
}

void TNToNWizard::FillSteps() {
    AddStep("Open Source", "Open Source Set");
    AddStep("Target", "Set Target Set");
    AddStep("Map", "Map Items");
    AddStep("Summary", "Summary");
    AddStep("Convert", "Convert Data");
}

void TNToNWizard::BindPackages() {
    // N-to-N binds the generic package: it has an item map page, with no field map or preview
    // package.
    TConvertUIPackage& package = Package();
    package.SourceAreaUIPackage().InitByForm(SourcePage());
    package.DestAreaUIPackage().InitByForm(DestPage());
    package.ItemMapUIPackage().InitByForm(*itemMapPage_);
    package.RowsSelectUIPackage().InitByForm(SummaryPage());
    package.MiscUIPackage().InitByForm(SummaryPage());
    package.ConvertExecuteUIPackage().InitByForm(RunPage());
}

void TNToNWizard::DestNext() {
    // Only the target is validated here; the item map is checked on its own page's Next.
    if (!Configuration().DestController().ValidateAll()) return;
    GoTo(DestPage(), *itemMapPage_);
}

// ----

std::unique_ptr<TConvertWizard> NewConvertWizard(const TWizardContext& context, const std::string& convertType,
                                                 TSessionManager& manager) {
    // The kind's predicates are tested in order, and an unknown kind throws. Build runs before
    // returning, so callers always get a wizard that is ready to show.
    std::unique_ptr<TConvertTypeOptions> typeOptions = TConvertTypeOptions::CreateByName(convertType);
    std::unique_ptr<TConvertWizard> wizard;
    if (typeOptions->Is1To1())
        wizard = std::make_unique<T1To1Wizard>(context, std::move(typeOptions), manager);
    else if (typeOptions->IsNTo1())
        wizard = std::make_unique<TNTo1Wizard>(context, std::move(typeOptions), manager);
    else if (typeOptions->IsNToN())
        wizard = std::make_unique<TNToNWizard>(context, std::move(typeOptions), manager);
    else
        throw TError("There is no wizard for sessions of the kind " + convertType);
    wizard->Build();
    return wizard;
}

}  // namespace tessaport
