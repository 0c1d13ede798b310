// The wizards' pages, steps and moves for each session kind, over stand-in
// areas: captions, Back and Next with their checks, Cancel ending the whole
// wizard, a session file opening on its summary page, and a controller's
// failure shown on the page instead of ending the program.

#include <gtest/gtest.h>

#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>

#include <string>
#include <utility>
#include <vector>

#include "platform/strings.h"
#include "session/convert_session.h"
#include "wizard/run/convert_dlg.h"
#include "wizard/support/wizard_fixture.h"

namespace tessaport::test {
namespace {

using TSteps = TWizardDlg::TSteps;

// One expected layout per session kind: the page classes' object names in order, the step list the
// wizard reports, and the run page's View caption. The first test walks every case by its kind
// name.
struct TKindCase {
    const char* kind;
    // Object names in the order wizard->Pages() returns them. Their count also bounds the caption
    // loop, which checks each page's title against steps[i].first.
    std::vector<std::string> pages;
    // Each pair's first item is the page caption, which ShownCaption compares against, and its
    // second is the longer step name. steps[i] belongs to Pages()[i].
    TSteps steps;
    // Text of btnView with '&' removed: "View Last" for TableSetToTableSet, "View" for the other
    // three kinds.
    const char* viewCaption;
};

// Shared by Table To Table and Query To Table, which differ only in their first page class.
const TSteps kOneToOneSteps = {{"Source", "Open Source"}, {"Target", "Set Target"}, {"Summary", "Summary"},
                               {"Convert", "Convert Data"}};

// The two kinds with a source set caption their first page "Open Source" rather than "Source".
// Only TableSetToTableSet adds a Map page, for five pages in all.
const TKindCase kKinds[] = {
    {"TableToTable", {"TOpenTableDlg", "TSetTableDlg", "TPreviewSummaryDlg", "TOutputDlg"}, kOneToOneSteps, "View"},
    {"QueryToTable", {"TOpenQueryDlg", "TSetTableDlg", "TPreviewSummaryDlg", "TOutputDlg"}, kOneToOneSteps, "View"},
    {"TableSetToTable",
     {"TSelectSourceDBSchemaDlg", "TSetTableDlg", "TPreviewSummaryDlg", "TOutputAllDlg"},
     {{"Open Source", "Open Source Set"}, {"Target", "Set Target"}, {"Summary", "Summary"}, {"Convert", "Convert Data"}},
     "View"},
    {"TableSetToTableSet",
     {"TSelectSourceDBSchemaDlg", "TSelectDestDBSchemaDlg", "TItemMapDlg", "TSimpleSummaryDlg", "TOutputAllDlg"},
     {{"Open Source", "Open Source Set"},
      {"Target", "Set Target Set"},
      {"Map", "Map Items"},
      {"Summary", "Summary"},
      {"Convert", "Convert Data"}},
     "View Last"},
};

using WizardFlow = TWizardTest;

// Builds each wizard fresh and checks its structure only; no page is shown and no button is
// clicked.
TEST_F(WizardFlow, EachKindHasItsPagesStepsAndCaptions) {
    for (const TKindCase& kind : kKinds) {
        // Tags any failure with the kind, since the same assertions repeat for all four cases.
        SCOPED_TRACE(kind.kind);
        auto wizard = NewWizard(kind.kind);
        std::vector<std::string> pages;
        for (const auto& page : wizard->Pages()) pages.push_back(page->objectName().toStdString());
        EXPECT_EQ(pages, kind.pages);
        EXPECT_EQ(wizard->Steps(), kind.steps);
        // Page i's window title must be the first item of step i, the same caption ShownCaption
        // reports later.
        for (size_t i = 0; i < wizard->Pages().size(); ++i)
            EXPECT_EQ(wizard->Pages()[i]->windowTitle().toStdString(), kind.steps[i].first);
        // The first page has no Back; the others have.
        EXPECT_TRUE(Child<QPushButton>(wizard->SourcePage(), "btnBack").isHidden());
        // DestPage is the second page of every kind, so it always carries Back.
        EXPECT_FALSE(Child<QPushButton>(wizard->DestPage(), "btnBack").isHidden());
        EXPECT_EQ(Child<QPushButton>(wizard->RunPage(), "btnView").text().remove('&').toStdString(), kind.viewCaption);
        // The run page runs as soon as it is reached: Stop instead of Next.
        EXPECT_TRUE(Child<QPushButton>(wizard->RunPage(), "btnNext").isHidden());
        // Stop exists before any run but stays disabled until a run starts.
        EXPECT_FALSE(Child<QPushButton>(wizard->RunPage(), "btnStop").isEnabled());
    }
}

TEST_F(WizardFlow, NextChecksTheAreaOfThePageAndBackGoesToThePageBefore) {
    auto wizard = NewWizard("TableToTable");
    wizard->SourcePage().show();
    TStandInLog& log = TStandInLog::Get();

    // Naming a controller in refusing makes its check fail, so Next leaves the Source page
    // showing.
    log.refusing = "T1ItemSourceSetController";
    Click(wizard->SourcePage(), "btnNext");
    EXPECT_EQ(ShownCaption(*wizard), "Source");
    log.refusing.clear();
    Click(wizard->SourcePage(), "btnNext");
    EXPECT_EQ(ShownCaption(*wizard), "Target");
    Click(wizard->DestPage(), "btnBack");
    EXPECT_EQ(ShownCaption(*wizard), "Source");
    // Forward again, so the Target page shows before the logged Next.
    Click(wizard->SourcePage(), "btnNext");

    // The target's Next checks the target, then the column map, saves the
    // map and shows the summary of the session.
    log.calls.clear();
    Click(wizard->DestPage(), "btnNext");
    EXPECT_EQ(ShownCaption(*wizard), "Summary");
    const std::vector<std::string> expected = {"T1ItemDestSetController.Validate",
                                               "TTableFieldMapController.Validate", "TTableFieldMapController.Save",
                                               "TGridPreviewController.PreviewChanged"};
    EXPECT_EQ(log.calls, expected);
    // rfind at position 0 tests that the summary text starts with the session description. "\r\n"
    // is replaced by "\n" to match the line breaks toPlainText returns.
    EXPECT_EQ(Child<QPlainTextEdit>(wizard->SummaryPage(), "memSummary")
                  .toPlainText()
                  .toStdString()
                  .rfind(ReplaceAll(wizard->Session().GetDescription(), "\r\n", "\n"), 0),
              0u);
    Click(wizard->SummaryPage(), "btnBack");
    EXPECT_EQ(ShownCaption(*wizard), "Target");

    // A controller that fails: its message on the page, which stays.
    log.failing = "TTableFieldMapController";
    // Arms an answer for the next message box and records whether it showed and its text, so the
    // click below does not block.
    const auto box = AnswerNextMessageBox();
    Click(wizard->DestPage(), "btnNext");
    EXPECT_TRUE(box->shown);
    EXPECT_EQ(box->text, "The TTableFieldMapController went wrong");
    EXPECT_EQ(ShownCaption(*wizard), "Target");
    // The error neither ends the wizard nor moves it off the Target page.
    EXPECT_FALSE(wizard->Ended());
}

// The Map page has no accessor on the wizard, so the test reaches it through Shown.
TEST_F(WizardFlow, TablesToTablesGoesThroughTheMapPageBothWays) {
    auto wizard = NewWizard("TableSetToTableSet");
    wizard->SourcePage().show();
    Click(wizard->SourcePage(), "btnNext");
    EXPECT_EQ(ShownCaption(*wizard), "Target");
    Click(wizard->DestPage(), "btnNext");
    EXPECT_EQ(ShownCaption(*wizard), "Map");
    // Refusing the map controller keeps the Map page on Next.
    TStandInLog::Get().refusing = "TNToNItemMapController";
    Click(*Shown(*wizard), "btnNext");
    EXPECT_EQ(ShownCaption(*wizard), "Map");
    TStandInLog::Get().refusing.clear();
    Click(*Shown(*wizard), "btnNext");
    EXPECT_EQ(ShownCaption(*wizard), "Summary");
    Click(wizard->SummaryPage(), "btnBack");
    EXPECT_EQ(ShownCaption(*wizard), "Map");
    Click(*Shown(*wizard), "btnBack");
    EXPECT_EQ(ShownCaption(*wizard), "Target");
}

// The ticked tables are taken before the source set is validated and its selection collected. The
// first three logged calls must come in exactly that order.
TEST_F(WizardFlow, SimilarTablesTakeTheTickedTablesBeforeTheTarget) {
    auto wizard = NewWizard("TableSetToTable");
    wizard->SourcePage().show();
    Click(wizard->SourcePage(), "btnNext");
    EXPECT_EQ(ShownCaption(*wizard), "Target");
    const std::vector<std::string>& calls = TStandInLog::Get().calls;
    // ASSERT stops the test before indexing if fewer than three calls were logged.
    ASSERT_GE(calls.size(), 3u);
    EXPECT_EQ(calls[0], "TNItemSourceSetController.TakeTickedItems");
    EXPECT_EQ(calls[1], "TNItemSourceSetController.Validate");
    EXPECT_EQ(calls[2], "TNItemSourceSetController.CollectSelection");
}

// RunNew blocks until the wizard ends, so the clicks are queued with Later and run from inside its
// event loop.
TEST_F(WizardFlow, CancelOnTheSecondPageEndsTheWholeWizard) {
    auto wizard = NewWizard("TableToTable");
    Later([&] {
        Click(wizard->SourcePage(), "btnNext");
        // Cancel on the second page rather than the first shows that it ends the whole wizard, not
        // just one page.
        Click(wizard->DestPage(), "btnCancel");
    });
    wizard->RunNew();  // returns once the wizard has ended
    EXPECT_TRUE(wizard->Ended());
    // Once ended, the wizard shows no page at all.
    EXPECT_EQ(Shown(*wizard), nullptr);
}

// ShowSessionFile also blocks. Every read and click happens in the Later step, which must end the
// wizard with Cancel so the call returns.
TEST_F(WizardFlow, ASessionFileOpensOnItsSummaryPage) {
    const std::string file = OrdersSessionFile();
    auto wizard = NewWizard("TableToTable");
    std::string first, description, back;
    Later([&] {
        first = ShownCaption(*wizard);
        description = Child<QPlainTextEdit>(wizard->SummaryPage(), "memSummary").toPlainText().toStdString();
        Click(wizard->SummaryPage(), "btnBack");
        back = ShownCaption(*wizard);
        Click(*Shown(*wizard), "btnCancel");
    });
    wizard->ShowSessionFile(file);
    EXPECT_EQ(first, "Summary");
    // The summary holds two lines: the source set's description after "From : " and the target
    // set's display name after "To : ".
    EXPECT_EQ(description, "From : " + wizard->Session().SourceSetOptions().GetDescription() + "\nTo : " +
                               wizard->Session().DestSetOptions().GetDisplayName());
    EXPECT_NE(description.find("ORDERS"), std::string::npos) << description;
    // Back from a loaded session's summary leads to the Target page.
    EXPECT_EQ(back, "Target");
    EXPECT_TRUE(wizard->Ended());
    // The loaded session keeps the path it was opened from.
    EXPECT_EQ(wizard->Session().FileName(), file);
}

TEST_F(WizardFlow, ASessionFileThatDoesNotLoadShowsNoPage) {
    auto wizard = NewWizard("TableToTable");
    // A missing file makes ShowSessionFile throw before any page shows, and the wizard is not
    // counted as ended.
    EXPECT_THROW(wizard->ShowSessionFile(target_.Path("missing.uld")), std::exception);
    EXPECT_EQ(Shown(*wizard), nullptr);
    EXPECT_FALSE(wizard->Ended());
}

}  // namespace
}  // namespace tessaport::test
