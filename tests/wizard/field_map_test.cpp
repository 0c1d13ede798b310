// The column map of the kinds with one target table, on real source rows
// and a real target table: auto-map by name, by cleaned name and by
// position, the date format proposed from the sample values, the checks
// before Next, and the map kept in the session's options and as map text.

#include <gtest/gtest.h>

#include <QComboBox>
#include <QPushButton>
#include <QTableWidget>

#include <string>
#include <vector>

#include "platform/strings.h"
#include "session/session_file.h"
#include "wizard/map/field_map.h"
#include "wizard/map/fields_mapper.h"
#include "wizard/map/map_fields_dlg.h"
#include "wizard/support/map_session_fixture.h"

namespace tessaport::test {
namespace {

// In the field grid, column 0 of a row holds the include check, column 2 a combo of target columns
// and column 3 a combo of date formats. These helpers read and set them.
std::string Target(QTableWidget& grid, int row) {
    return qobject_cast<QComboBox*>(grid.cellWidget(row, 2))->currentText().toStdString();
}
std::string Format(QTableWidget& grid, int row) {
    return qobject_cast<QComboBox*>(grid.cellWidget(row, 3))->currentText().toStdString();
}
bool Included(QTableWidget& grid, int row) {
    return grid.item(row, 0)->checkState() == Qt::Checked;
}
void SetIncluded(QTableWidget& grid, int row, bool included) {
    grid.item(row, 0)->setCheckState(included ? Qt::Checked : Qt::Unchecked);
}
// As the user picks a target from the row's list.
void ChooseTarget(QTableWidget& grid, int row, const std::string& name) {
    auto* box = qobject_cast<QComboBox*>(grid.cellWidget(row, 2));
    // MatchFixedString matches the whole text without regard to case. A name not in the list gives
    // index -1, which leaves the row with no target chosen.
    box->setCurrentIndex(box->findText(QString::fromStdString(name), Qt::MatchFixedString));
}
void TypeFormat(QTableWidget& grid, int row, const std::string& format) {
    // setCurrentText on the format combo puts the text in its edit field, as typing would, rather
    // than picking a list entry.
    qobject_cast<QComboBox*>(grid.cellWidget(row, 3))->setCurrentText(QString::fromStdString(format));
}

// Fixture for the column map: it builds the field map controller the way the wizard does and binds
// it to a page's controls.
class FieldMapTest : public TMapSessionTest {
protected:
    // The controller as the wizard makes it, bound to the page's controls.
    void Bind(TConvertSession& session, QWidget& page) {
        context_ = ContextOf(session);
        package_.InitByForm(page);
        // The controller class is named by sessions_ for the session's type options and made
        // through the registry. The item options must be set before Init.
        controller_ = Registry().NewControllerAs<TTableFieldMapController>(
            sessions_->NewFieldMapController(session.TypeOptions()), context_);
        controller_->SetItemOptions(&session.SourceSetOptions().SourceOptions(), &session.DestSetOptions().DestOptions());
        controller_->Init(package_);
    }
    // The grid is the one the package found on the bound page.
    QTableWidget& Grid() { return *package_.grdFields; }
    std::string ValidateMessage() { return CheckMessage(*controller_); }

    TWizardContext context_;
    TFieldMapUIPackage package_;
    std::unique_ptr<TTableFieldMapController> controller_;
};

// One auto-map case: for each grid row, the expected target column and proposed format, where ""
// means none.
struct TAutoMapCase {
    const char* what;
    const char* query;
    const char* table;
    std::vector<std::string> targets;
    std::vector<std::string> formats;
};

// Each case builds its own session, page and controller. DestsChanged fills the grid and maps
// every source column to a target.
TEST_F(FieldMapTest, AutoMapsByNameWithoutCaseByCleanedNameAndByPositionAndProposesDateFormatsFromTheSamples) {
    TargetSql("create table staff (emp_no text, first_name text, hire_date date)");
    TargetSql("create table codes (A_B text, last_name text, extra text)");
    TargetSql("create table plain (c1 text, c2 text, c3 date)");
    TargetSql("create table dated (id integer, us_date date, european_date date, month_word_date datetime, "
              "uk_date text)");
    const std::vector<TAutoMapCase> cases = {
        {"by name", "select EMP_NO, FIRST_NAME, HIRE_DATE from HR.EMPLOYEES", "staff",
         {"emp_no", "first_name", "hire_date"}, {"", "", "yyyy-mm-dd"}},
        {"dots become underscores", "select EMP_NO as \"A.B\", LAST_NAME from HR.EMPLOYEES", "codes",
         {"A_B", "last_name"}, {"", ""}},
        {"by position", "select EMP_NO as X1, FIRST_NAME as X2, HIRE_DATE as X3 from HR.EMPLOYEES", "plain",
         {"c1", "c2", "c3"}, {"", "", "yyyy-mm-dd"}},
        {"formats of real date texts",
         "select ID, US_DATE, EUROPEAN_DATE, MONTH_WORD_DATE, UK_DATE from DB2INST1.DATE_TEXTS", "dated",
         {"id", "us_date", "european_date", "month_word_date", "uk_date"},
         {"", "mm/dd/yyyy", "dd.mm.yyyy", "mon dd, yyyy", ""}},
    };
    for (const TAutoMapCase& c : cases) {
        SCOPED_TRACE(c.what);
        auto session = QuerySession(c.query, c.table);
        auto page = FieldMapPage();
        // The package is replaced for each case, so InitByForm binds it to the new page and not to
        // controls left from an earlier case.
        FieldMapTest::package_ = TFieldMapUIPackage();
        Bind(*session, *page);
        // Filling the grid is what runs the auto map.
        controller_->DestsChanged();
        ASSERT_EQ(Grid().rowCount(), static_cast<int>(c.targets.size()));
        for (int row = 0; row < Grid().rowCount(); ++row) {
            EXPECT_TRUE(Included(Grid(), row));
            EXPECT_EQ(Target(Grid(), row), c.targets[static_cast<size_t>(row)]) << "row " << row;
            EXPECT_EQ(Format(Grid(), row), c.formats[static_cast<size_t>(row)]) << "row " << row;
        }
        // The controller is released before the next case replaces the page it was bound to.
        controller_.reset();
    }
}

// A hand-picked date target gets a format read from that source column's samples, and a text
// target clears it.
TEST_F(FieldMapTest, ChoosingADateTargetByHandProposesItsFormatAndTheListOffersTheParsersNames) {
    TargetSql("create table dated (id integer, us_date date, other text)");
    auto session = QuerySession("select ID, US_DATE as SOMETHING, EUROPEAN_DATE as ELSE_ from DB2INST1.DATE_TEXTS",
                                "dated");
    auto page = FieldMapPage();
    Bind(*session, *page);
    controller_->DestsChanged();
    int changes = 0;
    controller_->OnChange = [&](QObject*) { ++changes; };
    // Here mapping is by position, since the query gives three columns and the table has three.
    EXPECT_EQ(Target(Grid(), 1), "us_date");  // by position: as many columns as rows
    // ELSE_ holds EUROPEAN_DATE values, so choosing the date column us_date for it proposes
    // dd.mm.yyyy. Choosing the text column other then clears the format; each pick counts as one
    // change.
    ChooseTarget(Grid(), 2, "us_date");
    EXPECT_EQ(Format(Grid(), 2), "dd.mm.yyyy");
    ChooseTarget(Grid(), 2, "other");
    EXPECT_EQ(Format(Grid(), 2), "");
    EXPECT_EQ(changes, 2);
    auto* formats = qobject_cast<QComboBox*>(Grid().cellWidget(1, 3));
    // Entry 1 of the format list is Auto Detect, and the list also holds the parsers' format
    // names.
    EXPECT_EQ(formats->itemText(1).toStdString(), "Auto Detect");
    EXPECT_GE(formats->findText("yyyy-mm-ddThh24:mi:ss.fffZ"), 0);
    EXPECT_TRUE(Grid().isColumnHidden(4));
}

// Each failing check names the row by a one-based number and makes that row current.
TEST_F(FieldMapTest, ValidationNamesTheRowAndFocusesIt) {
    TargetSql("create table staff (ID text, first_name text, hire_date date)");
    auto session = QuerySession("select EMP_NO as ID, FIRST_NAME, HIRE_DATE from HR.EMPLOYEES", "staff");
    auto page = FieldMapPage();
    page->show();
    Bind(*session, *page);
    controller_->DestsChanged();
    EXPECT_EQ(ValidateMessage(), "");

    // With no row included, the check fails before any row is looked at.
    Child<QPushButton>(*page, "btnSelectNone").click();
    EXPECT_EQ(ValidateMessage(), "Please select table fields.");
    Child<QPushButton>(*page, "btnSelectAll").click();

    ChooseTarget(Grid(), 1, "");
    EXPECT_EQ(ValidateMessage(), "Please set up field #2");
    EXPECT_EQ(Grid().currentRow(), 1);

    ChooseTarget(Grid(), 1, "ID");
    // Two rows may not map to the same target column. The message names the later row (#2) and the
    // earlier one (#1).
    EXPECT_EQ(ValidateMessage(), "Field #2 must not be the same as field #1; please change it.");
    EXPECT_EQ(Grid().currentRow(), 1);
    ChooseTarget(Grid(), 1, "first_name");

    // The key must be among the mapped columns when rows are updated by it;
    // a key kept from an earlier Update does not stop an Append.
    TableDest(*session).TableOptions.LoadType = "Update";
    TableDest(*session).TableOptions.UpdateKey = "ID";
    SetIncluded(Grid(), 0, false);
    EXPECT_EQ(ValidateMessage(), "Please check Update Key: ID");
    TableDest(*session).TableOptions.LoadType = "Append";
    EXPECT_EQ(ValidateMessage(), "");
    SetIncluded(Grid(), 0, true);

    // A typed format is taken only when it reads the sample values.
    TypeFormat(Grid(), 2, "dd/mm/yyyy");
    const std::string message = ValidateMessage();
    EXPECT_TRUE(StartsWithText(message, "field #3 date format \"dd/mm/yyyy\" can not read the value \"")) << message;
    EXPECT_EQ(Grid().currentRow(), 2);
    TypeFormat(Grid(), 2, "no such format");
    EXPECT_EQ(ValidateMessage(), "field #3 date format \"no such format\" is not a known date format, please change it.");
    // Case does not matter, and Auto Detect, per-record detection and an empty format all pass.
    for (const char* fits : {"YYYY-MM-DD", "Auto Detect", "detect per record", ""}) {
        TypeFormat(Grid(), 2, fits);
        EXPECT_EQ(ValidateMessage(), "") << fits;
    }
}

// After SaveAll the map lives in the session's options. A second controller, on a new page and
// made by class name, shows it again from the saved file.
TEST_F(FieldMapTest, TheMapIsSavedIntoTheSessionAndShownAgainFromTheSavedFile) {
    TargetSql("create table staff (emp_no text, first_name text, last_name text, hire_date date)");
    const char* query = "select EMP_NO, FIRST_NAME, LAST_NAME, HIRE_DATE from HR.EMPLOYEES";
    auto session = QuerySession(query, "staff");
    auto page = FieldMapPage();
    Bind(*session, *page);
    controller_->DestsChanged();
    SetIncluded(Grid(), 1, false);
    ChooseTarget(Grid(), 2, "first_name");
    TypeFormat(Grid(), 3, "yyyy-mm-dd hh24:mi:ss");
    controller_->SaveAll();

    TSourceOptions& source = session->SourceSetOptions().SourceOptions();
    // Selected source columns are kept as index strings. Row 1 is left out, so columns 0, 2 and 3
    // remain, and their targets follow in FieldNames.
    EXPECT_EQ(source.SelectedColumns, (std::vector<std::string>{"0", "2", "3"}));
    TDestOptions& dest = session->DestSetOptions().DestOptions();
    EXPECT_EQ(dest.FieldNames, (std::vector<std::string>{"emp_no", "first_name", "hire_date"}));
    EXPECT_EQ(dest.Formats.Value("hire_date"), "yyyy-mm-dd hh24:mi:ss");
    // The NULLIF column is hidden for a database target, so nothing the user
    // cannot see turns a source text "NULL" into a NULL value.
    EXPECT_EQ(dest.NullIfs.Count(), 0u);

    const std::string file = dir_.File("staff.ulq");
    session->SaveToFile(file);
    auto loaded = NewSession("QueryToTable");
    loaded->LoadFromFile(file);
    auto again = FieldMapPage();
    TFieldMapUIPackage otherPackage;
    otherPackage.InitByForm(*again);
    // LoadAll on this controller must reproduce the grid without counting a change and give the
    // same map text as the first controller.
    auto other = Registry().NewControllerAs<TTableFieldMapController>("TTableFieldMapController", context_);
    other->SetItemOptions(&loaded->SourceSetOptions().SourceOptions(), &loaded->DestSetOptions().DestOptions());
    other->Init(otherPackage);
    int changes = 0;
    other->OnChange = [&](QObject*) { ++changes; };
    other->LoadAll();
    QTableWidget& grid = *otherPackage.grdFields;
    ASSERT_EQ(grid.rowCount(), 4);
    const std::vector<bool> included = {true, false, true, true};
    // The left-out row shows no target after loading. LAST_NAME keeps the target first_name chosen
    // by hand.
    const std::vector<std::string> targets = {"emp_no", "", "first_name", "hire_date"};
    for (int row = 0; row < 4; ++row) {
        EXPECT_EQ(Included(grid, row), included[static_cast<size_t>(row)]) << row;
        EXPECT_EQ(Target(grid, row), targets[static_cast<size_t>(row)]) << row;
    }
    EXPECT_EQ(Format(grid, 3), "yyyy-mm-dd hh24:mi:ss");
    EXPECT_EQ(changes, 0);
    EXPECT_EQ(other->MapText(), controller_->MapText());
}

// A session file with no column map converts every column into the
// table's columns in their order; the pages show that, and what they save
// runs the same way.
TEST_F(FieldMapTest, ASessionWithoutAColumnMapShowsTheColumnsByPosition) {
    TargetSql("create table staff (id text, given text, family text)");
    auto session = QuerySession("select EMP_NO, FIRST_NAME, LAST_NAME from HR.EMPLOYEES", "staff");
    auto page = FieldMapPage();
    Bind(*session, *page);
    controller_->LoadAll();
    ASSERT_EQ(Grid().rowCount(), 3);
    const std::vector<std::string> targets = {"id", "given", "family"};
    for (int row = 0; row < 3; ++row) {
        EXPECT_TRUE(Included(Grid(), row)) << row;
        EXPECT_EQ(Target(Grid(), row), targets[static_cast<size_t>(row)]) << row;
    }
    controller_->SaveAll();
    EXPECT_EQ(session->DestSetOptions().DestOptions().FieldNames, targets);
}

// Map text is one entry per row, joined by "|". Each entry holds the include flag (-1 included, 0
// left out), source column, target, format and a last flag, separated by ";". A left-out row is
// written with an empty target.
TEST_F(FieldMapTest, TheMapTextReadsBackIntoTheGridAndShortEntriesGetNoFormatAndNoFlag) {
    TargetSql("create table staff (emp_no text, first_name text, hire_date date)");
    auto session = QuerySession("select EMP_NO, FIRST_NAME, HIRE_DATE from HR.EMPLOYEES", "staff");
    auto page = FieldMapPage();
    Bind(*session, *page);
    controller_->DestsChanged();
    SetIncluded(Grid(), 1, false);
    const std::string text = controller_->MapText();
    EXPECT_EQ(text, "-1;EMP_NO;emp_no;;0|0;FIRST_NAME;;;0|-1;HIRE_DATE;hire_date;yyyy-mm-dd;0");

    // Entries may stop early. The first entry has three fields and flag 0, so it reads as left out
    // and is written back as "0;EMP_NO;;;0". The third gets 0 for its missing last flag, while the
    // second keeps its -1.
    controller_->ApplyMapText("0;EMP_NO;emp_no|-1;FIRST_NAME;first_name;;-1|-1;HIRE_DATE;hire_date;yyyymmdd");
    EXPECT_FALSE(Included(Grid(), 0));
    EXPECT_EQ(Target(Grid(), 1), "first_name");
    EXPECT_EQ(Format(Grid(), 2), "yyyymmdd");
    EXPECT_EQ(controller_->MapText(), "0;EMP_NO;;;0|-1;FIRST_NAME;first_name;;-1|-1;HIRE_DATE;hire_date;yyyymmdd;0");
    // Applying the earlier text restores the grid exactly, so the text is produced again
    // unchanged.
    controller_->ApplyMapText(text);
    EXPECT_EQ(controller_->MapText(), text);
}

// The preview hook is set before the grid is filled. Moving to row 1 and then row 0 asks for
// source columns 1 and 0, in that order.
TEST_F(FieldMapTest, MovingToARowAsksThePreviewForThatColumn) {
    TargetSql("create table staff (emp_no text, first_name text)");
    auto session = QuerySession("select EMP_NO, FIRST_NAME from HR.EMPLOYEES", "staff");
    auto page = FieldMapPage();
    Bind(*session, *page);
    std::vector<int> shown;
    controller_->ShowColumn = [&](int column) { shown.push_back(column); };
    controller_->DestsChanged();
    Grid().setCurrentCell(1, 1);
    Grid().setCurrentCell(0, 1);
    EXPECT_EQ(shown, (std::vector<int>{1, 0}));
}

}  // namespace
}  // namespace tessaport::test
