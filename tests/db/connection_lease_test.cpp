// One thread at a time per connection: the lease, the busy text, handing
// the lease to a worker, cancelling its holder, statements freed by the
// holder, routing a worker to a connection of its own, and the message of a
// connection that finds its database locked by another one's user.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <thread>

#include "db/access/connection_lease.h"
#include "db/access/db_access.h"
#include "support/error_of.h"
#include "support/temp_dir.h"

namespace tessaport {
namespace {

using test::ErrorOf;

constexpr const char* kSlowCount =
    "with recursive c(x) as (select 1 union all select x + 1 from c) select count(*) from c";

// A worker that takes a handed-off lease and holds it until let go.
class THoldingWorker {
public:
    explicit THoldingWorker(TConnectionLease& lease)
        : thread_([this, &lease] {
              lease.UseFromThisThread();
              handed_.set_value();
              finish_.get_future().wait();
              lease.Release();
          }) {
        handed_.get_future().wait();
    }
    ~THoldingWorker() { LetGo(); }

    void LetGo() {
        if (!thread_.joinable()) return;
        finish_.set_value();
        thread_.join();
    }

private:
    std::promise<void> handed_;
    std::promise<void> finish_;
    std::thread thread_;
};

class ConnectionLease : public testing::Test {
protected:
    ConnectionLease() {
        shared_ = Open();
        shared_->SetLabel("Target");
        shared_->ExecSql("create table t(a integer)");
    }

    std::unique_ptr<TDBConnection> Open(const char* busyTimeout = "") {
        auto connection = CreateConnection("SQLite");
        connection->SetDatabase(dir_.File("target.db"));
        connection->SetOption("ForceCreateDatabase", "True");
        connection->SetOption("BusyTimeout", busyTimeout);
        connection->Connect();
        return connection;
    }

    // What another thread gets when it asks the connection for a statement,
    // a metadata query, a transaction and the lease.
    static std::vector<std::string> FromAnotherThread(TDBConnection& connection) {
        return std::async(std::launch::async, [&connection] {
                   std::vector<std::string> errors;
                   errors.push_back(ErrorOf([&] { connection.CreateStatement(); }));
                   errors.push_back(ErrorOf([&] { connection.Metadata("Tables", {}); }));
                   errors.push_back(ErrorOf([&] { connection.StartTransaction(); }));
                   errors.push_back(TConnectionLease::TryTake(connection, "other") ? "free" : "held");
                   return errors;
               }).get();
    }

    test::TTempDir dir_{"lease"};
    std::unique_ptr<TDBConnection> shared_;
};

TEST_F(ConnectionLease, OnlyTheHolderThreadRunsStatementsAndOthersAreToldWho) {
    const std::string busy = "The Target database is busy: a statement is running in 'SQL 2'.";
    const std::vector<std::string> free = {"(no error)", "(no error)", "(no error)", "free"};
    EXPECT_EQ(FromAnotherThread(*shared_), free);
    shared_->Rollback();  // the free thread's transaction

    TConnectionLease lease = TConnectionLease::TryTake(*shared_, "SQL 2");
    ASSERT_TRUE(lease);
    EXPECT_EQ(TConnectionLease::BusyText(*shared_), busy);
    EXPECT_EQ(FromAnotherThread(*shared_), (std::vector<std::string>{busy, busy, busy, "held"}));
    // The holder's thread may take it again (a nested use) and still runs.
    EXPECT_TRUE(TConnectionLease::TryTake(*shared_, "nested"));
    EXPECT_EQ(TConnectionLease::Holder(*shared_), "SQL 2");
    EXPECT_NO_THROW(shared_->ExecSql("insert into t values (1)"));
    EXPECT_FALSE(TConnectionLease::BusyForOthers(*shared_));

    // Handed to a worker, the lease keeps the window's thread out, from the
    // moment it is handed off.
    lease.HandOff();
    EXPECT_FALSE(TConnectionLease::TryTake(*shared_, "nested"));
    EXPECT_EQ(ErrorOf([&] { shared_->CreateStatement(); }), busy);
    THoldingWorker worker(lease);
    EXPECT_EQ(ErrorOf([&] { shared_->CreateStatement(); }), busy);
    EXPECT_TRUE(TConnectionLease::BusyForOthers(*shared_));
    worker.LetGo();
    EXPECT_FALSE(TConnectionLease::Held(*shared_));
    EXPECT_EQ(FromAnotherThread(*shared_), free);
    shared_->Rollback();
}

TEST_F(ConnectionLease, CancellingTheHolderStopsItsStatementAndItsOwnLoop) {
    std::atomic<bool> stop = false;
    TConnectionLease lease = TConnectionLease::TryTake(*shared_, "SQL 1", [&stop] { stop = true; });
    lease.SetStatement(kSlowCount);
    std::string error;
    std::thread worker([&] {
        lease.UseFromThisThread();
        error = ErrorOf([&] { shared_->ExecSql(kSlowCount); });
        lease.Release();
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_EQ(TConnectionLease::Statement(*shared_), kSlowCount);
    const auto asked = std::chrono::steady_clock::now();
    // A cancel that comes before the statement reached the engine is lost:
    // whoever waits asks again until the holder lets go.
    while (TConnectionLease::Held(*shared_)) {
        TConnectionLease::CancelHolder(*shared_);
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    worker.join();
    EXPECT_LT(std::chrono::steady_clock::now() - asked, std::chrono::seconds(1));
    EXPECT_TRUE(stop);
    EXPECT_EQ(error, "interrupted");
    EXPECT_NO_THROW(shared_->ExecSql("insert into t values (2)"));
}

TEST_F(ConnectionLease, AStatementClosedWhileAnotherThreadHoldsTheLeaseIsFreedByTheHolder) {
    auto statement = shared_->CreateStatement();
    statement->SetSql("select a from t");
    statement->Open();
    TConnectionLease lease = TConnectionLease::TryTake(*shared_, "SQL 1");
    THoldingWorker worker(lease);
    TConnectionLease::Retire(*shared_, std::move(statement));
    EXPECT_EQ(shared_->Lease().retired.size(), 1u);
    worker.LetGo();
    EXPECT_TRUE(shared_->Lease().retired.empty());
    // Free, a statement goes at once.
    auto another = shared_->CreateStatement();
    TConnectionLease::Retire(*shared_, std::move(another));
    EXPECT_TRUE(shared_->Lease().retired.empty());
}

TEST_F(ConnectionLease, ARouteSendsOneThreadsWorkToItsOwnConnection) {
    std::unique_ptr<TDBConnection> own = Open();
    std::thread worker([&] {
        const TConnectionRoute route(*shared_, *own);
        auto statement = shared_->CreateStatement();
        EXPECT_EQ(&statement->Connection(), own.get());
        shared_->StartTransaction();
        shared_->ExecSql("insert into t values (3)");
        EXPECT_TRUE(own->InTransaction());
        shared_->Commit();
    });
    worker.join();
    // Other threads keep the connection itself.
    EXPECT_EQ(&shared_->CreateStatement()->Connection(), shared_.get());
    EXPECT_FALSE(shared_->InTransaction());
}

// A connection that needs a lock another one holds waits (SQLite's busy
// handler), then says who holds it; a cancel ends the wait at once.
TEST_F(ConnectionLease, ALockedDatabaseNamesTheWindowThatHoldsIt) {
    struct Case {
        const char* name;
        std::string leftBehind;  // what the holder leaves on the shared connection
        std::string expected;
        bool cancel;
    };
    const Case cases[] = {
        {"open transaction", "begin; insert into t values (4)",
         "database is locked. The Target database has an open transaction in 'SQL 2': commit or roll it back "
         "there.",
         false},
        {"cancelled wait", "begin; insert into t values (5)", "database is locked", true},
    };
    for (const Case& c : cases) {
        {
            TConnectionLease lease = TConnectionLease::TryTake(*shared_, "SQL 2");
            auto script = shared_->CreateScript();
            script->SetSql(c.leftBehind);
            script->Execute();
        }
        std::unique_ptr<TDBConnection> own = Open(c.cancel ? "60000" : "300");
        std::thread canceller;
        if (c.cancel) {
            canceller = std::thread([&own] {
                std::this_thread::sleep_for(std::chrono::milliseconds(300));
                own->Cancel();
            });
        }
        const auto started = std::chrono::steady_clock::now();
        const std::string error = ErrorOf([&] { own->ExecSql("insert into t values (9)"); });
        if (canceller.joinable()) canceller.join();
        EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(5)) << c.name;
        if (c.cancel)
            EXPECT_EQ(error.substr(0, c.expected.size()), c.expected) << c.name;
        else
            EXPECT_EQ(error, c.expected) << c.name;
        // The user's transaction is still there to commit.
        EXPECT_TRUE(shared_->InTransaction()) << c.name;
        shared_->Rollback();
        {
            // Letting go without a transaction clears the note.
            const TConnectionLease lease = TConnectionLease::TryTake(*shared_, "SQL 2");
        }
        EXPECT_EQ(own->LockHolderText(), "") << c.name;
    }
}

}  // namespace
}  // namespace tessaport
