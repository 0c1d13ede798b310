// DB2 values as the CLI provider reads them, from databases of the DB2
// stand-in, which presents them as IBM documents DB2 does.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "db/access/db_access.h"
#include "db/db2_record_counter.h"
#include "support/all_rows.h"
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

// "Retrieving array data in CLI applications using column-wise binding":
// rows read in blocks of any size are the rows read one at a time, across the
// blocks' boundaries: NULLs, texts that fill their declared length with
// characters of up to four bytes, every kind of short column, long columns
// (read row by row), rows so wide that a block holds only a few of them, and
// a query that fails part way, whose rows before the failing one still come.
TEST(Db2Values, BlocksOfAnySizeReadWhatSingleRowsRead) {
    TDBConnection& db = ValuesDb();
    db.ExecSql("create table mixed (id integer not null primary key, si smallint, bi bigint, dc decimal(15,4), dbl double, "
               "vc varchar(12), ch char(6), d date, t time, ts timestamp(12), vb varbinary(8), note clob(1k))");
    const std::string emoji = "\xF0\x9F\x98\x80";
    auto times = [](const std::string& text, int count) {
        std::string out;
        for (int i = 0; i < count; ++i) out += text;
        return out;
    };
    std::string insert = "insert into mixed values ";
    for (int i = 1; i <= 23; ++i) {
        char row[512];
        std::snprintf(row, sizeof row,
                      "(%d, %s, %lld, %d.%04d, %.6g, %s, %s, '2024-02-%02d', '23:%02d:59', "
                      "'2024-02-29 23:59:58.%012d', %s, %s)",
                      i, i % 5 == 0 ? "null" : std::to_string(-i * 1000).c_str(), i * 1000000000000000LL, i * 37, i,
                      i * 0.1, i % 3 == 0 ? "null" : ("'" + times(i % 3 == 1 ? emoji : "e" + std::to_string(i % 10), 12) + "'").c_str(),
                      i % 4 == 0 ? "null" : ("'" + times("\xC3\xA9", 6) + "'").c_str(), i, i, i * 7,
                      i % 6 == 0 ? "null" : "x'00FF10'", i % 2 == 0 ? "null" : ("'note " + std::to_string(i) + "'").c_str());
        insert += (i > 1 ? ", " : "") + std::string(row);
    }
    db.ExecSql(insert);
    db.ExecSql("create table wide (id integer, w varchar(32000))");
    for (int i = 1; i <= 9; ++i) {
        db.ExecSql("insert into wide values (" + std::to_string(i) + ", '" + times(emoji, 8000 - i) + "')");
    }
    const char* queries[] = {
        "select id, si, bi, dc, dbl, vc, ch, d, t, ts, vb from mixed order by id",
        "select id, vc, note, ch from mixed order by id",
        "select id, w from wide order by id",
        "select id, case when id = 17 then raise_error('70001', 'row 17') else vc end from mixed order by id",
    };
    for (const char* sql : queries) {
        const auto single = test::AllRows(db, sql, 1);
        ASSERT_GE(single.size(), 9u) << sql << ": " << single.front().front().value_or("");
        for (int fetchRows : {2, 7, 16, 50, 65535}) {
            EXPECT_EQ(test::AllRows(db, sql, fetchRows), single) << sql << ", " << fetchRows << " rows per fetch";
        }
    }
    EXPECT_EQ(test::AllRows(db, queries[3], 50).size(), 17u);
    EXPECT_EQ(test::AllRows(db, queries[2], 1)[8][1]->size(), (8000 - 9) * 4u);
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
