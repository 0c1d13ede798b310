// The table map of a Tables To Tables session on source tables of SAMPLE and
// a fresh SQLite target: a source table finds the target table of its name,
// the others are to be created; each row's column map is made at once and
// edited in the Map Fields dialog; the checks before Next; the map kept in
// the session file; the created tables named after a run.

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QMouseEvent>
#include <QPushButton>
#include <QTableWidget>
#include <QToolButton>

#include <string>
#include <vector>

#include "db/access/db_access.h"
#include "session/item_map_column_options.h"
#include "wizard/map/item_map.h"
#include "wizard/map/map_fields_dlg.h"
#include "wizard/support/map_session_fixture.h"
#include "workspace/tree/view_data_form.h"

namespace tessaport::test {
namespace {

// Sends a real press and release to the viewport, the widget that receives mouse input in a Qt
// item view, so the grid handles the click exactly as it handles a user's click.
void ClickCell(QTableWidget& grid, int row, int column) {
    // The cell is scrolled into view first; a cell outside the visible area would get the click at
    // a point that does not lie on it.
    grid.scrollToItem(grid.item(row, column));
    // visualItemRect is in viewport coordinates, which is the space the events below use.
    const QPointF at = grid.visualItemRect(grid.item(row, column)).center();
    QWidget& viewport = *grid.viewport();
    const QPointF global = viewport.mapToGlobal(at);
    QMouseEvent press(QEvent::MouseButtonPress, at, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&viewport, &press);
    // On release the button that changed is still LeftButton, but no button is held any more, so
    // buttons is NoButton.
    QMouseEvent release(QEvent::MouseButtonRelease, at, global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(&viewport, &release);
}

class ItemMapTest : public TMapSessionTest {
protected:
    static void SetUpTestSuite() {
        TMapSessionTest::SetUpTestSuite();
        // Two source tables of their own schema, made once per program.
        auto connection = TDb2Standin::Shared().Connect();
        auto tables = connection->CreateStatement();
        tables->SetSql("select count(*) from SYSCAT.TABLES where TABSCHEMA = 'MAPTEST'");
        tables->Open();
        if (tables->Text(0) != "0") return;
        tables.reset();
        connection->ExecSql("create table MAPTEST.EMP (ID INTEGER NOT NULL, NAME VARCHAR(30), HIRED DATE, "
                            "PRIMARY KEY (ID))");
        // EMP gets exactly two rows; the data-view test expects that count.
        connection->ExecSql("insert into MAPTEST.EMP values (1, 'Haas', '1995-01-01'), (2, 'Kwan', '2005-04-05')");
        connection->ExecSql("create table MAPTEST.DEPT (DEPT_NO CHAR(3) NOT NULL, TITLE VARCHAR(40))");
        connection->ExecSql("insert into MAPTEST.DEPT values ('A00', 'Board'), ('B01', 'Planning')");
        // The quoted name holds a full stop, for the test that checks name matching with such a
        // name.
        connection->ExecSql("create table MAPTEST.\"EMP.2024\" (ID INTEGER NOT NULL)");
    }

    // Each test starts with a target table emp whose column names match EMP's in lower case; DEPT
    // has no target counterpart.
    ItemMapTest() { TargetSql("create table emp (id integer, name text, hired date)"); }

    // A Tables To Tables session over MAPTEST with EMP and DEPT by default, using the Append load
    // type. RefreshTableList is then called on the target container.
    std::unique_ptr<TConvertSession> TablesSession(const std::vector<std::string>& tables = {"EMP", "DEPT"}) {
        auto session = NewSession("TableSetToTableSet");
        auto& sources = dynamic_cast<TNItemSourceSetOptions&>(session->SourceSetOptions());
        auto& choice = dynamic_cast<TSchemaChoiceOptions&>(sources.ChoiceOptions());
        choice.SchemaOptions.Schema = "MAPTEST";
        choice.ItemsOptions.Items = tables;
        auto& dests = dynamic_cast<TNItemDestSetOptions&>(session->DestSetOptions());
        auto& container = dynamic_cast<TSchemaContainOptions&>(dests.ContainOptions());
        container.LoadTypeOptions.LoadType = "Append";
        container.RefreshTableList();
        return session;
    }

    // The page, package and controller as the wizard makes them.
    void Build(TConvertSession& session) {
        context_ = ContextOf(session);
        page_ = Registry().NewPage("TItemMapDlg", context_);
        // Index 2 marks "Map" as the current step.
        page_->SetSteps({{"Open Source", "Open Source Set"},
                         {"Target", "Set Target Set"},
                         {"Map", "Map Items"},
                         {"Summary", "Summary"},
                         {"Convert", "Convert Data"}},
                        2);
        page_->show();
        package_ = Registry().NewPackage(sessions_->KindClassName("NewItemMapUIPackage", session.TypeOptions()),
                                         context_);
        package_->InitByForm(*page_);
        controller_ = Registry().NewControllerAs<TNToNItemMapController>(
            sessions_->KindClassName("NewItemMapController", session.TypeOptions()), context_);
        // The options must be set before Init, which builds the controller's view over the
        // package.
        controller_->SetOptions(&session.ItemMapOptions());
        controller_->Init(*package_);
    }

    QTableWidget& Grid() { return Child<QTableWidget>(*page_, "grdTables"); }
    // Column 2 holds the destination table name.
    std::string Dest(int row) { return Grid().item(row, 2)->text().toStdString(); }
    TTableItemMapDestColumnOptions& Maps(TConvertSession& session) {
        auto& map = dynamic_cast<TNToNItemMapOptions&>(session.ItemMapOptions());
        return dynamic_cast<TTableItemMapDestColumnOptions&>(map.DestColumnOptions());
    }
    // "(none)" tells a missing map apart from an empty one.
    std::string StoredMap(TConvertSession& session, const std::string& source) {
        std::string text;
        return Maps(session).FindFieldsMap(source, text) ? text : "(none)";
    }
    std::string ValidateMessage() { return CheckMessage(*controller_); }

    TWizardContext context_;
    std::unique_ptr<TWizardDlg> page_;
    std::unique_ptr<TUIPackage> package_;
    // Members are destroyed in reverse order, so the controller goes before the package and page
    // it was initialised with.
    std::unique_ptr<TNToNItemMapController> controller_;
};

TEST_F(ItemMapTest, ASourceTableFindsTheTargetTableOfItsNameAndIsMappedAtOnceTheOthersAreToBeCreated) {
    auto session = TablesSession();
    Build(*session);
    // Fills the grid from the session's sources and builds the column maps at once.
    controller_->SourcesChanged();
    ASSERT_EQ(Grid().rowCount(), 2);
    EXPECT_EQ(Grid().item(0, 1)->text().toStdString(), "EMP");
    EXPECT_EQ(Dest(0), "emp");
    EXPECT_EQ(Dest(1), "To Be Created");
    // Column 0 holds the ticks; in this kind it is hidden, and so is Select All.
    EXPECT_TRUE(Grid().isColumnHidden(0));
    EXPECT_TRUE(Child<QPushButton>(*page_, "btnSelectAll").isHidden());
    // Each '|' part is one field with five ';' parts: include flag (-1 included), source field,
    // destination field, date format, and a trailing 0. Only the date column HIRED gets a format.
    EXPECT_EQ(StoredMap(*session, "EMP"), "-1;ID;id;;0|-1;NAME;name;;0|-1;HIRED;hired;yyyy-mm-dd;0");
    // DEPT has no target table yet, so it has no map.
    EXPECT_EQ(StoredMap(*session, "DEPT"), "(none)");
    EXPECT_EQ(ValidateMessage(), "");

    auto box = AnswerNextMessageBox();
    // Column 3 opens the row's Map Fields dialog. Row 1 has no destination, so a message is shown
    // instead.
    ClickCell(Grid(), 1, 3);
    EXPECT_EQ(box->text, "Please choose a destination item before setting up its fields.");
}

// A table name is not a file name: EMP.2024 is not taken for emp (a Replace
// load would empty it), only for a target table of exactly its name.
TEST_F(ItemMapTest, ASourceTableWhoseNameHoldsAFullStopFindsOnlyATableOfThatName) {
    auto session = TablesSession({"EMP.2024"});
    Build(*session);
    controller_->SourcesChanged();
    ASSERT_EQ(Grid().rowCount(), 1);
    EXPECT_EQ(Dest(0), "To Be Created");

    // SQLite's bracket quoting makes a table whose name holds a full stop.
    TargetSql("create table [EMP.2024] (id integer)");
    auto again = TablesSession({"EMP.2024"});
    // The old controller is dropped first because Build replaces the page and package before it
    // replaces the controller.
    controller_.reset();
    Build(*again);
    controller_->SourcesChanged();
    EXPECT_EQ(Dest(0), "EMP.2024");
}

TEST_F(ItemMapTest, TheMapFieldsDialogEditsTheRowsMapAndOnlyOkKeepsIt) {
    auto session = TablesSession();
    Build(*session);
    controller_->SourcesChanged();
    const std::string automatic = StoredMap(*session, "EMP");

    // The work runs when the next TMapFieldsDlg opens modally; the returned flag is true once it
    // has run.
    auto cancelled = WorkNextModal<TMapFieldsDlg>([](TMapFieldsDlg& dialog) {
        // Row 1 is NAME. Unticking it and then cancelling must leave the stored map unchanged.
        Child<QTableWidget>(dialog, "grdFields").item(1, 0)->setCheckState(Qt::Unchecked);
        Child<QPushButton>(dialog, "btnCancel").click();
    });
    ClickCell(Grid(), 0, 3);
    EXPECT_TRUE(*cancelled);
    EXPECT_EQ(StoredMap(*session, "EMP"), automatic);

    std::vector<std::string> shown;
    auto accepted = WorkNextModal<TMapFieldsDlg>([&](TMapFieldsDlg& dialog) {
        EXPECT_EQ(dialog.windowTitle().toStdString(), "Map Fields");
        QTableWidget& grid = Child<QTableWidget>(dialog, "grdFields");
        for (int column = 0; column < 4; ++column)
            shown.push_back(grid.horizontalHeaderItem(column)->text().toStdString());
        // A fifth column exists but is hidden.
        EXPECT_TRUE(grid.isColumnHidden(4));
        grid.item(1, 0)->setCheckState(Qt::Unchecked);
        SaveScreenshot(dialog, "wizard_tables_map_fields.png");
        Child<QPushButton>(dialog, "btnOK").click();
    });
    ClickCell(Grid(), 0, 3);
    EXPECT_TRUE(*accepted);
    EXPECT_EQ(shown, (std::vector<std::string>{"Include", "Source Field", "Destination Field", "Date Format"}));
    // The unticked NAME is stored as "0;NAME;;;0": the include flag is 0 and the destination is
    // cleared.
    EXPECT_EQ(StoredMap(*session, "EMP"), "-1;ID;id;;0|0;NAME;;;0|-1;HIRED;hired;yyyy-mm-dd;0");
}

TEST_F(ItemMapTest, OkInTheMapFieldsDialogRefusesATypedDateFormatThatDoesNotReadTheTablesValues) {
    auto session = TablesSession();
    Build(*session);
    controller_->SourcesChanged();
    std::string refused;
    bool stayedOpen = false;
    auto worked = WorkNextModal<TMapFieldsDlg>([&](TMapFieldsDlg& dialog) {
        QTableWidget& grid = Child<QTableWidget>(dialog, "grdFields");
        // Row 2, column 3 is HIRED's date format list.
        auto* format = qobject_cast<QComboBox*>(grid.cellWidget(2, 3));
        // This format cannot read "1995-01-01", the HIRED value of EMP's first row.
        format->setCurrentText("mm/dd/yyyy");
        auto box = AnswerNextMessageBox();
        Child<QPushButton>(dialog, "btnOK").click();
        refused = box->text;
        // Read after the refusal, so it shows that the dialog stayed open.
        stayedOpen = dialog.isVisible();
        // Setting a format that reads the value lets the second OK close the dialog.
        format->setCurrentText("yyyy-mm-dd");
        Child<QPushButton>(dialog, "btnOK").click();
    });
    ClickCell(Grid(), 0, 3);
    EXPECT_TRUE(*worked);
    // Fields are numbered from 1, so HIRED, the third field, is #3.
    EXPECT_EQ(refused, "field #3 date format \"mm/dd/yyyy\" can not read the value \"1995-01-01\", please change it.");
    EXPECT_TRUE(stayedOpen);
    EXPECT_EQ(StoredMap(*session, "EMP"), "-1;ID;id;;0|-1;NAME;name;;0|-1;HIRED;hired;yyyy-mm-dd;0");
}

TEST_F(ItemMapTest, ValidationNamesTheRowAndTheColumnThatNeedsAChoice) {
    auto session = TablesSession();
    Build(*session);
    controller_->SourcesChanged();

    // NAME is included with no destination and HIRED is excluded. The first included field without
    // a destination is named, with both table and field numbered from 1, and its row becomes
    // current.
    Maps(*session).SetFieldsMap("EMP", "-1;ID;id;;0|-1;NAME;;;0|0;HIRED;;;0");
    EXPECT_EQ(ValidateMessage(), "Please set up table #1 EMP field #2 NAME");
    EXPECT_EQ(Grid().currentRow(), 0);
    // With no fields map at all, the whole table is reported.
    Maps(*session).FieldsMaps.clear();
    EXPECT_EQ(ValidateMessage(), "Please set up table #1 EMP fields");
    // Rebuilds the maps, so the next check moves past field mapping.
    controller_->SourcesChanged();

    Grid().item(1, 2)->setText("");
    EXPECT_EQ(ValidateMessage(), "Please set up destination table #2");
    EXPECT_EQ(Grid().currentRow(), 1);

    // Unticks every row through the hidden tick column.
    for (int row = 0; row < 2; ++row) Grid().item(row, 0)->setCheckState(Qt::Unchecked);
    EXPECT_EQ(ValidateMessage(), "Please select items.");
}

TEST_F(ItemMapTest, TheMapIsSavedWithTheSessionAndShownAgainFromTheFile) {
    auto session = TablesSession();
    Build(*session);
    controller_->SourcesChanged();
    Maps(*session).SetFieldsMap("EMP", "-1;ID;id;;0|0;NAME;;;0|-1;HIRED;hired;yyyy-mm-dd;0");
    // SaveAll writes the grid rows into Items as tick, source and destination; a table still to be
    // created keeps the literal text.
    controller_->SaveAll();
    auto& map = dynamic_cast<TNToNItemMapOptions&>(session->ItemMapOptions());
    EXPECT_EQ(map.Items, (std::vector<TItemMapItem>{{true, "EMP", "emp"}, {true, "DEPT", "To Be Created"}}));

    const std::string file = dir_.File("tables.ula");
    session->SaveToFile(file);
    auto loaded = NewSession("TableSetToTableSet");
    loaded->LoadFromFile(file);
    // Dropped before Build, for the same reason as in the test with the full stop.
    controller_.reset();
    Build(*loaded);
    // The grid is filled here by LoadAll from the loaded options, not by SourcesChanged.
    controller_->LoadAll();
    ASSERT_EQ(Grid().rowCount(), 2);
    EXPECT_EQ(Dest(0), "emp");
    EXPECT_EQ(Dest(1), "To Be Created");
    EXPECT_EQ(StoredMap(*loaded, "EMP"), "-1;ID;id;;0|0;NAME;;;0|-1;HIRED;hired;yyyy-mm-dd;0");
}

TEST_F(ItemMapTest, AfterARunTheRowsToBeCreatedShowTheTablesThatWereCreated) {
    auto session = TablesSession();
    Build(*session);
    controller_->SourcesChanged();
    controller_->SaveAll();
    // The run's step that makes the second row current creates its table.
    session->ItemMapOptions().SelectItem(1);
    EXPECT_EQ(Column(*sqlite_, "select name from sqlite_master where type = 'table' and name = 'DEPT'"),
              std::vector<std::string>{"DEPT"});
    // AfterRun rereads the rows, so the row to be created now shows the table that was made.
    controller_->AfterRun();
    EXPECT_EQ(Dest(0), "emp");
    EXPECT_EQ(Dest(1), "DEPT");
}

TEST_F(ItemMapTest, TheButtonOfASourceTableShowsItsRows) {
    auto session = TablesSession();
    Build(*session);
    controller_->SourcesChanged();
    int rows = -1;
    auto shown = WorkNextModal<TViewDataForm>([&](TViewDataForm& form) {
        rows = form.FetchedRows();
        form.close();
    });
    // The show-data button sits in the cell widget of the source column; EMP holds the two rows
    // inserted in SetUpTestSuite.
    Child<QToolButton>(*Grid().cellWidget(0, 1), "btnShowData").click();
    EXPECT_TRUE(*shown);
    EXPECT_EQ(rows, 2);
}

}  // namespace
}  // namespace tessaport::test
