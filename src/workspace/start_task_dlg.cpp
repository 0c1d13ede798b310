/*
 * Builds the start dialog: for each kind of task, a row of buttons, wired from the kKinds table,
 * that starts a new wizard, opens a session or reopens a recent one. A choice is stored and
 * accepts the dialog. The runner is called only later, through RunChoice, after exec has returned.
 * TDialogFactory shows the dialog on demand, or once per factory when the launch setting allows
 * it.
 */
#include "workspace/start_task_dlg.h"

#include <QMenu>
#include <QStyle>

#include "app/app_settings.h"
#include "session/recent_file_list.h"
#include "ui_start_task_dlg.h"
#include "workspace/qt_text.h"

namespace tessaport {

namespace {

// Member pointers let one loop wire the generated widgets of every kind. Each entry names one
// row's widgets, its recent-list key and its icon.
struct TKindLinks {
    const char* kind;
    const char* recentKey;
    QToolButton* Ui::TStartTaskDlg::*newImage;
    QCommandLinkButton* Ui::TStartTaskDlg::*newLink;
    QToolButton* Ui::TStartTaskDlg::*openImage;
    QCommandLinkButton* Ui::TStartTaskDlg::*openLink;
    QToolButton* Ui::TStartTaskDlg::*recent;
    QStyle::StandardPixmap picture;
};

// The kind string is what the runner receives; the recent key selects that kind's list of session
// files.
const TKindLinks kKinds[] = {
    {"TableToTable", "TableSessions", &Ui::TStartTaskDlg::imgWizardTable, &Ui::TStartTaskDlg::lnkNewTable,
     &Ui::TStartTaskDlg::imgSessionTable, &Ui::TStartTaskDlg::lnkOpenTable, &Ui::TStartTaskDlg::btnRecentTable,
     QStyle::SP_FileIcon},
    {"QueryToTable", "QuerySessions", &Ui::TStartTaskDlg::imgWizardQuery, &Ui::TStartTaskDlg::lnkNewQuery,
     &Ui::TStartTaskDlg::imgSessionQuery, &Ui::TStartTaskDlg::lnkOpenQuery, &Ui::TStartTaskDlg::btnRecentQuery,
     QStyle::SP_FileDialogContentsView},
    {"TableSetToTableSet", "AllSessions", &Ui::TStartTaskDlg::imgWizardAll, &Ui::TStartTaskDlg::lnkNewAll,
     &Ui::TStartTaskDlg::imgSessionAll, &Ui::TStartTaskDlg::lnkOpenAll, &Ui::TStartTaskDlg::btnRecentAll,
     QStyle::SP_DirIcon},
    {"TableSetToTable", "SimilarTablesSessions", &Ui::TStartTaskDlg::imgWizardSimilar,
     &Ui::TStartTaskDlg::lnkNewSimilar, &Ui::TStartTaskDlg::imgSessionSimilar, &Ui::TStartTaskDlg::lnkOpenSimilar,
     &Ui::TStartTaskDlg::btnRecentSimilar, QStyle::SP_FileDialogListView},
};

}  // namespace

// An unknown kind gives an empty list.
std::vector<std::string> TStartTaskDlg::RecentSessions(const std::string& kind) {
    for (const TKindLinks& links : kKinds)
        if (kind == links.kind) return TRecentFileList(links.recentKey).Items();
    return {};
}

TStartTaskDlg::TStartTaskDlg(TTaskRunner runner, QWidget* parent)
    : QDialog(parent), ui_(std::make_unique<Ui::TStartTaskDlg>()), runner_(std::move(runner)) {
    ui_->setupUi(this);
    // The designed size, wider where the links' captions need it.
    setFixedSize(size().expandedTo(sizeHint()));
    for (const TKindLinks& links : kKinds) {
        const std::string kind = links.kind;
        const QIcon icon = style()->standardIcon(links.picture);
        // The new and open images of a kind share one standard icon.
        for (QToolButton* image : {ui_.get()->*links.newImage, ui_.get()->*links.openImage}) image->setIcon(icon);
        connect(ui_.get()->*links.newImage, &QToolButton::clicked, this, [this, kind] { Choose(kind, {}); });
        connect(ui_.get()->*links.newLink, &QCommandLinkButton::clicked, this, [this, kind] { Choose(kind, {}); });
        // The open buttons, and the recent button itself, pass "?" as the session file. Only the
        // menu entries pass a real path.
        connect(ui_.get()->*links.openImage, &QToolButton::clicked, this, [this, kind] { Choose(kind, "?"); });
        connect(ui_.get()->*links.openLink, &QCommandLinkButton::clicked, this, [this, kind] { Choose(kind, "?"); });
        QToolButton* recent = ui_.get()->*links.recent;
        connect(recent, &QToolButton::clicked, this, [this, kind] { Choose(kind, "?"); });
        auto* menu = new QMenu(recent);
        menu->setObjectName(recent->objectName() + "Menu");
        // The menu is filled once, when the dialog is built, from the recent list as it is then.
        for (const std::string& file : TRecentFileList(links.recentKey).Items()) {
            // Paths are shown as they are: no accelerator characters.
            QAction* entry = menu->addAction(ToQt(file).replace('&', "&&"));
            // The entry's data keeps the path unescaped, unlike its caption.
            entry->setData(ToQt(file));
            connect(entry, &QAction::triggered, this, [this, kind, file] { Choose(kind, file); });
        }
        recent->setMenu(menu);
        recent->setEnabled(true);
    }
    // The box shows the inverse of the launch setting and writes it back as soon as it is toggled.
    ui_->chkNotShow->setChecked(!UAppSettings::ShowLaunch());
    connect(ui_->chkNotShow, &QCheckBox::toggled, this, [](bool checked) { UAppSettings::SetShowLaunch(!checked); });
    connect(ui_->btnClose, &QPushButton::clicked, this, &QDialog::reject);
}

TStartTaskDlg::~TStartTaskDlg() = default;

// Stores the choice, then accepts the dialog, so exec returns Accepted.
void TStartTaskDlg::Choose(const std::string& kind, const std::string& sessionFile) {
    chosenKind_ = kind;
    chosenFile_ = sessionFile;
    accept();
}

void TStartTaskDlg::RunChoice() {
    // Nothing runs when the dialog was closed without a choice or when no runner was given.
    if (!chosenKind_.empty() && runner_) runner_(chosenKind_, chosenFile_);
}

void TDialogFactory::ShowStartDialog(QWidget* parent) {
    TStartTaskDlg dialog(runner_, parent);
    // The task starts only after exec has returned, so the modal dialog is already closed by then.
    if (dialog.exec() == QDialog::Accepted) dialog.RunChoice();
}

void TDialogFactory::ShowStartDialogOnce(QWidget* parent) {
    // shown_ is set before the dialog shows, so later calls do nothing, whatever was chosen.
    if (shown_ || !UAppSettings::ShowLaunch()) return;
    shown_ = true;
    ShowStartDialog(parent);
}

}  // namespace tessaport
