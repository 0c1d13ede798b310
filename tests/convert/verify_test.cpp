// Verification of a copy against its source: a table copied whole matches;
// a target changed after the copy (a value, a lost or an extra row, a NULL
// that became an empty text) is reported with both fingerprints, and a
// DECIMAL(31,6) column copied into a REAL column differs with the reason.
// The source is the DB2 stand-in, the target a real SQLite file; verifying
// writes nothing.
#include <gtest/gtest.h>

#include "e2e_env.h"
#include "convert/column_fingerprint.h"
#include "convert/table_verifier.h"
#include "session/row_select_options.h"
#include "values/exact_decimal.h"

namespace tessaport::e2e {
namespace {

// Six rows with extreme DECIMAL(31,6) values, NULLs in NAME, BORN and NOTE, and an empty NOTE in
// row 5; the fingerprints in the expected log lines follow from them, e.g. the AMOUNT sum
// 1234567890123456789012345.123456 + 999999999999999999999.999999 + 3.25 + 7 + 0.5 - 0.000001 =
// 1235567890123456789012355.873454.
const char* const kPeopleSql =
    "create table BENCH.PEOPLE (ID INTEGER NOT NULL, NAME VARCHAR(40), AMOUNT DECIMAL(31,6), BORN DATE, "
    "NOTE VARCHAR(20), PRIMARY KEY (ID));\n"
    "insert into BENCH.PEOPLE values "
    "(1, 'Ada', 1234567890123456789012345.123456, '1980-01-05', NULL), "
    "(2, 'B\xC3\xA9la', 3.25, '1979-12-31', 'x'), "
    "(3, 'Cy', -0.000001, NULL, NULL), "
    "(4, NULL, 7, '2001-02-03', 'note'), "
    "(5, 'Dee', 999999999999999999999.999999, '1970-01-01', ''), "
    "(6, 'Eve', 0.5, '2020-06-30', 'y');\n";

// The column order here is the order of the items from Fields(), so source and target columns pair
// up by position.
const std::vector<std::string> kColumns = {"ID", "NAME", "AMOUNT", "BORN", "NOTE"};

// One destination item per column of kColumns, carrying only the column name.
std::vector<TDestItemInfo> Fields() {
    std::vector<TDestItemInfo> fields;
    for (const std::string& column : kColumns) fields.push_back({column, "", "", false});
    return fields;
}

// What one executor run yields: whether Execute succeeded, whether verification found differences,
// the per-table results and the log lines.
struct TVerifyRun {
    bool executed = false;
    bool differs = false;
    std::vector<TVerifyResult> results;
    std::vector<std::string> log;
};

// Runs the session through a fresh executor in the given verify mode. The log file is removed
// first so the log holds only this run. Every result the listener hears must also be in the
// executor's list, one for one.
TVerifyRun RunVerified(TConvertSession& session, TVerifyMode mode, const std::string& logFile) {
    std::filesystem::remove(logFile);
    TLogConvertOutputer outputer;
    outputer.SetLogFile(logFile);
    TConvertSessionExecutor executor;
    executor.SetSession(&session);
    executor.SetOutputer(&outputer);
    executor.SetVerifyMode(mode);
    std::vector<TVerifyResult> heard;
    executor.SetVerifyListener([&](const TVerifyResult& result) { heard.push_back(result); });
    TVerifyRun run;
    run.executed = executor.Execute();
    run.differs = executor.VerifyFoundDifferences();
    run.results = executor.Verifications();
    run.log = LogTexts(logFile);
    EXPECT_EQ(heard.size(), run.results.size());
    return run;
}

// Substring match over the log lines, for lines whose tail varies or that carry text around the
// part.
bool LogHas(const TVerifyRun& run, const std::string& part) {
    return std::any_of(run.log.begin(), run.log.end(),
                       [&](const std::string& line) { return line.find(part) != std::string::npos; });
}

class Verify : public testing::Test {
protected:
    Verify() : source_("VERIFYDB", 1, kPeopleSql) {}

    // PEOPLE copied into a target table of the given AMOUNT type.
    std::unique_ptr<TConvertSession> Copy(const std::string& table, const std::string& amountType) {
        // The test creates the target table itself so AMOUNT's type can be chosen; the session
        // then copies PEOPLE into it with load type Replace.
        target_.Exec("create table " + table + " (ID INTEGER, NAME VARCHAR(40), AMOUNT " + amountType +
                     ", BORN DATE, NOTE VARCHAR(20))");
        return TableToTable("BENCH", "PEOPLE", kColumns, table, Fields(), "Replace");
    }

    TPrivateSource source_;
    TTarget target_;
};

TEST_F(Verify, AnExactCopyMatchesAndEachChangeAfterItIsADifference) {
    auto session = Copy("PEOPLE", "TEXT");
    const TVerifyRun copied = RunVerified(*session, TVerifyMode::AfterRun, target_.Path("copy.log"));
    ASSERT_TRUE(copied.executed);
    ASSERT_EQ(copied.results.size(), 1u);
    EXPECT_EQ(copied.results[0].verdict, TVerifyVerdict::Match) << Join(copied.log, "\n");
    // The row count and column count both come from the copied table; all five columns must have
    // the same fingerprints.
    EXPECT_TRUE(HasLine(copied.log, "Verified PEOPLE: 6 rows, 5 columns match")) << Join(copied.log, "\n");
    EXPECT_TRUE(HasLine(copied.log, "Verification: 1 match, 0 differ, 0 not verified"));
    EXPECT_FALSE(copied.differs);

    struct TCase {
        const char* change;
        const char* undo;
        std::vector<std::string> expected;
    };
    // Each case changes the target, verifies only, then undoes the change and verifies again,
    // which must find nothing, so the cases do not affect one another. Raising ID 2 from 3.25 to
    // 3.26 adds 0.01 to the sum (.873454 to .883454) while min and max stay. Deleting ID 4, or
    // inserting ID 7, changes four columns. Row 4 has a NULL NAME, so only NAME keeps its
    // fingerprint. Row 7 has a NULL NOTE, so only NOTE keeps its fingerprint. Turning ID 3's NOTE
    // from NULL into "" raises NOTE's non-NULL count from 4 to 5 but leaves its total length at 6.
    const std::vector<TCase> cases = {
        {"update PEOPLE set AMOUNT = '3.26' where ID = 2", "update PEOPLE set AMOUNT = '3.25' where ID = 2",
         {"Verify PEOPLE found differences: 6 rows match; 1 of 5 columns differ",
          "  Column AMOUNT differs in sum: source non-NULL 6, sum 1235567890123456789012355.873454, min -0.000001, "
          "max 1234567890123456789012345.123456; target non-NULL 6, sum 1235567890123456789012355.883454, "
          "min -0.000001, max 1234567890123456789012345.123456",
          "  Rows that differ, by ID:", "  ID 2: AMOUNT 3.250000 in the source, 3.26 in the target"}},
        {"delete from PEOPLE where ID = 4", "insert into PEOPLE values (4, NULL, '7', '2001-02-03', 'note')",
         {"Verify PEOPLE found differences: 6 rows in the source, 5 in the target and 0 in the bad-row file; 4 of 5 "
          "columns differ",
          "  ID 4: only in the source"}},
        {"insert into PEOPLE values (7, 'New', '1', '2000-01-01', NULL)", "delete from PEOPLE where ID = 7",
         {"Verify PEOPLE found differences: 6 rows in the source, 7 in the target and 0 in the bad-row file; 4 of 5 "
          "columns differ",
          "  ID 7: only in the target"}},
        {"update PEOPLE set NOTE = '' where ID = 3", "update PEOPLE set NOTE = NULL where ID = 3",
         {"  Column NOTE differs in non-NULL count: source non-NULL 4, length 6, min \"\", max \"y\"; "
          "target non-NULL 5, length 6, min \"\", max \"y\"",
          "  ID 3: NOTE NULL in the source, \"\" in the target"}},
    };
    for (const TCase& c : cases) {
        target_.Exec(c.change);
        // A snapshot of the target's rows, so the check after verifying can prove that verifying
        // wrote nothing.
        const std::string before = QuotedRows(target_.File(), "PEOPLE");
        const TVerifyRun run = RunVerified(*session, TVerifyMode::Only, target_.Path("only.log"));
        EXPECT_TRUE(run.executed) << c.change;
        EXPECT_TRUE(run.differs) << c.change << "\n" << Join(run.log, "\n");
        for (const std::string& line : c.expected) EXPECT_TRUE(HasLine(run.log, line)) << line << "\n" << Join(run.log, "\n");
        EXPECT_FALSE(LogHas(run, "Start Convert")) << "verify=only converts nothing";
        EXPECT_EQ(QuotedRows(target_.File(), "PEOPLE"), before) << "verifying changed the target";
        target_.Exec(c.undo);
        // Once the change is undone, the same session must find no difference.
        EXPECT_FALSE(RunVerified(*session, TVerifyMode::Only, target_.Path("undone.log")).differs) << c.undo;
    }
}

TEST_F(Verify, ADecimalCopiedIntoARealColumnDiffersBecauseTheColumnCannotHoldTheDigits) {
    auto session = Copy("PEOPLE_REAL", "REAL");
    // The copy into REAL loses digits: 1234567890123456789012345.123456 comes back as
    // 1.2345678901234568e+24, so the sum and max differ while min -0.000001 survives.
    const TVerifyRun run = RunVerified(*session, TVerifyMode::AfterRun, target_.Path("real.log"));
    ASSERT_EQ(run.results.size(), 1u);
    EXPECT_EQ(run.results[0].verdict, TVerifyVerdict::Differs);
    EXPECT_TRUE(HasLine(run.log, "Verify PEOPLE_REAL found differences: 6 rows match; 1 of 5 columns differ"))
        << Join(run.log, "\n");
    EXPECT_TRUE(LogHas(run, "  Column AMOUNT differs in sum, max: source non-NULL 6, sum "
                            "1235567890123456789012355.873454, min -0.000001, max 1234567890123456789012345.123456; "
                            "target non-NULL 6, sum "))
        << Join(run.log, "\n");
    EXPECT_TRUE(LogHas(run, "; the target column AMOUNT (REAL) cannot hold the digits of DECIMAL(31,6): it keeps a "
                            "floating-point number of about 15 significant digits"))
        << Join(run.log, "\n");
    EXPECT_TRUE(HasLine(run.log, "  ID 1: AMOUNT 1234567890123456789012345.123456 in the source, "
                                 "1.2345678901234568e+24 in the target"))
        << Join(run.log, "\n");
}

// With the session's Verify option on and a Part selection that skips 1 row and loads 3, only the
// 3 loaded rows are compared. With the option off, AsSession verifies nothing.
TEST_F(Verify, TheSessionOptionVerifiesARunAndRowSelectionIsVerifiedAsLoaded) {
    auto session = Copy("PEOPLE", "TEXT");
    session->MiscOptions().Verify = true;
    session->RowsSelectOptions().LoadRowsType = "Part";
    session->RowsSelectOptions().SkipRows = 1;
    session->RowsSelectOptions().LoadRows = 3;
    const TVerifyRun run = RunVerified(*session, TVerifyMode::AsSession, target_.Path("part.log"));
    EXPECT_TRUE(HasLine(run.log, "Verified PEOPLE: 3 rows, 5 columns match")) << Join(run.log, "\n");
    session->MiscOptions().Verify = false;
    EXPECT_TRUE(RunVerified(*session, TVerifyMode::AsSession, target_.Path("plain.log")).results.empty());
}

// A thousand rows of every common kind (timestamps, doubles, fixed-width
// texts, dates) copied into a table the run creates; changed rows are then
// found by narrowing key ranges and listed, at most 20 of them.
TEST(VerifyOrders, ACreatedCopyMatchesAndTheRowsChangedAfterwardsAreListedByKey) {
    TPrivateSource source("VERIFYORDERS", 1000);
    TTarget target;
    // The target table does not exist beforehand; the run creates ORDERS from the source's
    // structure.
    auto session = TablesToNewTables("BENCH", {"ORDERS"});
    const TVerifyRun copied = RunVerified(*session, TVerifyMode::AfterRun, target.Path("orders.log"));
    EXPECT_TRUE(HasLine(copied.log, "Verified ORDERS: 1,000 rows, 10 columns match")) << Join(copied.log, "\n");

    target.Exec("update ORDERS set QUANTITY = QUANTITY + 1 where ORDER_ID = 10");
    target.Exec("delete from ORDERS where ORDER_ID = 500");
    target.Exec("insert into ORDERS (ORDER_ID, CUSTOMER_NAME) values (5000, 'Nobody')");
    const TVerifyRun three = RunVerified(*session, TVerifyMode::Only, target.Path("three.log"));
    // The quantity is read back after the +1 update, so the source value in the expected line is
    // one less.
    const std::string quantity = Scalar(target.Connection(), "select QUANTITY from ORDERS where ORDER_ID = 10");
    const std::vector<std::string> expected = {
        "  Rows that differ, by ORDER_ID:",
        "  ORDER_ID 10: QUANTITY " + std::to_string(std::stoi(quantity) - 1) + " in the source, " + quantity +
            " in the target",
        "  ORDER_ID 500: only in the source",
        "  ORDER_ID 5000: only in the target",
    };
    for (const std::string& line : expected) EXPECT_TRUE(HasLine(three.log, line)) << line << "\n" << Join(three.log, "\n");

    // The update must touch more than 20 rows: the listing stops at 20 and says that more rows
    // differ.
    target.Exec("update ORDERS set NOTE = 'changed' where ORDER_ID % 37 = 0");
    const TVerifyRun many = RunVerified(*session, TVerifyMode::Only, target.Path("many.log"));
    EXPECT_TRUE(HasLine(many.log, "  More rows differ; the first 20 are listed.")) << Join(many.log, "\n");
    // Counts only the listed row lines, which begin with "  ORDER_ID ".
    const auto listed = std::count_if(many.log.begin(), many.log.end(),
                                      [](const std::string& line) { return line.rfind("  ORDER_ID ", 0) == 0; });
    EXPECT_EQ(listed, 20);
}

TEST(VerifyValues, DecimalsDatesAndCountsAreComparedByWhatTheyMean) {
    struct TCase {
        TFingerprintKind kind;
        const char* source;
        const char* target;
        bool same;
    };
    // Decimals are equal by value whatever their trailing zeros or exponent form. Floats are equal
    // within double rounding. Dates are equal across the dotted and ISO forms. A date alone equals
    // its midnight. Text must match exactly, trailing blank included.
    const TCase cases[] = {
        {TFingerprintKind::Decimal, "12.50", "12.5", true},
        {TFingerprintKind::Decimal, "1234567890123456789012345.123456", "1.23456789012346e+24", false},
        {TFingerprintKind::Decimal, "-0.000001", "-1e-6", true},
        {TFingerprintKind::Integer, "10", "10.0", true},
        {TFingerprintKind::Float, "0.30000000000000004", "0.3", true},
        {TFingerprintKind::Float, "0.3001", "0.3", false},
        {TFingerprintKind::Date, "2020-01-05-10.30.00.000000", "2020-01-05 10:30:00", true},
        {TFingerprintKind::Date, "2020-01-05", "2020-01-05 00:00:00", true},
        {TFingerprintKind::Date, "2020-01-05 10:30:00.5", "2020-01-05T10:30:00.500", true},
        {TFingerprintKind::Date, "2020-01-05", "2020-01-06", false},
        {TFingerprintKind::Text, "abc", "abc ", false},
    };
    for (const TCase& c : cases) EXPECT_EQ(SameValue(c.kind, c.source, c.target), c.same) << c.source << " / " << c.target;
    // DB2's MIN and MAX give any one of texts that differ only in trailing
    // blanks; the total length still sees every blank.
    TColumnFingerprint source;
    // A fingerprint is held as text. For a text column the sum is the total length, which the
    // differences below report as "length".
    source.nonNull = "2";
    source.sum = "7";
    source.minimum = "abc ";
    source.maximum = "x";
    TColumnFingerprint target = source;
    target.minimum = "abc";
    // "abc " and "abc" differ only in a trailing blank, so min is not a difference; the equal sums
    // keep the length check quiet.
    EXPECT_TRUE(FingerprintDifferences(TFingerprintKind::Text, source, target).empty());
    target.minimum = "abd";
    target.sum = "6";
    // "abd" differs beyond blanks, and total length 6 against 7 differs too; both are reported,
    // length first.
    EXPECT_EQ(FingerprintDifferences(TFingerprintKind::Text, source, target), (std::vector<std::string>{"length", "min"}));
    // Groups of three digits from the right, with the sign kept in front.
    EXPECT_EQ(WithThousands("2500"), "2,500");
    EXPECT_EQ(WithThousands("-1234567"), "-1,234,567");
    // The carry runs through all 31 digits, and the all-zero fraction is dropped from the text.
    TExactDecimal sum = *TExactDecimal::Parse("9999999999999999999999999.999999");
    sum.Add(*TExactDecimal::Parse("0.000001"));
    EXPECT_EQ(sum.ToString(), "10000000000000000000000000");
}

}  // namespace
}  // namespace tessaport::e2e
