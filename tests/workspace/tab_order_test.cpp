// The keyboard walks every dialog and wizard page as a reader's eye does:
// top to bottom, left to right, the closing buttons (OK, Cancel, Next) last.
// Each form is shown offscreen and Tab is pressed until the focus comes back
// to where it started; the controls it passed are compared with the order
// the form lays them out in.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QTest>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "db/db_object_factory.h"
#include "support/core_startup.h"
#include "support/db2_standin_fixture.h"
#include "wizard/framework/wizard_class_registry.h"
#include "wizard/run/convert_dlg.h"
#include "workspace/batch/scheduled_tasks_form.h"
#include "workspace/create_table/create_table_dlg.h"
#include "workspace/create_table/table_sql_message_dlg.h"
#include "workspace/error_dialog.h"
#include "workspace/logon/config_cli_dlg.h"
#include "workspace/logon/db_to_db_logon_form.h"
#include "workspace/sql/sql_message_form.h"
#include "workspace/support/qt_test_app.h"
#include "workspace/tab_rename_dlg.h"
#include "workspace/tree/view_data_form.h"

namespace tessaport::test {
namespace {

// The control after `from` in the form's chain that Tab would stop at.
QWidget* NextTabStop(QWidget& form, QWidget* from) {
    QWidget* at = from->nextInFocusChain();
    while (at != &form && (!(at->focusPolicy() & Qt::TabFocus) || !at->isVisibleTo(&form) || !at->isEnabled()))
        at = at->nextInFocusChain();
    return at;
}

// The object names the focus passes, Tab after Tab, from the first control
// of the form's chain until it comes back there. An editor that takes Tab
// for itself (an SQL editor indents) is marked, and the walk goes on after
// it.
std::vector<std::string> TabWalk(QWidget& form) {
    form.show();
    form.activateWindow();
    QApplication::setActiveWindow(&form);
    NextTabStop(form, &form)->setFocus(Qt::TabFocusReason);
    QWidget* first = QApplication::focusWidget();
    std::vector<std::string> names;
    for (QWidget* at = first; at != nullptr && names.size() < 60;) {
        names.push_back(at->objectName().toStdString());
        QTest::keyClick(at, Qt::Key_Tab);
        QWidget* next = QApplication::focusWidget();
        if (next == at) {
            names.back() += "(keeps Tab)";
            next = NextTabStop(form, at);
            next->setFocus(Qt::TabFocusReason);
        }
        if (next == first) break;
        at = next;
    }
    form.hide();
    return names;
}

std::string Joined(const std::vector<std::string>& names) {
    std::string text;
    for (const std::string& name : names) text += (text.empty() ? "" : " ") + name;
    return text;
}

struct TForm {
    const char* name;
    std::function<std::unique_ptr<QWidget>()> make;
    const char* order;
};

template <class T>
std::function<std::unique_ptr<QWidget>()> Plain() {
    return [] { return std::make_unique<T>(); };
}

std::function<std::unique_ptr<QWidget>()> WizardPage(const char* className) {
    return [className] { return TWizardClassRegistry::Instance().NewPage(className, TWizardContext{}); };
}

TEST(TabOrder, EveryFormIsWalkedInTheOrderItIsLaidOut) {
    QtTestApp();
    StartCoreForTests();
    TDb2Standin::Shared();
    TDBObjectFactory source("DB2");
    TDBObjectFactory target("Sqlite");
    const TForm forms[] = {
        {"TTabRenameDlg", Plain<TTabRenameDlg>(),
         "edtNewName btnOK btnCancel"},
        {"TConfigCliDlg", Plain<TConfigCliDlg>(),
         "edtCliFolder btnBrowse btnOk btnCancel"},
        {"TTableSqlMessageDlg", Plain<TTableSqlMessageDlg>(),
         "edtSql btnClose"},
        {"TSqlMessageForm", Plain<TSqlMessageForm>(),
         "edtSql(keeps Tab) btnClose"},
        {"TViewDataForm", Plain<TViewDataForm>(),
         "btnFirst btnPrior btnNext btnLast grdData btnClose"},
        {"TCreateTableDlg", Plain<TCreateTableDlg>(),
         "cbbSchema edtTableName qt_tabwidget_tabbar grdColumns btnInsertColumn btnDeleteColumn btnChangeView OKBtn CancelBtn"},
        {"TConvertDlg", Plain<TConvertDlg>(),
         "btnBack btnClose btnSaveConfig"},
        {"TErrorDialog", [] { return std::make_unique<TErrorDialog>("It failed.", "Details"); },
         "btnDetails btnOk"},
        {"TScheduledTasksForm",
         [] { return std::make_unique<TScheduledTasksForm>(nullptr, std::vector<std::string>{"true"}); },
         "lvTasks btnRefresh btnClose"},
        {"TDBToDBLogonForm", [&] { return std::make_unique<TDBToDBLogonForm>(source, target); },
         "qt_tabwidget_tabbar cbbRecentDatabases rbTCPIP edtHostname edtPort edtServer edtUsername edtPassword chkSavePassword grpUseSSH btnConnect btnHelp btnHelp btConnect btCancel"},
        {"TOpenTableDlg", WizardPage("TOpenTableDlg"),
         "cbbSourceSchema cbbSourceTable chkShowViews grdData btnBack btnNext btnCancel"},
        {"TOpenQueryDlg", WizardPage("TOpenQueryDlg"),
         "edtSql(keeps Tab) btnGetFields grdData btnBack btnNext btnCancel"},
        {"TSelectSourceDBSchemaDlg", WizardPage("TSelectSourceDBSchemaDlg"),
         "cbbSourceSchema chkShowViews grdTableList btnSelectAll btnSelectNone btnNext btnCancel"},
        {"TSetTableDlg", WizardPage("TSetTableDlg"),
         "cbbDestSchema cbbDestTable btnNewTable btnRefreshTables cbbLoadType grdFields btnSelectAll btnSelectNone btnBack btnNext btnCancel"},
        {"TSelectDestDBSchemaDlg", WizardPage("TSelectDestDBSchemaDlg"),
         "cbbDestSchema grdTableList rbReplace btnBack btnNext btnCancel"},
        {"TItemMapDlg", WizardPage("TItemMapDlg"),
         "grdTables btnSelectAll btnSelectNone btnBack btnNext btnCancel"},
        {"TPreviewSummaryDlg", WizardPage("TPreviewSummaryDlg"),
         "memSummary grdPreview cbbConvertRows edtConvertRows edtSkipRows edtErrorsToAllow edtLogFile btnLogFile chkVerify btnBack btnNext btnCancel"},
        {"TSimpleSummaryDlg", WizardPage("TSimpleSummaryDlg"),
         "memSummary cbbConvertRows edtConvertRows edtSkipRows edtErrorsToAllow edtLogFile btnLogFile chkVerify btnBack btnNext btnCancel"},
        {"TOutputDlg", WizardPage("TOutputDlg"),
         "memOutput grdVerify btnBack btnClose btnSaveConfig"},
        {"TOutputAllDlg", WizardPage("TOutputAllDlg"),
         "memOutput grdVerify btnBack btnClose btnSaveConfig"},
    };
    for (const TForm& form : forms) {
        const std::unique_ptr<QWidget> made = form.make();
        EXPECT_EQ(Joined(TabWalk(*made)), form.order) << form.name;
    }
}

}  // namespace
}  // namespace tessaport::test
