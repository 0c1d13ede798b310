// DB2 values as the CLI provider reads them, from databases of the DB2
// stand-in, which presents them as IBM documents DB2 does.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "db/access/db_access.h"
#include "db/db2_record_counter.h"
#include "support/db2_standin_fixture.h"

namespace tessaport {
namespace {

std::vector<std::string> FirstRow(TDBConnection& connection, const std::string& sql) {
    auto statement = connection.CreateStatement();
    statement->SetSql(sql);
    statement->Open();
    std::vector<std::string> row;
    if (statement->Eof()) return row;
    for (int i = 0; i < statement->FieldCount(); ++i) row.emplace_back(statement->Text(i));
    return row;
}

TDBConnection& ValuesDb() {
    static const std::unique_ptr<TDBConnection> connection = [] {
        test::TDb2Standin::Shared().CreateDatabase("VALUESDB");
        return test::TDb2Standin::Shared().Connect("VALUESDB");
    }();
    return *connection;
}

// "Datetime values": a TIMESTAMP(p) has p fraction digits, 0 to 12; all of
// them are read, and a TIMESTAMP(0) has no fraction at all.
TEST(Db2Values, TimestampsKeepTheirPrecision) {
    TDBConnection& db = ValuesDb();
    db.ExecSql("create table stamps (t0 timestamp(0), t3 timestamp(3), t6 timestamp, t12 timestamp(12))");
    db.ExecSql("insert into stamps values ('2024-02-29-23.59.58.987654321012', '2024-02-29 23:59:58.987654321012', "
               "'2024-02-29 23:59:58.987654321012', '2024-02-29 23:59:58.987654321012')");
    EXPECT_EQ(FirstRow(db, "select * from stamps"),
              (std::vector<std::string>{"2024-02-29 23:59:58", "2024-02-29 23:59:58.987", "2024-02-29 23:59:58.987654",
                                        "2024-02-29 23:59:58.987654321012"}));
    auto statement = db.CreateStatement();
    statement->SetSql("select * from stamps");
    statement->Open();
    EXPECT_EQ(statement->FieldDefs()[3].kind, TFieldType::ftTimeStamp);
    EXPECT_EQ(statement->FieldDefs()[3].scale, 12);
    EXPECT_EQ(statement->FieldDefs()[0].scale, 0);
}

// "SQLGetData function (CLI) - Get data from a column": long values come in
// pieces whose length the indicators tell. The stand-in ends a piece before a
// character that does not fit whole, so a reader that takes every piece as a
// full buffer loses or garbles the bytes around each boundary.
TEST(Db2Values, LongValuesArriveWholeAcrossPieces) {
    TDBConnection& db = ValuesDb();
    const std::string unit = "x\xC3\xA9\xE6\x9D\xB1\xF0\x9F\x98\x80";
    std::string text;
    while (text.size() < 200000) text += unit;
    db.ExecSql("create table longs (c clob(1m), d dbclob(1m), x xml)");
    db.ExecSql("insert into longs values ('" + text + "', '" + text + "', '<r>" + text + "</r>')");
    const std::vector<std::string> row = FirstRow(db, "select c, d, x from longs");
    ASSERT_EQ(row.size(), 3u);
    EXPECT_TRUE(row[0] == text) << row[0].size() << " bytes instead of " << text.size();
    EXPECT_TRUE(row[1] == text) << row[1].size() << " bytes instead of " << text.size();
    EXPECT_TRUE(row[2] == "<r>" + text + "</r>") << row[2].size() << " bytes";
}

// "SYSIBM.SYSVERSIONS catalog table": a row per version the database has
// run at; the newest one is the version.
TEST(Db2Values, TheVersionIsTheNewestSysversionsRow) {
    test::TDb2Standin& standin = test::TDb2Standin::Shared();
    standin.CreateDatabase("UPGRADED");
    standin.Tool({"set-version", "UPGRADED", "6010000"});
    standin.Tool({"set-version", "UPGRADED", "11050900"});
    auto connection = standin.Connect("UPGRADED");
    TDB2RecordCounter counter;
    counter.SetConnection(connection.get());
    EXPECT_EQ(counter.GetVersion(), "11050900");
    EXPECT_FALSE(counter.IsVersion6());
    EXPECT_EQ(connection->ServerVersion(), "11.05.0900");
}

}  // namespace
}  // namespace tessaport
