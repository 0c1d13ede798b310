/*
 * Checks the text helpers of the database access layer: splitting scripts into statements,
 * rewriting named parameters as positional markers, canonical date and time text, building
 * ODBC-style connection strings, and the search order for the CLI client library. Every test feeds
 * literal inputs and compares them with exact expected output, so any change to the quoting,
 * escaping or trimming rules of these helpers shows up here.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "db/access/cli_provider.h"
#include "db/access/db_access.h"
#include "platform/error.h"

namespace tessaport {
namespace {

using Pieces = std::vector<std::string>;

TEST(SqlText, SplitsScriptsOutsideQuotesAndComments) {
    // Semicolons inside single or double quotes, inside doubled quotes ('it''s;') and inside
    // comments do not split. A comment before a statement stays with it, while a piece holding
    // only comments, an empty piece from ";;", trailing blanks and a DEFINE line are all dropped.
    // The "&&x" text is kept as it is, and an empty script gives no pieces.
    const std::pair<const char*, Pieces> cases[] = {
        {"select 1; select 2", {"select 1", "select 2"}},
        {"insert into t values ('a;b'); -- c;d\nselect \"x;y\" from t;", {"insert into t values ('a;b')", "-- c;d\nselect \"x;y\" from t"}},
        {"/* a; b */ ;; select 'it''s;' ;  ", {"select 'it''s;'"}},
        {"DEFINE x = 5\nselect &&x from t;\n-- only a comment", {"select &&x from t"}},
        {"", {}},
    };
    for (const auto& [script, expected] : cases) EXPECT_EQ(SplitSqlScript(script), expected) << script;
    // A completeness test keeps a trigger body together.
    const auto pieces = SplitSqlScript("create trigger t begin select 1; end; select 2",
                                       [](std::string_view piece) { return piece.find("begin") == std::string_view::npos || piece.ends_with("end"); });
    EXPECT_EQ(pieces, (Pieces{"create trigger t begin select 1; end", "select 2"}));
}

TEST(SqlText, FindsNamedParameters) {
    // Neither the "::text" cast, the quoted ':no' nor the ":none" in the line comment counts as a
    // parameter.
    const TParsedParams parsed =
        ParseNamedParams("select a::text, ':no', b from t -- :none\nwhere a = :Id and b = :name or c = :ID");
    // Names match without regard to case, so ":Id" and ":ID" are one parameter, kept under the
    // spelling seen first.
    EXPECT_EQ(parsed.names, (Pieces{"Id", "name"}));
    // For each "?" in order, markers gives its index into names: the third marker reuses index 0.
    EXPECT_EQ(parsed.markers, (std::vector<int>{0, 1, 0}));
    EXPECT_EQ(parsed.positionalSql, "select a::text, ':no', b from t -- :none\nwhere a = ? and b = ? or c = ?");
    // A quote inside a bracketed name opens nothing; an unclosed "[" is one character.
    const std::pair<const char*, Pieces> cases[] = {
        {"insert into [t] (\"x]y\",[q\"r]) values (:p_x_y_0,:p_q_r_0)", {"p_x_y_0", "p_q_r_0"}},
        {"select [a:b], [c'd] from t where x = :x", {"x"}},
        {"select a[ from t where x = :x", {"x"}},
    };
    for (const auto& [sql, names] : cases) EXPECT_EQ(ParseNamedParams(sql).names, names) << sql;
}

TEST(SqlText, DateTimeTextIsCanonical) {
    // The fields run year to second, then a fraction in nanoseconds and an offset of hours and
    // minutes: 120000000 ns prints as ".12" with the trailing zeros trimmed, and -5 with 30 prints
    // as "-05:30".
    TDBDateTime value{2024, 2, 9, 7, 5, 3, 120000000, -5, 30};
    char buffer[48];
    EXPECT_EQ(FormatDateTime(value, TFieldType::ftDate, buffer), "2024-02-09");
    EXPECT_EQ(FormatDateTime(value, TFieldType::ftTime, buffer), "07:05:03");
    EXPECT_EQ(FormatDateTime(value, TFieldType::ftDateTime, buffer), "2024-02-09 07:05:03");
    EXPECT_EQ(FormatDateTime(value, TFieldType::ftTimeStamp, buffer), "2024-02-09 07:05:03.12");
    EXPECT_EQ(FormatDateTime(value, TFieldType::ftTimeStampOffset, buffer), "2024-02-09 07:05:03.12 -05:30");
    value.fraction = 0;
    // A zero fraction still prints one digit, ".0", rather than dropping the fraction.
    EXPECT_EQ(FormatDateTime(value, TFieldType::ftTimeStamp, buffer), "2024-02-09 07:05:03.0");
    // The dash-and-dot form is accepted; its six fraction digits 000120 scale to 120000 ns.
    const auto parsed = ParseDateTime("2024-02-09-07.05.03.000120");
    ASSERT_TRUE(parsed);
    EXPECT_EQ(parsed->hour, 7);
    EXPECT_EQ(parsed->fraction, 120000u);
    EXPECT_FALSE(ParseDateTime("yesterday"));
}

// Each keyword's value is passed on as one value: braces keep a ";" inside
// it, and no value can start another key.
TEST(SqlText, ConnectionKeywordsBecomeKeysWhoseValuesCannotAddKeys) {
    struct TCase {
        const char* keywords;
        const char* text;
    };
    // Each key comes out prefixed by ";", so the text can be appended to a connection string.
    // Blanks around keys and values are trimmed, empty entries are dropped, and an empty value
    // ("B=") is kept. Inside braces "}}" stands for one "}", so "K={x}};pwd=evil}" stays a single
    // value, while a bare value holding "{" gets braced.
    for (const TCase& c : {TCase{"", ""}, TCase{"UseDeclareFetch=1;Fetch=1000", ";UseDeclareFetch=1;Fetch=1000"},
                           TCase{" A = x ; ;B=", ";A=x;B="},
                           TCase{"ConnSettings={set a=1;set b=2}", ";ConnSettings={set a=1;set b=2}"},
                           TCase{"K={x}};pwd=evil}", ";K={x}};pwd=evil}"}, TCase{"K=a{b", ";K={a{b}"},
                           TCase{"db2.Key-1=v", ";db2.Key-1=v"}}) {
        EXPECT_EQ(ConnectionKeywordsText(c.keywords), c.text) << c.keywords;
    }
    // Refused: an entry without "=", an empty key, a key holding a blank or "}", an unclosed
    // brace, text after a closing brace, and a trailing entry with no value.
    for (const char* bad : {"novalue", "=1", "a b=1", "K={open;pwd=x", "K={x}y;", "pwd}=1", "K=1;x"}) {
        EXPECT_THROW(ConnectionKeywordsText(bad), TError) << bad;
    }
}

TEST(SqlText, Db2ConnectionTextBracesValuesThatCouldAddKeys) {
    // A port of 0 is written as port=50000, and a server adds hostname, port and protocol=TCPIP.
    EXPECT_EQ(Db2ConnectionText("SAMPLE", "db.example", 0, "db2inst1", "secret"),
              "driver={IBM DB2 ODBC DRIVER};database=SAMPLE;hostname=db.example;port=50000;protocol=TCPIP;"
              "uid=db2inst1;pwd=secret");
    // Without a server the database is a catalogued alias, named by DSN: DB2
    // considers DATABASE only with PROTOCOL=TCPIP ("DATABASE CLI/ODBC keyword").
    EXPECT_EQ(Db2ConnectionText("SAMPLE", "", 50001, "u", "p"),
              "driver={IBM DB2 ODBC DRIVER};dsn=SAMPLE;database=SAMPLE;uid=u;pwd=p");
    // A user name holding ";" is wrapped in braces, so it stays one value.
    EXPECT_EQ(Db2ConnectionText("S", "", 0, "x;hostname=evil", "p"),
              "driver={IBM DB2 ODBC DRIVER};dsn=S;database=S;uid={x;hostname=evil};pwd=p");
    // DB2's drivers do not take ";" in a password ("Password rules for
    // drivers and CLPPlus"): refused before anything is sent.
    for (const char* password : {"x;hostname=evil", ";", "a;b"}) {
        try {
            Db2ConnectionText("S", "h", 0, "u", password);
            ADD_FAILURE() << password;
        } catch (const TError& error) {
            EXPECT_STREQ(error.what(),
                         "The password contains \";\", which DB2's drivers do not accept; change the password on "
                         "the DB2 server.");
        }
    }
    // Bracing doubles each "}" and leaves "{" alone: "a}b{" becomes "{a}}b{}".
    EXPECT_EQ(ConnectionTextValue("a}b{"), "{a}}b{}");
    EXPECT_THROW(
        {
            try {
                // An empty database is refused even when a server is given. The inner catch checks
                // the message, then rethrows so that EXPECT_THROW still sees the TError.
                Db2ConnectionText("", "h", 1, "u", "p");
            } catch (const TError& error) {
                EXPECT_STREQ(error.what(), "Database is not specified");
                throw;
            }
        },
        TError);
}

TEST(SqlText, CliLibraryCandidates) {
    // The embedded stand-in beside the program is always the last resort.
    const std::string embedded =
        (std::filesystem::read_symlink("/proc/self/exe").parent_path() / "db2cli/lib/libdb2.so").string();
    unsetenv("IBM_DB_HOME");
    // With no directory and no IBM_DB_HOME, the list is the bare name for the loader's own search,
    // then the path beside the program.
    EXPECT_EQ(ResolveCliLibrary(""), (Pieces{"libdb2.so", embedded}));
    setenv("IBM_DB_HOME", "/opt/ibm/clidriver", 1);
    // Order: the given directory's lib, then IBM_DB_HOME's lib, then the bare name, then the path
    // beside the program.
    EXPECT_EQ(ResolveCliLibrary("/drivers/cli"),
              (Pieces{"/drivers/cli/lib/libdb2.so", "/opt/ibm/clidriver/lib/libdb2.so", "libdb2.so", embedded}));
    // Cleared again so that later tests in the process do not see the variable.
    unsetenv("IBM_DB_HOME");
}

}  // namespace
}  // namespace tessaport
