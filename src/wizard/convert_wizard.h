#pragma once

#include <QPointer>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/object.h"
#include "wizard/framework/wizard_context.h"
#include "wizard/wizard_dlg.h"

class QEventLoop;

namespace tessaport {

class TConvertDlg;
class TConvertSession;
class TConvertSessionViewConfiguration;
class TConvertTypeOptions;
class TConvertUIPackage;
class TSessionManager;

// A conversion wizard: the pages of a session kind, the moves between them
// with the checks before each Next, and the run from the summary page. The
// pages are shown one at a time, each modal to the application; the wizard
// ends when any page is closed.
class TConvertWizard : public TObject {
public:
    TConvertWizard(const TWizardContext& context, std::unique_ptr<TConvertTypeOptions> typeOptions,
                   TSessionManager& manager);
    ~TConvertWizard() override;
    TConvertWizard(const TConvertWizard&) = delete;
    TConvertWizard& operator=(const TConvertWizard&) = delete;

    // Pages, packages, session, configuration and steps; kept out of the
    // constructor for its virtual steps.
    void Build();

    // Shows the first page and returns when the wizard has ended.
    void RunNew();
    // Loads the session file onto the pages and shows the summary page;
    // returns when the wizard has ended. A file that does not load fails
    // before anything is shown.
    void ShowSessionFile(const std::string& fileName);

    // ---- virtual operations, in slot order
    virtual void CreateSourcePages() = 0;
    virtual void CreateMapPage() = 0;
    virtual void FillSteps() = 0;
    virtual void BindPackages() = 0;
    virtual void DestNext() = 0;
    virtual void OpenSummary();

    const std::vector<std::unique_ptr<TWizardDlg>>& Pages() const { return pages_; }
    TWizardDlg& SourcePage() { return *sourcePage_; }
    TWizardDlg& DestPage() { return *destPage_; }
    TWizardDlg& SummaryPage() { return *summaryPage_; }
    TConvertDlg& RunPage() { return *runPage_; }
    TConvertSession& Session() { return *session_; }
    TConvertSessionViewConfiguration& Configuration() { return *configuration_; }
    TConvertUIPackage& Package() { return *package_; }
    const TWizardDlg::TSteps& Steps() const { return steps_; }
    bool Ended() const { return ended_; }

protected:
    const TWizardContext& Context() const { return context_; }
    const TConvertTypeOptions& TypeOptions() const { return *typeOptions_; }
    // The page the session factory names for the type and role, appended
    // to the pages.
    TWizardDlg& AddPage(const std::string& itemType, const std::string& role);
    TWizardDlg& AddPageOfClass(const std::string& className);
    void SetSourcePage(TWizardDlg& page) { sourcePage_ = &page; }
    void AddStep(const std::string& name, const std::string& comment) { steps_.emplace_back(name, comment); }

    // Shows the page and hides the one the user leaves.
    void GoTo(TWizardDlg& from, TWizardDlg& to);
    // A failing step of Next keeps the page and shows why on it.
    void Guarded(TWizardDlg& page, const std::function<void()>& step);
    void ShowSummary();
    // The kinds with one target table: the packages of their pages (the
    // summary page's row selection and miscellaneous packages in the
    // wizard's order), and the target page's Next.
    void BindOneTargetPackages(bool miscFirst);
    void OneTargetDestNext();
    // The source page of the kinds with a set of source tables.
    void CreateSetSourcePage();

private:
    // A new table-to-table session starts on the table selected in the main
    // window's source tree.
    void StartOnChosenTable();
    void SetSourceNext(TWizardDlg& source);
    void WirePage(TWizardDlg& page);
    void SummaryNext();
    void CloseWizard(TWizardDlg& closing);
    void ShowUntilEnded(TWizardDlg& page);

    TWizardContext context_;
    TSessionManager& manager_;
    std::unique_ptr<TConvertTypeOptions> typeOptions_;
    std::vector<std::unique_ptr<TWizardDlg>> pages_;
    TWizardDlg::TSteps steps_;
    TWizardDlg* sourcePage_ = nullptr;
    TWizardDlg* destPage_ = nullptr;
    TWizardDlg* summaryPage_ = nullptr;
    TConvertDlg* runPage_ = nullptr;
    std::unique_ptr<TConvertUIPackage> package_;
    std::unique_ptr<TConvertSession> session_;
    std::unique_ptr<TConvertSessionViewConfiguration> configuration_;
    QPointer<QEventLoop> loop_;
    bool ended_ = false;
    bool closing_ = false;
};

// Table To Table and Query To Table.
class T1To1Wizard : public TConvertWizard {
public:
    using TConvertWizard::TConvertWizard;
    void CreateSourcePages() override;
    void CreateMapPage() override {}
    void FillSteps() override;
    void BindPackages() override;
    void DestNext() override;
};

// Similar Tables To 1 Table. (File sources would have a configuration page
// of their own; this program offers none, so the set wizards have none.)
class TNTo1Wizard : public TConvertWizard {
public:
    using TConvertWizard::TConvertWizard;
    void CreateSourcePages() override;
    void CreateMapPage() override {}
    void FillSteps() override;
    void BindPackages() override;
    void DestNext() override;
};

// Tables To Tables.
class TNToNWizard : public TConvertWizard {
public:
    using TConvertWizard::TConvertWizard;
    void CreateSourcePages() override;
    void CreateMapPage() override;
    void FillSteps() override;
    void BindPackages() override;
    void DestNext() override;

    TWizardDlg& ItemMapPage() { return *itemMapPage_; }

private:
    TWizardDlg* itemMapPage_ = nullptr;
};

// The wizard of a session kind ("TableToTable", ...), built.
std::unique_ptr<TConvertWizard> NewConvertWizard(const TWizardContext& context, const std::string& convertType,
                                                 TSessionManager& manager);

}  // namespace tessaport
