#pragma once

// The logon window as the application builds it, for tests: both factories
// published, no recent connections, the CLI driver folder pointing at the
// DB2 stand-in built beside the tests.

#include <gtest/gtest.h>

#include <QColor>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "db/db_global_store.h"
#include "db/db_logon.h"
#include "db/db_object_factory.h"
#include "db/options/db_logon_option.h"
#include "platform/settings_store.h"
#include "support/core_startup.h"
#include "support/db2_standin_fixture.h"
#include "support/temp_dir.h"
#include "workspace/logon/db_logon_form.h"
#include "workspace/logon/db_to_db_logon_form.h"
#include "workspace/support/qt_test_app.h"

namespace tessaport::test {

constexpr const char* kDB2List = "Software\\Kelmora\\DB2List";
constexpr const char* kSqliteList = "Software\\Kelmora\\SqliteList";

// A fresh start of the window's logon: both factories as the application
// publishes them, no recent connections, the CLI driver folder pointing at
// the stand-in built beside the tests.
class TLogonWindowTest : public testing::Test {
protected:
    static void SetUpTestSuite() {
        QtTestApp();
        StartCoreForTests();
        TDb2Standin::Shared();
    }

    TLogonWindowTest() {
        UserSettings().DeleteKey(kDB2List);
        UserSettings().DeleteKey(kSqliteList);
        StoreCliDriverFolder(std::string(TESSAPORT_BINARY_DIR) + "/db2cli");
        Restart();
    }

    ~TLogonWindowTest() override {
        window_.reset();
        UDBGlobalStore::sourceFactory = nullptr;
        UDBGlobalStore::targetFactory = nullptr;
    }

    // As after a restart of the program: new logons and a new window.
    void Restart() {
        window_.reset();
        source_ = std::make_unique<TDBObjectFactory>("DB2");
        target_ = std::make_unique<TDBObjectFactory>("Sqlite");
        UDBGlobalStore::sourceFactory = source_.get();
        UDBGlobalStore::targetFactory = target_.get();
        window_ = std::make_unique<TDBToDBLogonForm>(*source_, *target_);
    }

    template <class T>
    T& Control(QWidget& form, const char* name) {
        return test::Child<T>(form, name);
    }
    TDBLogonForm& Db2Form() { return window_->SourceForm(); }
    TDBLogonForm& SqliteForm() { return window_->TargetForm(); }

    void FillDb2(const std::string& password) {
        Control<QComboBox>(Db2Form(), "edtServer").setCurrentText("SAMPLE");
        Control<QLineEdit>(Db2Form(), "edtUsername").setText(TDb2Standin::kUser);
        Control<QLineEdit>(Db2Form(), "edtPassword").setText(QString::fromStdString(password));
    }

    std::vector<std::string> RecentEntries(TDBLogonForm& form) {
        std::vector<std::string> entries;
        form.DBLogonOption().ListEntries(entries);
        return entries;
    }

    std::string Status(TDBLogonForm& form) { return Control<QLabel>(form, "lblConnect").text().toStdString(); }
    QColor StatusColour(TDBLogonForm& form) {
        return Control<QLabel>(form, "lblConnect").palette().color(QPalette::WindowText);
    }

    TTempDir dir_{"logon-dialogs"};
    std::unique_ptr<TDBObjectFactory> source_;
    std::unique_ptr<TDBObjectFactory> target_;
    std::unique_ptr<TDBToDBLogonForm> window_;
};

}  // namespace tessaport::test
