// DB2's own column types (DECFLOAT, XML, BOOLEAN, the FOR BIT DATA forms,
// CHAR, graphic and large objects), as the stand-in describes them the way
// IBM documents DB2's CLI, copied by Tables To Tables into tables the run
// creates: checked in the SQLite file with the sqlite3 shell.
#include <gtest/gtest.h>

#include "e2e_env.h"

namespace tessaport::e2e {
namespace {

std::string Shell(const std::string& database, const std::string& sql) {
    std::string output;
    EXPECT_EQ(test::RunProgram({"sqlite3", database, sql}, output), 0) << output;
    return output;
}

// Drops the table when the test ends: the other tests copy every table of
// the shared SAMPLE.
struct TDropAtEnd {
    TDBConnection& source;
    std::string table;
    ~TDropAtEnd() {
        try {
            source.ExecSql("DROP TABLE " + table);
        } catch (const std::exception&) {
        }
    }
};

TEST(Db2Types, EveryTypeDB2ReportsArrivesWhole) {
    auto source = test::TDb2Standin::Shared().Connect();
    const TDropAtEnd drop{*source, "DB2INST1.KINDS"};
    source->ExecSql(
        "CREATE TABLE DB2INST1.KINDS (ID INTEGER NOT NULL PRIMARY KEY, D34 DECFLOAT(34), D16 DECFLOAT(16), "
        "FLAG BOOLEAN, DOC XML, BITS CHAR(4) FOR BIT DATA, VBITS VARCHAR(8) FOR BIT DATA, CODE CHAR(3), "
        "NAME GRAPHIC(4), NOTE CLOB(1K), WIDE DBCLOB(1K))");
    // A document of 27,000 characters of one to five bytes reaches the
    // reader in pieces.
    std::string body;
    for (int i = 0; i < 3000; ++i) body += "a\xC3\xA9\xE6\x9D\xB1\xF0\x9F\x98\x80&amp;";
    const std::string document = "<doc n=\"1\">" + body + "</doc>";
    source->ExecSql(
        "INSERT INTO DB2INST1.KINDS VALUES "
        "(1, '1234567890123456789012345678901234', '-1.234567890123456E+300', TRUE, '" + document + "', "
        "X'00FF2041', X'313233', 'ab', 'Maß', 'x', 'y'), "
        "(2, '-9.999999999999999999999999999999999E+6144', '0.000001', FALSE, '<e/>', X'20202020', X'', "
        "'abc', '東京', '', ''), "
        "(3, '1.50', '1E-7', NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL), "
        "(4, 'NaN', '-Infinity', NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL), "
        "(5, 'Infinity', 'sNaN', NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL)");

    TTarget target;
    auto session = TablesToNewTables("DB2INST1", {"KINDS"});
    const TRunResult run = RunSession(*session, target.Path("kinds.log"));
    ASSERT_EQ(run.totalRecords, 5) << Join(run.log, "\n");

    // Text types for DECFLOAT and XML: SQLite keeps every digit and the
    // special values as DB2 shows them; bytes go to BLOB columns.
    EXPECT_EQ(Shell(target.File(), "select name || ' ' || type from pragma_table_info('KINDS')"),
              "ID INTEGER\nD34 varchar(255)\nD16 varchar(255)\nFLAG boolean\nDOC varchar(255)\nBITS BLOB\n"
              "VBITS BLOB\nCODE char(3)\nNAME nvarchar(255)\nNOTE clob\nWIDE ntext\n");
    EXPECT_EQ(Shell(target.File(), "select id, quote(d34), quote(d16), quote(flag), quote(bits), quote(vbits), "
                                   "quote(code), quote(name), quote(note), quote(wide) from KINDS order by id"),
              "1|'1234567890123456789012345678901234'|'-1.234567890123456E+300'|1|X'00FF2041'|X'313233'|'ab '|"
              "'Maß '|'x'|'y'\n"
              "2|'-9.999999999999999999999999999999999E+6144'|'0.000001'|0|X'20202020'|X''|'abc'|'東京  '|''|''\n"
              "3|'1.50'|'1E-7'|NULL|NULL|NULL|NULL|NULL|NULL|NULL\n"
              "4|'NaN'|'-Infinity'|NULL|NULL|NULL|NULL|NULL|NULL|NULL\n"
              "5|'Infinity'|'sNaN'|NULL|NULL|NULL|NULL|NULL|NULL|NULL\n");
    // The XML is the document DB2 holds, without the declaration that
    // implicit serialisation put before it for the transfer.
    EXPECT_EQ(Shell(target.File(), "select typeof(doc), doc = '" + document + "', length(doc) from KINDS where id = 1"),
              "text|1|" + std::to_string(11 + 3000 * 9 + 6) + "\n");
    EXPECT_EQ(Shell(target.File(), "select doc from KINDS where id = 2"), "<e/>\n");
}

}  // namespace
}  // namespace tessaport::e2e
