/*
 * Main window of the program. It owns the logon dialog, one facade and one tree view for each of
 * the source and target databases, the form manager for SQL child windows, and the toolbar and
 * menu commands. Logon fills both trees and enables the conversion commands; logoff and closing
 * first let the form manager close its pages, then stop running work, and give up if either step
 * is refused. The wizard and session verifier are plugged in as process-wide callbacks; while one
 * is unset, its commands show a message instead. Sub-window tiling and session-file dialogs share
 * one table that maps each session kind to its file extension.
 */
#include "workspace/main_form.h"

#include <QCloseEvent>
#include <QFileDialog>
#include <QGuiApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMessageBox>
#include <QScreen>
#include <QShortcut>
#include <QStyle>
#include <QTimer>
#include <QToolButton>

#include <filesystem>

#include "app/application.h"
#include "db/access/db_access.h"
#include "db/db_logon.h"
#include "db/db_dictionary.h"
#include "db/db_helper.h"
#include "db/db_object_factory.h"
#include "log/log.h"
#include "platform/app_config.h"
#include "platform/strings.h"
#include "ui_main_form.h"
#include "workspace/batch/batch_file_dialog.h"
#include "workspace/db_facade.h"
#include "workspace/db_info_dlg.h"
#include "workspace/db_object_view.h"
#include "workspace/form_manager.h"
#include "workspace/logon/db_to_db_logon_form.h"
#include "workspace/mdi_pager.h"
#include "workspace/qt_text.h"
#include "workspace/sql/sql_form.h"
#include "workspace/sql/statement_runner.h"
#include "workspace/start_task_dlg.h"
#include "workspace/support_services.h"

namespace tessaport {

namespace {

// One session kind: the name passed to RunWizard, the extension without a dot, and the Qt name
// filter.
struct TSessionFilter {
    const char* kind;
    const char* extension;
    const char* filter;
};

// Qt filters take "Description (*.ext)"; each names the session kind as
// the menus do.
const TSessionFilter kSessionFilters[] = {
    {"TableToTable", "uld", "Table To Table Session (*.uld)"},
    {"QueryToTable", "ulq", "Query To Table Session (*.ulq)"},
    {"TableSetToTableSet", "ula", "Tables To Tables Session (*.ula)"},
    {"TableSetToTable", "uls", "Similar Tables To 1 Table Session (*.uls)"},
};

// Qt tiles in a grid only: "Tile Horizontally" stacks the windows, each as
// wide as the area; "Tile Vertically" puts them side by side, each as high.
void TileSubWindows(QMdiArea& area, Qt::Orientation orientation) {
    // Minimized and hidden windows are left where they are and take no share of the area.
    QList<QMdiSubWindow*> windows;
    for (QMdiSubWindow* window : area.subWindowList())
        if (!window->isMinimized() && !window->isHidden()) windows << window;
    const int count = static_cast<int>(windows.size());
    const QRect space = area.viewport()->rect();
    for (int i = 0; i < count; ++i) {
        QMdiSubWindow& window = *windows[i];
        window.showNormal();
        if (orientation == Qt::Horizontal) {
            // Each edge is computed from the whole height, so rounding never leaves a gap. For
            // example, with a height of 100 and 3 windows the tops are 0, 33 and 66 and the
            // heights are 33, 33 and 34.
            const int top = space.height() * i / count;
            window.setGeometry(0, top, space.width(), space.height() * (i + 1) / count - top);
        } else {
            const int left = space.width() * i / count;
            window.setGeometry(left, 0, space.width() * (i + 1) / count - left, space.height());
        }
    }
}

// A function-local static, built on first use. An unset runner tests false and RunWizard reports
// it as missing.
TMainForm::TWizardRunner& WizardRunner() {
    static TMainForm::TWizardRunner runner;
    return runner;
}

}  // namespace

// The same kind of holder as WizardRunner, for the callback that VerifySession calls.
TMainForm::TSessionVerifier& SessionVerifier() {
    static TMainForm::TSessionVerifier verifier;
    return verifier;
}

void TMainForm::SetWizardRunner(TWizardRunner runner) {
    WizardRunner() = std::move(runner);
}

void TMainForm::SetSessionVerifier(TSessionVerifier verifier) {
    SessionVerifier() = std::move(verifier);
}

TMainForm::TMainForm(TDBToDB& app, QWidget* parent)
    : QMainWindow(parent), ui_(std::make_unique<Ui::TMainForm>()), app_(app) {
    ui_->setupUi(this);
    // Creation order: logon dialog and dialog factory, facades, form
    // manager and workspace, the two tree views.
    logonForm_ = std::make_unique<TDBToDBLogonForm>(*app_.SourceDBObjectFactory(), *app_.TargetDBObjectFactory(), this);
    dialogFactory_ = std::make_unique<TDialogFactory>(
        [this](const std::string& kind, const std::string& file) {
            if (file == "?")
                OpenSessionCommand(kind);
            else
                RunWizard(kind, file);
        });
    sourceFacade_ = std::make_unique<TDBFacade>();
    sourceFacade_->SetFactory(app_.SourceDBObjectFactory());
    targetFacade_ = std::make_unique<TDBFacade>();
    targetFacade_->SetFactory(app_.TargetDBObjectFactory());
    formManager_ = std::make_unique<TDBConvertFormManager>(*this, *ui_->mdiClient, *ui_->pgcChild,
                                                           *app_.SourceDBObjectFactory(), *app_.TargetDBObjectFactory());
    workspace_ = std::make_unique<TWorkspace>(*formManager_);
    // Each menu is parented to its tree, so it is freed with the tree; both offer the same four
    // wizard commands.
    auto* sourceMenu = new QMenu(ui_->tvSourceDB);
    sourceMenu->setObjectName("pmSourceDBTree");
    auto* targetMenu = new QMenu(ui_->tvTargetDB);
    targetMenu->setObjectName("pmTargetDBTree");
    for (QMenu* menu : {sourceMenu, targetMenu})
        menu->addActions({ui_->actTableToTable, ui_->actQueryToTable, ui_->actTablesToTables, ui_->actTablesToTable});
    sourceView_ = std::make_unique<TDBObjectView>(*ui_->tvSourceDB, *ui_->lblSourceSchema, *ui_->cbbSourceSchema,
                                                  *sourceMenu, [this] { ViewData(*sourceView_, "Source"); });
    targetView_ = std::make_unique<TDBObjectView>(*ui_->tvTargetDB, *ui_->lblTargetSchema, *ui_->cbbTargetSchema,
                                                  *targetMenu, [this] { ViewData(*targetView_, "Target"); });
    for (auto [tree, menu] : {std::pair{ui_->tvSourceDB, sourceMenu}, std::pair{ui_->tvTargetDB, targetMenu}}) {
        // The position arrives in viewport coordinates, so it is mapped from the viewport rather
        // than from the tree.
        connect(tree, &QTreeWidget::customContextMenuRequested, this,
                [tree, menu](const QPoint& position) { menu->popup(tree->viewport()->mapToGlobal(position)); });
    }
    ui_->About1->setText(tr("&About Tessaport"));
    // The database tabs carry the names they have after logon from the start.
    ui_->pgDBs->setTabText(0, ToQt(sourceFacade_->KindName() + " (Source)"));
    ui_->pgDBs->setTabText(1, ToQt(targetFacade_->KindName() + " (Target)"));
    setWindowTitle(tr("Tessaport"));
    ui_->pgcChild->setExpanding(false);
    ui_->pgcChild->setDocumentMode(true);
    BuildToolbar();
    BuildKeyboard();
    ConnectCommands();
    // Commands start disabled until a logon succeeds.
    SetLoggedOnState(false);
    UpdateWindowCommands();
    // When there is no primary screen, the window is centred on an assumed 1280 by 800 area.
    const QRect screen = QGuiApplication::primaryScreen() != nullptr ? QGuiApplication::primaryScreen()->availableGeometry()
                                                                     : QRect(0, 0, 1280, 800);
    move(screen.center() - rect().center());
}

TMainForm::~TMainForm() {
    // Child windows go before the views and the form manager they use; what
    // they held was offered for saving when the window closed.
    for (TSqlForm* form : findChildren<TSqlForm*>()) form->DiscardChanges();
    formManager_->CloseAll();
}

void TMainForm::BuildToolbar() {
    // A button with an action takes its tooltip and enabled state from that action; one without an
    // action carries its own hint and is enabled through SetLoggedOnState.
    auto button = [this](const char* name, QAction* action, const QString& hint, QStyle::StandardPixmap icon) {
        auto* tool = new QToolButton(ui_->tlbMain);
        tool->setObjectName(name);
        if (action != nullptr) {
            action->setIcon(style()->standardIcon(icon));
            tool->setDefaultAction(action);
        } else {
            tool->setToolTip(hint);
            tool->setStatusTip(hint);
        }
        tool->setIcon(style()->standardIcon(icon));
        tool->setToolButtonStyle(Qt::ToolButtonIconOnly);
        ui_->tlbMain->addWidget(tool);
        return tool;
    };
    auto dropDown = [this](QToolButton* tool, const char* menuName, std::initializer_list<QAction*> actions) {
        auto* menu = new QMenu(tool);
        menu->setObjectName(menuName);
        for (QAction* action : actions) menu->addAction(action);
        tool->setMenu(menu);
        // A click on the body opens the menu.
        tool->setPopupMode(QToolButton::InstantPopup);
    };
    btnLogon_ = button("btnLogon", ui_->actLogon, {}, QStyle::SP_DialogYesButton);
    btnLogoff_ = button("btnLogoff", ui_->actLogoff, {}, QStyle::SP_DialogNoButton);
    ui_->tlbMain->addSeparator();
    // The export drop-down is hinted as "Import" and lists the four wizard commands also found in
    // the tree menus.
    btnExport_ = button("btnExport", nullptr, tr("Import"), QStyle::SP_ArrowRight);
    dropDown(btnExport_, "pmExport",
             {ui_->actTableToTable, ui_->actQueryToTable, ui_->actTablesToTables, ui_->actTablesToTable});
    btnQuery_ = button("btnQuery", nullptr, tr("Sql Query"), QStyle::SP_FileDialogDetailedView);
    dropDown(btnQuery_, "pmQuery", {ui_->actQuerySource, ui_->actQueryTarget});
    btnSession_ = button("btnSession", nullptr, tr("Open Session File"), QStyle::SP_DialogOpenButton);
    dropDown(btnSession_, "pmSession",
             {ui_->actTableToTableSession, ui_->actQueryToTableSession, ui_->actTablesToTablesSession,
              ui_->actTablesToTableSession});
    btnTaskList_ = button("btnTaskList", nullptr, tr("Select Task"), QStyle::SP_FileDialogListView);
    connect(btnTaskList_, &QToolButton::clicked, this, &TMainForm::ShowStartDialog);
}

void TMainForm::BuildKeyboard() {
    // Ctrl+O opens a session file of any kind; its extension picks the wizard.
    actOpenAnySession_ = new QAction(tr("&Any Session File..."), this);
    actOpenAnySession_->setObjectName("actOpenAnySession");
    actOpenAnySession_->setShortcut(QKeySequence::Open);
    // Inserted before the first kind-specific entry, so it heads the menu and the separator sits
    // between it and the four kinds.
    ui_->mnuOpenSession->insertAction(ui_->actTableToTableSession, actOpenAnySession_);
    ui_->mnuOpenSession->insertSeparator(ui_->actTableToTableSession);
    // An empty kind makes OpenSessionCommand offer all session kinds and pick the wizard from the
    // chosen file's extension.
    connect(actOpenAnySession_, &QAction::triggered, this, [this] { OpenSessionCommand({}); });
    // The menu bar opens with F10 as well as with Alt and a letter.
    auto* menuKey = new QShortcut(QKeySequence(Qt::Key_F10), this);
    connect(menuKey, &QShortcut::activated, this, [this] {
        ui_->mnuMain->setFocus(Qt::MenuBarFocusReason);
        ui_->mnuMain->setActiveAction(ui_->mnuFile->menuAction());
    });
}

void TMainForm::ConnectCommands() {
    connect(ui_->actLogon, &QAction::triggered, this, &TMainForm::actLogonExecute);
    connect(ui_->actLogoff, &QAction::triggered, this, &TMainForm::actLogoffExecute);
    connect(ui_->actExit, &QAction::triggered, this, &QWidget::close);
    const std::pair<QAction*, const char*> wizards[] = {{ui_->actTableToTable, "TableToTable"},
                                                        {ui_->actQueryToTable, "QueryToTable"},
                                                        {ui_->actTablesToTables, "TableSetToTableSet"},
                                                        {ui_->actTablesToTable, "TableSetToTable"}};
    for (const auto& [action, kind] : wizards)
        connect(action, &QAction::triggered, this, [this, kind = std::string(kind)] { RunWizard(kind); });
    const std::pair<QAction*, const char*> sessions[] = {{ui_->actTableToTableSession, "TableToTable"},
                                                         {ui_->actQueryToTableSession, "QueryToTable"},
                                                         {ui_->actTablesToTablesSession, "TableSetToTableSet"},
                                                         {ui_->actTablesToTableSession, "TableSetToTable"}};
    for (const auto& [action, kind] : sessions)
        connect(action, &QAction::triggered, this, [this, kind = std::string(kind)] { OpenSessionCommand(kind); });
    connect(ui_->actQuerySource, &QAction::triggered, this,
            [this] { formManager_->NewSourceQuery(SqlPrefix("Source")); });
    connect(ui_->actQueryTarget, &QAction::triggered, this,
            [this] { formManager_->NewTargetQuery(SqlPrefix("Target")); });
    connect(ui_->actOpenSourceSql, &QAction::triggered, this, [this] {
        // An empty path opens nothing.
        if (const std::string path = ChooseSqlFile(this, false); !path.empty())
            formManager_->OpenSourceSqlFile(path, SqlPrefix("Source"));
    });
    connect(ui_->actOpenTargetSql, &QAction::triggered, this, [this] {
        if (const std::string path = ChooseSqlFile(this, false); !path.empty())
            formManager_->OpenTargetSqlFile(path, SqlPrefix("Target"));
    });
    connect(ui_->actCreateBatchFile, &QAction::triggered, this, [this] { ShowBatchFileDialog(app_, this); });
    connect(ui_->actVerifySession, &QAction::triggered, this, &TMainForm::VerifySessionCommand);
    connect(ui_->DatabaseInformation1, &QAction::triggered, this, [this] {
        TDBInfoDlg dialog(app_, this);
        dialog.exec();
    });
    connect(ui_->ScheduledTasks1, &QAction::triggered, this, [this] { formManager_->ShowTaskList(); });
    connect(ui_->ShowLog1, &QAction::triggered, this, [this] { formManager_->ShowLog(); });
    connect(ui_->OpenExceptionFile1, &QAction::triggered, this, [this] {
        const std::string path = GetExceptionLogFile(app_.ApplicationName());
        OpenConfiguredAddress(this, "file://" + path, "exception.log");
    });
    connect(ui_->Content1, &QAction::triggered, this, [this] { OpenHelpTopic("index.html"); });
    connect(ui_->Home1, &QAction::triggered, this,
            [this] { OpenConfiguredAddress(this, TAppConfig::Homepage(), "Homepage"); });
    connect(ui_->SupportEmail1, &QAction::triggered, this,
            [this] { OpenConfiguredAddress(this, TAppConfig::SupportEmail(), "Support Email"); });
    connect(ui_->mniCheckUpdate1, &QAction::triggered, this, [this] { ShowCheckUpdate(this); });
    connect(ui_->About1, &QAction::triggered, this, [this] { ShowAboutBox(this); });

    QMdiArea* area = ui_->mdiClient;
    // "Arrange" uses Qt's own grid tiling; the two directional tilings go through TileSubWindows.
    connect(ui_->WindowArrange1, &QAction::triggered, area, &QMdiArea::tileSubWindows);
    connect(ui_->WindowCascade1, &QAction::triggered, area, &QMdiArea::cascadeSubWindows);
    connect(ui_->WindowClose1, &QAction::triggered, area, &QMdiArea::closeActiveSubWindow);
    connect(ui_->WindowMinimizeAll1, &QAction::triggered, this, [area] {
        for (QMdiSubWindow* window : area->subWindowList()) window->showMinimized();
    });
    connect(ui_->WindowTileHorizontal1, &QAction::triggered, this, [area] { TileSubWindows(*area, Qt::Horizontal); });
    connect(ui_->WindowTileVertical1, &QAction::triggered, this, [area] { TileSubWindows(*area, Qt::Vertical); });
    // Activation and tab clicks are the points where the set of child windows is checked again.
    connect(area, &QMdiArea::subWindowActivated, this, [this] { UpdateWindowCommands(); });
    connect(ui_->pgcChild, &QTabBar::tabBarClicked, this, [this] { UpdateWindowCommands(); });
}

void TMainForm::UpdateWindowCommands() {
    // Every window command is usable only while at least one child window exists, whatever the
    // logon state.
    const bool any = !ui_->mdiClient->subWindowList().isEmpty();
    for (QAction* action : {ui_->WindowArrange1, ui_->WindowCascade1, ui_->WindowClose1, ui_->WindowMinimizeAll1,
                            ui_->WindowTileHorizontal1, ui_->WindowTileVertical1})
        action->setEnabled(any);
}

void TMainForm::SetLoggedOnState(bool loggedOn) {
    loggedOn_ = loggedOn;
    // Logon is enabled exactly when everything else in this method is disabled.
    ui_->actLogon->setEnabled(!loggedOn);
    for (QAction* action :
         {ui_->actLogoff, ui_->actTableToTable, ui_->actQueryToTable, ui_->actTablesToTables, ui_->actTablesToTable,
          ui_->actTableToTableSession, ui_->actQueryToTableSession, ui_->actTablesToTablesSession,
          ui_->actTablesToTableSession, ui_->actQuerySource, ui_->actQueryTarget, ui_->actOpenSourceSql,
          ui_->actOpenTargetSql, ui_->actCreateBatchFile, ui_->actVerifySession})
        action->setEnabled(loggedOn);
    for (QToolButton* button : {btnExport_, btnSession_, btnTaskList_, btnQuery_}) button->setEnabled(loggedOn);
    ui_->mnuOpenSession->setEnabled(loggedOn);
    actOpenAnySession_->setEnabled(loggedOn);
}

void TMainForm::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    // Only the first show starts the logon; showing the window again later does nothing here.
    if (shownOnce_) return;
    shownOnce_ = true;
    // After the window is on screen: the logon first, then the start dialog.
    QTimer::singleShot(0, this, [this] {
        if (!sourceFacade_->IsConnected() || !targetFacade_->IsConnected()) actLogonExecute();
        // Connection is checked again after the logon, so a cancelled or failed logon shows no
        // start dialog.
        if (sourceFacade_->IsConnected() && targetFacade_->IsConnected()) dialogFactory_->ShowStartDialogOnce(this);
    });
}

void TMainForm::actLogonExecute() {
    // When logon does not leave both databases connected, the window state stays as it was.
    if (!logonForm_->Execute()) return;
    SetLoggedOnState(true);
    const std::string sourceKind = sourceFacade_->KindName();
    const std::string targetKind = targetFacade_->KindName();
    sourceView_->Fill(*app_.SourceDBObjectFactory());
    ui_->pgDBs->setTabText(0, ToQt(sourceKind + " (Source)"));
    targetView_->Fill(*app_.TargetDBObjectFactory());
    ui_->pgDBs->setTabText(1, ToQt(targetKind + " (Target)"));
    // For example, source kind A and target kind B give "Tessaport -- Source A: <source text>
    // Target B: <target text>".
    setWindowTitle(ToQt("Tessaport -- Source " + sourceKind + ": " + sourceFacade_->ConnectionText() + "  Target " +
                        targetKind + ": " + targetFacade_->ConnectionText()));
}

bool TMainForm::StopAllAndWait() {
    for (TDBObjectFactory* factory : {app_.SourceDBObjectFactory(), app_.TargetDBObjectFactory()}) {
        // A missing factory or one without a connection has nothing to stop.
        if (factory == nullptr || !factory->GetLogon().HasConnection()) continue;
        // The first stop that is refused ends the loop, so the target is not stopped when the
        // source was refused.
        if (!StopHolderAndWait(this, factory->GetConnection())) return false;
    }
    return true;
}

void TMainForm::closeEvent(QCloseEvent* event) {
    // Each SQL window with unsaved SQL asks first (Cancel keeps them all) and
    // stops its own statement; then whatever else runs is stopped.
    formManager_->CloseAll();
    // A page left open means the user cancelled saving, and the window stays open.
    if (formManager_->PageCount() > 0 || !StopAllAndWait()) {
        event->ignore();
        return;
    }
    QMainWindow::closeEvent(event);
}

void TMainForm::actLogoffExecute() {
    // Unsaved SQL is offered for saving while its connection is still there;
    // then nothing may still run on a connection when it closes: its
    // statements' handles go with it.
    formManager_->CloseAll();
    if (formManager_->PageCount() > 0) return;
    if (!StopAllAndWait()) return;
    try {
        // The source logs off first. A false result or an exception ends the logoff with the
        // logged-on state and both trees as they were.
        if (!sourceFacade_->Logoff()) return;
        if (!targetFacade_->Logoff()) return;
    } catch (const std::exception& error) {
        QMessageBox::warning(this, tr("Tessaport"), ToQt(error.what()));
        return;
    }
    SetLoggedOnState(false);
    sourceView_->Clear();
    targetView_->Clear();
    setWindowTitle(tr("Tessaport -- Not Logged On"));
    formManager_->CloseAll();
}

void TMainForm::ShowStartDialog() {
    dialogFactory_->ShowStartDialog(this);
}

void TMainForm::ViewData(TDBObjectView& view, const std::string& side) {
    const std::string object = view.SelectedObject();
    // The chosen facade's kind only words the message for an empty selection.
    const std::string kind = (side == "Source" ? sourceFacade_ : targetFacade_)->KindName();
    if (object.empty()) {
        QMessageBox::information(this, tr("Tessaport"), ToQt("Please select a " + kind + " table or view."));
        return;
    }
    TDBObjectFactory& factory = side == "Source" ? *app_.SourceDBObjectFactory() : *app_.TargetDBObjectFactory();
    // The dictionary of that side qualifies the table with the view's current schema.
    const std::string sql = "select * from " + factory.GetDictionary().QualifiedTableName(view.CurrentSchema(), object);
    if (side == "Source")
        ViewSourceData(sql);
    else
        ViewTargetData(sql);
}

std::string TMainForm::SqlPrefix(const std::string& side) const {
    // For example, "Source" with a facade kind of X gives "Source X:".
    return side + " " + (side == "Source" ? sourceFacade_ : targetFacade_)->KindName() + ":";
}

TSqlForm* TMainForm::ViewSourceData(const std::string& sql) {
    return formManager_->RunSourceSql(sql, SqlPrefix("Source"));
}

TSqlForm* TMainForm::ViewTargetData(const std::string& sql) {
    return formManager_->RunTargetSql(sql, SqlPrefix("Target"));
}


void TMainForm::RunWizard(const std::string& kind, const std::string& sessionFile) {
    // The session file is added to the log line only when one is given.
    TLog::GetGlobalLogger().Debug("Wizard " + kind + (sessionFile.empty() ? "" : ": " + sessionFile));
    if (!WizardRunner()) {
        QMessageBox::information(this, tr("Tessaport"), tr("The conversion wizard is not part of this program."));
        return;
    }
    try {
        WizardRunner()(*this, kind, sessionFile);
    } catch (const std::exception& error) {
        // A session file that does not load: the wizard was never shown.
        TLog::GetGlobalLogger().Error("Wizard " + kind + ": " + error.what());
        QMessageBox::warning(this, tr("Tessaport"), ToQt(error.what()));
    }
    // Runs whether the wizard succeeded, failed or is missing, so the main window comes to the
    // front again.
    raise();
    activateWindow();
}

void TMainForm::OpenSessionCommand(const std::string& kind) {
    if (kind.empty()) {
        QStringList filters{tr("Session Files (*.uld *.ulq *.ula *.uls)")};
        for (const TSessionFilter& filter : kSessionFilters) filters << tr(filter.filter);
        QFileDialog dialog(this);
        dialog.setObjectName("dlgOpenForm");
        dialog.setFileMode(QFileDialog::ExistingFile);
        dialog.setNameFilters(filters);
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return;
        const std::string path = FromQt(dialog.selectedFiles().first());
        // The extension is lowercased, so ".ULD" matches "uld" just as ".uld" does.
        const std::string extension = LowerCase(std::filesystem::path(path).extension().string());
        for (const TSessionFilter& filter : kSessionFilters)
            if (extension == std::string(".") + filter.extension) return RunWizard(filter.kind, path);
        QMessageBox::information(this, tr("Tessaport"),
                                 ToQt("\"" + path + "\" is not a session file (.uld, .ulq, .ula or .uls)."));
        return;
    }
    // A kind not found in the table opens no dialog and does nothing.
    for (const TSessionFilter& filter : kSessionFilters) {
        if (kind != filter.kind) continue;
        QFileDialog dialog(this);
        dialog.setObjectName("dlgOpenForm");
        dialog.setFileMode(QFileDialog::ExistingFile);
        dialog.setDefaultSuffix(filter.extension);
        dialog.setNameFilter(tr(filter.filter));
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return;
        RunWizard(kind, FromQt(dialog.selectedFiles().first()));
        return;
    }
}

void TMainForm::VerifySessionCommand() {
    QStringList filters;
    QString patterns;
    for (const TSessionFilter& filter : kSessionFilters) {
        filters << tr(filter.filter);
        patterns += QStringLiteral(" *.") + QString::fromLatin1(filter.extension);
    }
    // Built from the table and put first, so the default filter is "Session Files (*.uld *.ulq
    // *.ula *.uls)".
    filters.prepend(tr("Session Files (%1)").arg(patterns.trimmed()));
    QFileDialog dialog(this);
    dialog.setObjectName("dlgVerifySession");
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setNameFilters(filters);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return;
    VerifySession(FromQt(dialog.selectedFiles().first()));
}

void TMainForm::VerifySession(const std::string& sessionFile) {
    TLog::GetGlobalLogger().Debug("Verify session: " + sessionFile);
    // Unlike RunWizard, this does not raise the window afterwards.
    if (!SessionVerifier()) {
        QMessageBox::information(this, tr("Tessaport"), tr("Verifying sessions is not part of this program."));
        return;
    }
    try {
        SessionVerifier()(*this, sessionFile);
    } catch (const std::exception& error) {
        TLog::GetGlobalLogger().Error("Verify session: " + std::string(error.what()));
        QMessageBox::warning(this, tr("Tessaport"), ToQt(error.what()));
    }
}

void TMainForm::OpenHelpTopic(const std::string& topic) {
    // Qualified with the namespace so the call reaches the free function rather than this member.
    tessaport::OpenHelpTopic(this, topic);
}

}  // namespace tessaport
