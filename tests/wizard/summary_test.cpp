// The summary pages: the session's description, the preview of the first
// source rows under their target names, the choice of rows, the error limit
// and the log file, each saved into and loaded from the session's options;
// and every class the session factory names for these areas can be made.

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QSpinBox>
#include <QTableWidget>

#include <filesystem>
#include <string>
#include <vector>

#include "log/log.h"
#include "session/row_select_options.h"
#include "support/temp_dir.h"
#include "wizard/map/convert_misc.h"
#include "wizard/map/field_map.h"
#include "wizard/map/grid_preview.h"
#include "wizard/map/rows_select.h"
#include "wizard/map/summary_dlg.h"
#include "wizard/support/map_session_fixture.h"

namespace tessaport::test {
namespace {

// Each test builds one session, then calls Build to make that session's summary page and bind
// controllers to the session's option objects. The controllers are given addresses inside the
// session, so the session has to stay alive while rows_, misc_ and preview_ are used.
class SummaryTest : public TMapSessionTest {
protected:
    // The summary page of the session's kind with the packages and
    // controllers of its areas bound to it.
    void Build(TConvertSession& session) {
        // Kept in a member because each factory call receives it, and TheOneTableSummary later
        // makes its field map controller with the same context.
        context_ = ContextOf(session);
        const TConvertTypeOptions& kind = session.TypeOptions();
        // NewDialog picks the summary page class name from the destination type, and the registry
        // makes the page by that name.
        page_ = Registry().NewPage(sessions_->NewDialog(kind.DestType, "Summary"), context_);
        page_->show();
        rowsPackage_ = Registry().NewPackage("TConvertRowsSelectUIPackage", context_);
        miscPackage_ = Registry().NewPackage("TConvertMiscUIPackage", context_);
        // InitByForm finds the package's controls on the page by object name, so the page must
        // exist before this.
        rowsPackage_->InitByForm(*page_);
        miscPackage_->InitByForm(*page_);
        rows_ = Registry().NewControllerAs<TConvertRowsSelectController>("TConvertRowsSelectController", context_);
        // The options are bound before Init. The tests read the controls straight after Build and
        // find values already there, such as "All" for the row mode and today's log file.
        rows_->SetOptions(&session.RowsSelectOptions());
        rows_->Init(*rowsPackage_);
        misc_ = Registry().NewControllerAs<TConvertMiscController>("TConvertMiscController", context_);
        misc_->SetOptions(&session.MiscOptions());
        misc_->Init(*miscPackage_);
        // For an N-to-N kind, Build returns before any preview package or controller is made.
        // previewPackage_ and preview_ then keep whatever an earlier Build left in them.
        if (kind.IsNToN()) return;
        // KindClassName turns an operation name and the session's kind into the class name the
        // registry is asked for.
        previewPackage_ = Registry().NewPackage(sessions_->KindClassName("NewPreviewUIPackage", kind), context_);
        previewPackage_->InitByForm(*page_);
        preview_ = Registry().NewControllerAs<TPreviewAreaController>(
            sessions_->KindClassName("NewPreviewController", kind), context_);
        // The preview reads the single source item's options and the single target item's options.
        preview_->SetItemOptions(&session.SourceSetOptions().SourceOptions(), &session.DestSetOptions().DestOptions());
        preview_->Init(*previewPackage_);
    }

    template <class T>
    T& Control(const char* name) {
        return Child<T>(*page_, name);
    }
    QTableWidget& Preview() { return Control<QTableWidget>("grdPreview"); }
    // Returns an empty string both when a column has no header item and when its text is empty, so
    // a left-out column compares equal to "".
    std::string Title(int column) {
        QTableWidgetItem* item = Preview().horizontalHeaderItem(column);
        return item == nullptr ? std::string() : item->text().toStdString();
    }

    TWizardContext context_;
    std::unique_ptr<TWizardDlg> page_;
    std::unique_ptr<TUIPackage> rowsPackage_, miscPackage_, previewPackage_;
    std::unique_ptr<TConvertRowsSelectController> rows_;
    std::unique_ptr<TConvertMiscController> misc_;
    std::unique_ptr<TPreviewAreaController> preview_;
};

TEST_F(SummaryTest, PartRowsShowTheirNumbersAndAllSavesNoRowCountButKeepsTheRowsToSkip) {
    auto session = NewSession("TableToTable");
    Build(*session);
    int changes = 0;
    rows_->OnChange = [&](QObject*) { ++changes; };
    QComboBox& mode = Control<QComboBox>("cbbConvertRows");
    EXPECT_EQ(mode.currentText().toStdString(), "All");
    for (const char* name : {"edtConvertRows", "edtSkipRows", "lblSkipRows"})
        EXPECT_TRUE(Control<QWidget>(name).isHidden()) << name;

    // Choosing "Part" shows the row count box, the skip box and the skip label.
    mode.setCurrentIndex(mode.findText("Part"));
    for (const char* name : {"edtConvertRows", "edtSkipRows", "lblSkipRows"})
        EXPECT_FALSE(Control<QWidget>(name).isHidden()) << name;
    Control<QSpinBox>("edtConvertRows").setValue(100);
    Control<QSpinBox>("edtSkipRows").setValue(5);
    // The count reaches the options as soon as the spin box changes, before any SaveAll.
    EXPECT_EQ(session->RowsSelectOptions().LoadRows, 100);
    mode.setCurrentIndex(mode.findText("All"));
    EXPECT_TRUE(Control<QWidget>("lblSkipRows").isHidden());
    // Four changes: the switch to Part, the count set to 100, the skip set to 5, and the switch
    // back to All.
    EXPECT_EQ(changes, 4);
    // When saved in All mode, LoadRows is written as 0 even though the box held 100, but SkipRows
    // keeps its 5.
    rows_->SaveAll();
    EXPECT_EQ(session->RowsSelectOptions().LoadRowsType, "All");
    EXPECT_EQ(session->RowsSelectOptions().LoadRows, 0);
    EXPECT_EQ(session->RowsSelectOptions().SkipRows, 5);

    session->RowsSelectOptions().LoadRowsType = "Part";
    session->RowsSelectOptions().LoadRows = 20;
    session->RowsSelectOptions().SkipRows = 3;
    // LoadAll sets the mode from LoadRowsType and shows the Part controls again.
    rows_->LoadAll();
    EXPECT_EQ(mode.currentText().toStdString(), "Part");
    EXPECT_FALSE(Control<QWidget>("lblSkipRows").isHidden());
    EXPECT_EQ(Control<QSpinBox>("edtConvertRows").value(), 20);
    EXPECT_EQ(Control<QSpinBox>("edtSkipRows").value(), 3);
    // Still 4, so loading the options fires no OnChange.
    EXPECT_EQ(changes, 4);
}

TEST_F(SummaryTest, TheLogFileIsTodaysFileByDefaultAFileThatCannotBeMadeEmptiesTheBox) {
    auto session = NewSession("TableToTable");
    Build(*session);
    QLineEdit& log = Control<QLineEdit>("edtLogFile");
    // The box is read-only, so its name only changes through code, as with setText here.
    EXPECT_TRUE(log.isReadOnly());
    const std::string today = TConvertMiscController::DefaultLogFile();
    EXPECT_EQ(log.text().toStdString(), today);
    EXPECT_EQ(std::filesystem::path(today).parent_path().filename(), "Tessaport");
    // Making the default file writes a single CRLF into it.
    EXPECT_EQ(ReadWholeFile(today), "\r\n");

    const std::string kept = dir_.File("kept.log");
    WriteWholeFile(kept, "earlier run\r\n");
    log.setText(QString::fromStdString(kept));
    // Choosing a file that already exists leaves its contents as they were.
    EXPECT_EQ(ReadWholeFile(kept), "earlier run\r\n");

    // A regular file where the folder should be: nothing can be made in it.
    WriteWholeFile(dir_.File("blocker"), "");
    // The parent of this path is a regular file, so the log file cannot be created and the error
    // text ends in "Not a directory".
    const std::string blocked = dir_.File("blocker") + "/run.log";
    // box records the text of the next message box and whether one was shown.
    auto box = AnswerNextMessageBox();
    log.setText(QString::fromStdString(blocked));
    EXPECT_EQ(box->text, "Can not create log file \"" + blocked + "\": Not a directory, please select another file.");
    // After the failure the box is emptied rather than left holding the path that failed.
    EXPECT_TRUE(log.text().isEmpty());

    // The kept name is put back before SaveAll, so LogFile is saved as kept and not as an empty
    // name.
    log.setText(QString::fromStdString(kept));
    Control<QSpinBox>("edtErrorsToAllow").setValue(7);
    misc_->SaveAll();
    EXPECT_EQ(session->MiscOptions().ErrorsToAllow, 7);
    EXPECT_EQ(session->MiscOptions().LogFile, kept);

    // Loading shows the stored name as it is and asks nothing.
    session->MiscOptions().ErrorsToAllow = 50;
    session->MiscOptions().LogFile = blocked;
    // The capture is ended right after LoadAll, so a later box is not answered by it. shown being
    // false proves that loading even a blocked name raised no message.
    auto none = AnswerNextMessageBox();
    misc_->LoadAll();
    none->stopped = true;
    EXPECT_FALSE(none->shown);
    EXPECT_EQ(log.text().toStdString(), blocked);
    EXPECT_EQ(log.toolTip().toStdString(), blocked);  // the whole path of a long name
    EXPECT_EQ(Control<QSpinBox>("edtErrorsToAllow").value(), 50);
}

TEST_F(SummaryTest, EverySummaryPageOffersToVerifyTheRunAndKeepsTheChoiceInTheSession) {
    for (const char* kind : {"TableToTable", "QueryToTable", "TableSetToTableSet", "TableSetToTable"}) {
        auto session = NewSession(kind);
        Build(*session);
        QCheckBox& verify = Control<QCheckBox>("chkVerify");
        EXPECT_FALSE(verify.isChecked()) << kind << ": off by default";
        verify.setChecked(true);
        misc_->SaveAll();
        EXPECT_TRUE(session->MiscOptions().Verify) << kind;
        // LoadAll overwrites the ticked box with the value in the options.
        session->MiscOptions().Verify = false;
        misc_->LoadAll();
        EXPECT_FALSE(verify.isChecked()) << kind;
        if (std::string(kind) == "TableSetToTableSet") {
            verify.setChecked(true);
            // The picture is taken of the N-to-N page with the box ticked.
            EXPECT_TRUE(SaveScreenshot(*page_, "summary_verify.png"));
        }
    }
}

TEST_F(SummaryTest, ThePreviewShowsTheFirstRowsUnderTheirTargetNamesAndHidesColumnsThatAreNotConverted) {
    TargetSql("create table staff (emp_no text, first_name text, last_name text)");
    auto session = QuerySession("select EMP_NO, FIRST_NAME, LAST_NAME from HR.EMPLOYEES order by EMP_NO", "staff");
    TSourceOptions& source = session->SourceSetOptions().SourceOptions();
    TDestOptions& dest = session->DestSetOptions().DestOptions();
    // SelectedColumns holds source column indexes as strings. The target field infos pair with
    // them in the same order.
    source.SelectedColumns = {"0", "1", "2"};
    for (const char* field : {"emp_no", "first_name", "last_name"}) dest.AddFieldInfo({field, "", "", false});
    Build(*session);
    preview_->LoadAll();
    ASSERT_EQ(Preview().columnCount(), 3);
    // The grid has one column per source column and one row per row that the query's preview
    // loaded.
    ASSERT_EQ(Preview().rowCount(), 8);
    EXPECT_EQ(Preview().item(0, 0)->text().toStdString(), "000010");
    // Row 7, column 2 is the last shown row's last name.
    EXPECT_EQ(Preview().item(7, 2)->text().toStdString(), "Spenser");
    EXPECT_EQ((std::vector<std::string>{Title(0), Title(1), Title(2)}),
              (std::vector<std::string>{"emp_no", "first_name", "last_name"}));
    for (int column = 0; column < 3; ++column) EXPECT_FALSE(Preview().isColumnHidden(column));

    // The second source column left out: the others keep their targets in
    // order and the second is hidden.
    source.SelectedColumns = {"0", "2"};
    // With sources {"0","2"} and two infos, the pairing goes by position: column 0 gets emp_no and
    // column 2 gets last_name. Column 1 has no target, so it gets no title and is hidden.
    dest.ClearFieldInfos();
    dest.AddFieldInfo({"emp_no", "", "", false});
    dest.AddFieldInfo({"last_name", "", "", false});
    // PreviewChanged applies the new selection and targets to the grid that is already loaded.
    preview_->PreviewChanged();
    EXPECT_EQ((std::vector<std::string>{Title(0), Title(1), Title(2)}),
              (std::vector<std::string>{"emp_no", "", "last_name"}));
    EXPECT_TRUE(Preview().isColumnHidden(1));
    EXPECT_FALSE(Preview().isColumnHidden(2));

    // A narrow grid scrolls the shown column to the front.
    source.SelectedColumns = {"0", "1", "2"};
    preview_->PreviewChanged();
    // At 120 px the three columns cannot all fit, so the grid has to scroll. processEvents lets
    // the new width take effect before ShowColumn measures it.
    Preview().setFixedWidth(120);
    QApplication::processEvents();
    // ShowColumn selects the whole column and scrolls until the column's left edge is at the
    // scroll value.
    preview_->ShowColumn(1);
    EXPECT_TRUE(Preview().selectionModel()->isColumnSelected(1, QModelIndex()));
    EXPECT_EQ(Preview().horizontalScrollBar()->value(), Preview().horizontalHeader()->sectionPosition(1));
    // Index 3 is past the last column (0..2), so the selection stays on column 1.
    preview_->ShowColumn(3);
    EXPECT_TRUE(Preview().selectionModel()->isColumnSelected(1, QModelIndex()));
}

TEST_F(SummaryTest, TheOneTableSummaryShowsTheDescriptionAndThePreviewOfTheMappedColumns) {
    TargetSql("create table employees (emp_no text, first_name text, last_name text, hire_date date, salary numeric)");
    auto session = NewSession("TableToTable");
    auto& source = dynamic_cast<TTableSourceOptions&>(session->SourceSetOptions().SourceOptions());
    source.SetSchema("HR");
    source.TableOptions.TableName = "EMPLOYEES";
    // The source rows and the target table's columns are both loaded before the field map is
    // filled, because the map's target combos list those columns.
    source.LoadPreview();
    TableDest(*session).TableOptions.TableName = "employees";
    TableDest(*session).LoadTableStruct();

    // The column map of the destination page decides what the preview shows.
    auto mapPage = FieldMapPage();
    TFieldMapUIPackage mapPackage;
    mapPackage.InitByForm(*mapPage);
    Build(*session);
    // This is made after Build because it uses the context_ that Build set.
    auto fieldMap = Registry().NewControllerAs<TTableFieldMapController>("TTableFieldMapController", context_);
    fieldMap->SetItemOptions(&source, &session->DestSetOptions().DestOptions());
    fieldMap->Init(mapPackage);
    // DestsChanged fills one grid row per source column, with a combo of target fields in column
    // 2. Where no target has the same name, that combo is empty.
    fieldMap->DestsChanged();
    // The columns without a target of their name are left out, as the user
    // would before Next.
    QTableWidget& map = *mapPackage.grdFields;
    for (int row = 0; row < map.rowCount(); ++row)
        if (qobject_cast<QComboBox*>(map.cellWidget(row, 2))->currentText().isEmpty())
            map.item(row, 0)->setCheckState(Qt::Unchecked);
    fieldMap->SaveAll();
    // Unchecking the rows with empty combos leaves indexes 0, 1, 2, 4 and 6. That is five source
    // columns for the five columns of employees.
    EXPECT_EQ(source.SelectedColumns, (std::vector<std::string>{"0", "1", "2", "4", "6"}));

    auto& summary = dynamic_cast<TSummaryDlg&>(*page_);
    // The second argument is the index of the current step, so the summary here is the third step.
    summary.SetSteps({{"Source", "Open Source"}, {"Target", "Set Target"}, {"Summary", "Summary"},
                      {"Convert", "Convert Data"}},
                     2);
    summary.ShowSummary(*session);
    preview_->LoadAll();
    rows_->LoadAll();
    // The description first; how the rows load follows when it is set.
    const std::string shown = Control<QPlainTextEdit>("memSummary").toPlainText().toStdString();
    // rfind(x, 0) == 0 is a starts-with test. The description's CRLFs are turned into "\n" before
    // comparing it with the editor's plain text.
    EXPECT_EQ(shown.rfind(ReplaceAll(session->GetDescription(), "\r\n", "\n"), 0), 0u) << shown;
    EXPECT_EQ(Title(0), "emp_no");
    EXPECT_EQ(Title(4), "hire_date");
    EXPECT_EQ(Title(6), "salary");
    // The titles keep the source positions, so the unchecked columns 3 and 5 are hidden while 4
    // and 6 show hire_date and salary.
    EXPECT_TRUE(Preview().isColumnHidden(3));
    EXPECT_TRUE(Preview().isColumnHidden(5));
    EXPECT_FALSE(Preview().isColumnHidden(6));
    EXPECT_EQ(summary.windowTitle().toStdString(), "Summary");
}

TEST_F(SummaryTest, TheTablesSummaryHasNoPreview) {
    auto session = NewSession("TableSetToTableSet");
    auto& sources = dynamic_cast<TNItemSourceSetOptions&>(session->SourceSetOptions());
    auto& choice = dynamic_cast<TSchemaChoiceOptions&>(sources.ChoiceOptions());
    choice.SchemaOptions.Schema = "SALES";
    choice.ItemsOptions.Items = {"CUSTOMERS", "PRODUCTS", "ORDER_LINES"};
    Build(*session);
    // The page's object name is its class name. Build returned early for this kind, and the page
    // has no grid at all.
    EXPECT_EQ(page_->objectName().toStdString(), "TSimpleSummaryDlg");
    EXPECT_EQ(page_->findChild<QTableWidget*>("grdPreview"), nullptr);
    auto& summary = dynamic_cast<TSummaryDlg&>(*page_);
    // Index 3 makes Summary the fourth of the five steps.
    summary.SetSteps({{"Open Source", "Open Source Set"}, {"Target", "Set Target Set"}, {"Map", "Map Items"},
                      {"Summary", "Summary"}, {"Convert", "Convert Data"}},
                     3);
    summary.ShowSummary(*session);
    // The description shown names the schema that was chosen.
    EXPECT_NE(Control<QPlainTextEdit>("memSummary").toPlainText().indexOf("SALES"), -1);
}

TEST_F(SummaryTest, EveryClassTheSessionFactoryNamesForTheseAreasCanBeMade) {
    TFieldMapUIPackage unused;
    for (const char* kind : {"TableToTable", "QueryToTable", "TableSetToTable", "TableSetToTableSet"}) {
        SCOPED_TRACE(kind);
        auto session = NewSession(kind);
        const TConvertTypeOptions& options = session->TypeOptions();
        context_ = ContextOf(*session);
        // Every kind must have a registered class for each of these package operations.
        for (const char* operation : {"NewItemMapUIPackage", "NewFieldMapUIPackage", "NewPreviewUIPackage"})
            EXPECT_NE(Registry().NewPackage(sessions_->KindClassName(operation, options), context_), nullptr);
        EXPECT_NE(Registry().NewControllerAs<TItemMapAreaController>(
                      sessions_->KindClassName("NewItemMapController", options), context_),
                  nullptr);
        EXPECT_NE(Registry().NewControllerAs<TPreviewAreaController>(
                      sessions_->KindClassName("NewPreviewController", options), context_),
                  nullptr);
        // The field map controller's name comes from NewFieldMapController, not from
        // KindClassName.
        EXPECT_NE(
            Registry().NewControllerAs<TFieldMapAreaController>(sessions_->NewFieldMapController(options), context_),
            nullptr);
        EXPECT_NE(Registry().NewPage(sessions_->NewDialog(options.DestType, "Summary"), context_), nullptr);
    }
    // These classes are made by fixed names that do not depend on the kind.
    EXPECT_NE(Registry().NewPackage("TPartUIPackage", context_), nullptr);
    EXPECT_NE(Registry().NewControllerAs<TPreviewAreaController>("TNullPreviewController", context_), nullptr);
    EXPECT_NE(Registry().NewPage("TItemMapDlg", context_), nullptr);
}

}  // namespace
}  // namespace tessaport::test
