// The databases and factories the session tests share: the DB2 stand-in's
// SAMPLE as the source, an SQLite file as the target, and the session object
// factory, published in the process-wide stores as the application does.
#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "db/db_global_store.h"
#include "convert/convert_global_store.h"
#include "support/core_startup.h"
#include "db/access/db_access.h"
#include "db/db_dictionary.h"
#include "db/db_logon.h"
#include "db/db_object_factory.h"
#include "db/table_creator.h"
#include "platform/error.h"
#include "session/session_object_factory.h"
#include "support/db2_standin_fixture.h"
#include "support/temp_dir.h"

namespace tessaport::test {

class TSessionEnv {
public:
    static TSessionEnv& Get() {
        static TSessionEnv env;
        return env;
    }

    TDBToDBSessionObjectFactory& Factory() { return *sessions_; }
    TDBObjectFactory& Source() { return *source_; }
    TDBObjectFactory& Target() { return *target_; }
    // A fresh folder per call, for session files.
    std::string NewFolder() {
        const std::filesystem::path folder = files_.Path() / ("f" + std::to_string(++folders_));
        std::filesystem::create_directories(folder);
        return folder.string();
    }
    void TargetSql(const std::string& sql) { target_->GetConnection().ExecSql(sql); }

private:
    TSessionEnv() {
        StartCoreForTests();
        RegisterDictionaryClasses();
        RegisterTableCreatorClasses();
        TDb2Standin& standin = TDb2Standin::Shared();
        source_ = std::make_unique<TDBObjectFactory>("DB2");
        standin.Configure(source_->GetLogon().GetConnection());
        source_->GetLogon().GetConnection().Connect();
        target_ = std::make_unique<TDBObjectFactory>("Sqlite");
        if (!target_->GetLogon().LoginFromCmd(TNameValueList{{"sqlite_database", files_.File("target.db")}}))
            throw TError("SQLite logon failed");
        // Destination tables of the sessions built in the tests.
        TargetSql("CREATE TABLE PRODUCTS (PRODUCT_CODE TEXT, DESCRIPTION TEXT, PRICE NUMERIC, WEIGHT_KG REAL, "
                  "SHIPPED DATE)");
        TargetSql("CREATE TABLE ORDER_LINES (ORDER_ID INTEGER, LINE_NO INTEGER, PRODUCT_CODE TEXT, QUANTITY INTEGER, "
                  "LINE_AMOUNT NUMERIC, SHIPPED_ON DATE)");
        sessions_ = std::make_unique<TDBToDBSessionObjectFactory>();
        UDBGlobalStore::sourceFactory = source_.get();
        UDBGlobalStore::targetFactory = target_.get();
        UConvertGlobalStore::sessionObjectFactory = sessions_.get();
    }
    ~TSessionEnv() {
        UConvertGlobalStore::sessionObjectFactory = nullptr;
        UDBGlobalStore::sourceFactory = nullptr;
        UDBGlobalStore::targetFactory = nullptr;
    }

    TTempDir files_{"sessions"};
    int folders_ = 0;
    std::unique_ptr<TDBObjectFactory> source_;
    std::unique_ptr<TDBObjectFactory> target_;
    std::unique_ptr<TDBToDBSessionObjectFactory> sessions_;
};

// The message of the error the action raises; empty when it raises none.
template <class F>
std::string ErrorOf(F&& action) {
    try {
        action();
    } catch (const std::exception& error) {
        return error.what();
    }
    return {};
}

}  // namespace tessaport::test
