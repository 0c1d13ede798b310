// Numbers and dates written as text in the source arrive as the data means
// them, in the database and in the SQL script: checked in the SQLite file
// with the sqlite3 shell's quote() and SQLite's own date functions.
#include <gtest/gtest.h>

#include <ctime>

#include "e2e_env.h"
#include "platform/strings.h"

namespace tessaport::e2e {
namespace {

// A DB2 table made for one test and dropped after it.
class TSourceTable {
public:
    TSourceTable(const std::string& name, const std::string& columns) : db2_(test::TDb2Standin::Shared().Connect()),
                                                                          name_(name) {
        db2_->ExecSql("CREATE TABLE DB2INST1." + name + " (" + columns + ")");
    }
    ~TSourceTable() {
        try {
            db2_->ExecSql("DROP TABLE DB2INST1." + name_);
        } catch (const std::exception&) {
        }
    }
    void Insert(const std::vector<std::string>& literals) { db2_->ExecSql("INSERT INTO DB2INST1." + name_ + " VALUES (" + Join(literals, ", ") + ")"); }

private:
    std::unique_ptr<TDBConnection> db2_;
    std::string name_;
};

std::string Literal(const std::string& text) {
    return "'" + ReplaceAll(text, "'", "''") + "'";
}

// An ID and one text column per case (prefix + 1, 2, ...) in the source,
// the same columns of the target type with the cases' formats in the target.
struct TCaseColumns {
    TCaseColumns(const std::string& prefix, const std::string& targetType, const std::vector<std::string>& formats) {
        for (size_t c = 0; c < formats.size(); ++c) {
            const std::string name = prefix + std::to_string(c + 1);
            source += ", " + name + " VARCHAR(60)";
            target += ", " + name + " " + targetType;
            names.push_back(name);
            fields.push_back({name, formats[c], "", false});
        }
    }
    std::string source = "ID INTEGER NOT NULL PRIMARY KEY";
    std::string target = "ID INTEGER";
    std::vector<std::string> names = {"ID"};
    std::vector<TDestItemInfo> fields = {{"ID", "", "", false}};
};

// Runs the session into the database, then as a script read back by the
// sqlite3 shell into a fresh file with the same table: both must hold the
// same values. Gives the database run.
TRunResult RunBothWays(TConvertSession& session, TTarget& target, const std::string& create,
                       const std::string& table) {
    TRunResult load = RunSession(session, target.Path("load.log"));
    const std::string script = target.Path("values.sql");
    TableDest(session).TableOptions.SqlFileName = script;
    TableDest(session).TableOptions.SqlEncoding = "UTF-8";
    const TRunResult written = RunSession(session, target.Path("script.log"));
    EXPECT_EQ(written.totalRecords, load.totalRecords) << Join(written.log, "\n");
    const std::string back = target.Path("back.db");
    std::string output;
    EXPECT_EQ(test::RunProgram({"sqlite3", back, create}, output), 0) << output;
    EXPECT_EQ(test::RunProgram({"sqlite3", back, ".read '" + script + "'"}, output), 0) << output;
    EXPECT_EQ(QuotedRows(back, table), QuotedRows(target.File(), table));
    TableDest(session).TableOptions.SqlFileName.clear();
    return load;
}

// The regression as a user met it: two VARCHAR amount columns into REAL
// columns, the second column's first value in scientific notation.
TEST(Values, TextAmountsArriveAsTheNumbersTheyWrite) {
    TSourceTable source("TEXT_AMOUNTS", "ID INTEGER NOT NULL PRIMARY KEY, A VARCHAR(20), B VARCHAR(20)");
    const std::vector<std::array<const char*, 2>> rows = {
        {"1,234.56", "1E5"}, {"2.5", "1234.5"}, {"1.250", "1,234.56"},
        {"$1,200.50", "2,468,024"}, {"1,5", "12-"}, {"FF", "1.234,56"},
    };
    for (size_t i = 0; i < rows.size(); ++i)
        source.Insert({std::to_string(i + 1), Literal(rows[i][0]), Literal(rows[i][1])});
    TTarget target;
    const std::string create = "CREATE TABLE AMOUNTS (ID INTEGER, A double, B double)";
    target.Exec(create);
    auto session = TableToTable("DB2INST1", "TEXT_AMOUNTS", {"ID", "A", "B"}, "AMOUNTS",
                                {{"ID", "", "", false}, {"A", "", "", false}, {"B", "", "", false}}, "Append");
    const TRunResult run = RunBothWays(*session, target, create, "AMOUNTS");
    EXPECT_TRUE(run.allSucceeded) << Join(run.log, "\n");
    EXPECT_EQ(QuotedRows(target.File(), "AMOUNTS"),
              "1|1234.56|100000.0\n"
              "2|2.5|1234.5\n"
              "3|1.25|1234.56\n"
              "4|1200.5|2468024.0\n"
              "5|1.5|-12.0\n"
              "6|255.0|1234.56\n");
}

// A column's notation, detected on its first value, reads a later value only
// when it is well formed in it; otherwise the one notation that reads it
// does. A value no notation reads, or two read differently with nothing to
// choose, is a bad row whose message names the column, the value and the
// notation.
TEST(Values, ALaterNumberIsReadInItsOwnNotationOrRefused) {
    const struct {
        const char* first;
        const char* later;
        const char* stored;  // quote() of the later value, or nullptr for a bad row
        const char* firstStored;
    } cases[] = {
        {"1,234.56", "2.5", "2.5", "1234.56"},
        {"1,234.56", "1.250", "1.25", "1234.56"},
        {"1E5", "1234.5", "1234.5", "100000.0"},
        {"1E5", "1,234.56", "1234.56", "100000.0"},
        {"1,5", "1.250", "1250.0", "1.5"},
        {"1,5", "2.5", "2.5", "1.5"},
        {"100", "1,5", "1.5", "100.0"},
        {"100", "$1,200.50", "1200.5", "100.0"},
        {"100", "2,468,024", "2468024.0", "100.0"},
        {"100", "FF", "255.0", "100.0"},
        {"FF", "10", "10.0", "255.0"},
        {"FF", "1,250", nullptr, "255.0"},
        {"100", "abc", nullptr, "100.0"},
        {"100", "1,23,456", nullptr, "100.0"},
    };
    const size_t count = std::size(cases);
    const TCaseColumns columns("C", "REAL", std::vector<std::string>(count));
    TSourceTable source("NOTATIONS", columns.source);
    // Row 1 holds every column's first value, row c + 2 case c's later value.
    std::vector<std::string> first = {"1"};
    for (const auto& c : cases) first.push_back(Literal(c.first));
    source.Insert(first);
    for (size_t c = 0; c < count; ++c) {
        std::vector<std::string> row(count + 1, "NULL");
        row[0] = std::to_string(c + 2);
        row[c + 1] = Literal(cases[c].later);
        source.Insert(row);
    }
    TTarget target;
    const std::string create = "CREATE TABLE NOTATIONS (" + columns.target + ")";
    target.Exec(create);
    auto session = TableToTable("DB2INST1", "NOTATIONS", columns.names, "NOTATIONS", columns.fields, "Append");
    const TRunResult run = RunBothWays(*session, target, create, "NOTATIONS");
    const std::string log = Join(run.log, "\n");
    int bad = 0;
    for (size_t c = 0; c < count; ++c) {
        const std::string column = "C" + std::to_string(c + 1);
        EXPECT_EQ(Scalar(target.Connection(), "select quote(" + column + ") from NOTATIONS where ID = 1"),
                  cases[c].firstStored)
            << cases[c].first;
        const std::string stored =
            Scalar(target.Connection(), "select quote(" + column + ") from NOTATIONS where ID = " + std::to_string(c + 2));
        if (cases[c].stored != nullptr) {
            EXPECT_EQ(stored, cases[c].stored) << cases[c].later << " after " << cases[c].first;
            continue;
        }
        ++bad;
        EXPECT_EQ(stored, "<null>") << cases[c].later << " after " << cases[c].first << " is no bad row";
        EXPECT_NE(log.find("'" + std::string(cases[c].later) + "' is not a valid floating point value (column " +
                           column + ", notation "),
                  std::string::npos)
            << log;
    }
    EXPECT_NE(log.find("'1,250' is not a valid floating point value (column C12, notation nfHex): it reads as 1250 in "
                       "nfNormal, 1.250 in nfNethedland"),
              std::string::npos)
        << log;
    EXPECT_FALSE(run.allSucceeded);
    EXPECT_EQ(run.totalRecords, static_cast<int64_t>(count + 1 - bad));
    EXPECT_NE(log.find(".  " + std::to_string(bad) + " rows can not convert."), std::string::npos) << log;
}

// Real dates are values, from typed DATE and TIMESTAMP columns and from
// text; only texts that are no date become NULL.
TEST(Values, RealDatesAreNeverNull) {
    TSourceTable source("OLD_DATES", "ID INTEGER NOT NULL PRIMARY KEY, D DATE, TS TIMESTAMP, T VARCHAR(30)");
    source.Insert({"1", "'1900-01-01'", "'1900-01-01 00:00:00'", "'1899-12-30'"});
    source.Insert({"2", "'1899-12-30'", "'1899-12-30 00:00:00'", "'1900-01-01 00:00:00'"});
    const char* const notDates[] = {"N/A", "0000-00-00 00:00:00.0", "00-00-0000", "0/0/0 0:0:0.0", "", "null"};
    int id = 3;
    for (const char* text : notDates) source.Insert({std::to_string(id++), "NULL", "NULL", Literal(text)});
    TTarget target;
    const std::string create = "CREATE TABLE DATES (ID INTEGER, D DATE, TS TIMESTAMP, T DATETIME)";
    target.Exec(create);
    auto session = TableToTable("DB2INST1", "OLD_DATES", {"ID", "D", "TS", "T"}, "DATES",
                                {{"ID", "", "", false}, {"D", "", "", false}, {"TS", "", "", false},
                                 {"T", "detect per record", "", false}},
                                "Append");
    const TRunResult run = RunBothWays(*session, target, create, "DATES");
    EXPECT_TRUE(run.allSucceeded) << Join(run.log, "\n");
    EXPECT_EQ(RowTexts(target.Connection(), "select ID, date(D), datetime(TS), datetime(T) from DATES order by ID"),
              (std::vector<std::string>{"1|1900-01-01|1900-01-01 00:00:00|1899-12-30 00:00:00",
                                        "2|1899-12-30|1899-12-30 00:00:00|1900-01-01 00:00:00", "3|<null>|<null>|<null>",
                                        "4|<null>|<null>|<null>", "5|<null>|<null>|<null>", "6|<null>|<null>|<null>",
                                        "7|<null>|<null>|<null>", "8|<null>|<null>|<null>"}));
    EXPECT_EQ(Scalar(target.Connection(), "select count(*) from DATES where T is null"), "6");
    // D and TS have no format to match: nothing is said about them.
    for (const std::string& line : run.log) EXPECT_EQ(line.find("not match the date format"), std::string::npos) << line;
}

// Dates written as text in one notation per column reach SQLite zero-padded
// with every fraction digit, so its date functions read each of them; a
// value that does not match its column's format is stored as it is and the
// log says so once for the column.
TEST(Values, TextDatesReachSqliteInItsOwnForm) {
    const struct {
        const char* format;
        std::vector<const char*> values;
        std::vector<const char*> stored;
    } cases[] = {
        {"dd-mm-yy hh24:mi", {"29-02-00 23:59", "01-01-69 00:00", "31-12-68 07:05"},
         {"2000-02-29 23:59", "1969-01-01 00:00", "2068-12-31 07:05"}},
        {"mm/dd/yyyy", {"5/6/2020", "02/29/2024", "12/31/9999"}, {"2020-05-06", "2024-02-29", "9999-12-31"}},
        {"dd mon yyyy", {"06 Jan 2020", "29 Feb 0004", "1 Dec 0001"}, {"2020-01-06", "0004-02-29", "0001-12-01"}},
        {"yy/mm/dd", {"99/12/31", "00/02/29", "68/1/1"}, {"1999-12-31", "2000-02-29", "2068-01-01"}},
        {"mm/dd/yy hh:mi:ss AM", {"05/06/20 12:00:00 AM", "05/06/20 12:30:00 PM", "5/6/20 1:2:3 PM"},
         {"2020-05-06 00:00:00", "2020-05-06 12:30:00", "2020-05-06 13:02:03"}},
        {"yyyy-mm-dd hh24:mi:ss.fffffffff", {"2020-1-6 7:8:9.000000001", "0001-01-01 00:00:00.000000000",
                                             "9999-12-31 23:59:59.123456789"},
         {"2020-01-06 07:08:09.000000001", "0001-01-01 00:00:00.000000000", "9999-12-31 23:59:59.123456789"}},
        {"ISODate", {"ISODate(\"2020-05-06T10:11:12.123Z\")", "ISODate(\"2024-02-29T23:59:59Z\")",
                     "ISODate(\"1970-01-01T00:00:00.000+05:30\")"},
         {"2020-05-06 10:11:12.123", "2024-02-29 23:59:59", "1970-01-01 00:00:00.000"}},
        {"yyyymm", {"202002", "000112", "999901"}, {"2020-02", "0001-12", "9999-01"}},
        {"Excel DateTime", {"43831.5", "60.25", "2958465.75"},
         {"2020-01-01 12:00:00", "1900-02-28 06:00:00", "9999-12-31 18:00:00"}},
    };
    const size_t count = std::size(cases);
    std::vector<std::string> formats;
    for (const auto& c : cases) formats.emplace_back(c.format);
    const TCaseColumns columns("D", "DATETIME", formats);
    TSourceTable source("TEXT_DATES", columns.source);
    for (size_t row = 0; row < 3; ++row) {
        std::vector<std::string> literals = {std::to_string(row + 1)};
        for (const auto& c : cases) literals.push_back(Literal(c.values[row]));
        source.Insert(literals);
    }
    // One value that is no date of its column's format.
    std::vector<std::string> odd(count + 1, "NULL");
    odd[0] = "4";
    odd[1] = Literal("2020-05-06");
    source.Insert(odd);
    TTarget target;
    const std::string create = "CREATE TABLE DATES (" + columns.target + ")";
    target.Exec(create);
    auto session = TableToTable("DB2INST1", "TEXT_DATES", columns.names, "DATES", columns.fields, "Append");
    const TRunResult run = RunBothWays(*session, target, create, "DATES");
    EXPECT_TRUE(run.allSucceeded) << Join(run.log, "\n");
    for (size_t c = 0; c < count; ++c) {
        const std::string column = "D" + std::to_string(c + 1);
        const bool monthOnly = std::string(cases[c].format) == "yyyymm";
        for (size_t row = 0; row < 3; ++row) {
            const std::string where = " from DATES where ID = " + std::to_string(row + 1);
            EXPECT_EQ(Scalar(target.Connection(), "select " + column + where), cases[c].stored[row])
                << cases[c].values[row] << " as " << cases[c].format;
            if (!monthOnly) {
                EXPECT_NE(Scalar(target.Connection(), "select date(" + column + ")" + where), "<null>")
                    << cases[c].values[row] << " as " << cases[c].format;
            }
        }
    }
    EXPECT_EQ(Scalar(target.Connection(), "select D1 from DATES where ID = 4"), "2020-05-06");
    EXPECT_EQ(std::count(run.log.begin(), run.log.end(),
                         "Column D1: 1 value does not match the date format \"dd-mm-yy hh24:mi\" and was stored as it "
                         "is"),
              1)
        << Join(run.log, "\n");
}

}  // namespace
}  // namespace tessaport::e2e
