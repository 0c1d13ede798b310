// SAMPLE converted into SQLite as a user would check it: every table of every
// schema copied into new tables, each value read back equal to the value read
// from the source through the same layer.
#include <gtest/gtest.h>

#include <cstdlib>

#include "e2e_env.h"
#include "platform/strings.h"

namespace tessaport::e2e {
namespace {

// Lists the five date and time kinds whose values SameValue compares as canonical text, so a "T"
// or extra fraction zeros on one side count as equal.
bool IsDateKind(TFieldType kind) {
    return kind == TFieldType::ftDate || kind == TFieldType::ftTime || kind == TFieldType::ftDateTime ||
           kind == TFieldType::ftTimeStamp || kind == TFieldType::ftTimeStampOffset;
}

// Integer, floating and decimal kinds are compared as numbers, so "1.50" and "1.5", or values with
// padding blanks, count as equal.
bool IsNumeric(TFieldType kind) {
    switch (kind) {
        case TFieldType::ftSmallint:
        case TFieldType::ftInteger:
        case TFieldType::ftWord:
        case TFieldType::ftLargeint:
        case TFieldType::ftAutoInc:
        case TFieldType::ftFloat:
        case TFieldType::ftSingle:
        case TFieldType::ftCurrency:
        case TFieldType::ftBCD:
        case TFieldType::ftFMTBcd: return true;
        default: return false;
    }
}

// These kinds must arrive in SQLite with the blob storage class; the test checks this with
// typeof() after it has compared the values.
bool IsBinaryKind(TFieldType kind) {
    return kind == TFieldType::ftBlob || kind == TFieldType::ftBytes || kind == TFieldType::ftVarBytes ||
           kind == TFieldType::ftOraBlob || kind == TFieldType::ftTypedBinary;
}

// A date, time or time stamp in canonical text: "T" as a blank, the
// fraction without trailing zeros, no fraction when it is zero.
std::string CanonicalDate(std::string text) {
    // Every "T" becomes a blank, which suits date texts made only of digits and separators. For
    // example, "2020-05-06T10:11:12.500000" becomes "2020-05-06 10:11:12.5" and "10:11:12.000"
    // becomes "10:11:12".
    std::replace(text.begin(), text.end(), 'T', ' ');
    // Only the first dot counts, so trimming touches the fraction of seconds and nothing before
    // it.
    const size_t dot = text.find('.');
    if (dot != std::string::npos) {
        while (text.size() > dot + 1 && text.back() == '0') text.pop_back();
        // The dot itself goes only when every fraction digit was zero, so that "12." never
        // remains.
        if (text.size() == dot + 1) text.pop_back();
    }
    return text;
}

// Equal by value: numbers as numbers (whole numbers exactly), dates as
// canonical text, everything else byte for byte.
bool SameValue(TFieldType kind, const TValue& source, const TValue& target, std::string& why) {
    // NULL is equal only to NULL. The reason is written whenever either side is NULL, but it is
    // printed only when the result is false.
    if (!source || !target) {
        why = std::string(source ? "target is NULL" : "source is NULL");
        return !source && !target;
    }
    if (IsNumeric(kind)) {
        // The texts are trimmed so that fixed-width or padded number texts parse in full; after
        // the trim, any leftover character makes the strict parses below fail.
        const std::string a = Trim(*source);
        const std::string b = Trim(*target);
        char* endA = nullptr;
        char* endB = nullptr;
        // A base-10 integer parse is tried first and counts only when both texts are consumed to
        // the end. It compares 64-bit values exactly, so 9007199254740993 and 9007199254740992
        // differ even though a double cannot tell them apart.
        const long long wholeA = std::strtoll(a.c_str(), &endA, 10);
        const long long wholeB = std::strtoll(b.c_str(), &endB, 10);
        if (*endA == '\0' && *endB == '\0') return wholeA == wholeB;
        // The double parse runs only when one side has a fraction or an exponent, for example
        // "2.5" against "2.50" or "1E5" against "100000.0".
        const double numberA = std::strtod(a.c_str(), &endA);
        const double numberB = std::strtod(b.c_str(), &endB);
        // A single-precision value may be printed with float digits on one side and double digits
        // on the other. Narrowing both to float makes "1.1" equal to "1.100000023841858", because
        // both round to the same float.
        if (kind == TFieldType::ftSingle) return *endA == '\0' && *endB == '\0' && float(numberA) == float(numberB);
        return *endA == '\0' && *endB == '\0' && numberA == numberB;
    }
    if (IsDateKind(kind)) return CanonicalDate(*source) == CanonicalDate(*target);
    // Text, blobs and any other kind must match byte for byte.
    return *source == *target;
}

// Formats a value for a failure message: printable ASCII stays as it is, other bytes become \xNN
// (byte 0xFF shows as \xFF), and NULL shows as <null>.
std::string Shown(const TValue& value) {
    if (!value) return "<null>";
    std::string out;
    for (unsigned char c : *value) {
        if (c >= 0x20 && c < 0x7F) {
            out += static_cast<char>(c);
        } else {
            char hex[8];
            // Eight bytes hold the four characters of "\xFF" plus the terminator.
            std::snprintf(hex, sizeof hex, "\\x%02X", c);
            out += hex;
        }
    }
    return out;
}

// Wraps an identifier in double quotes so that names with blanks or mixed case, such as "Order
// Items", keep their exact form in the SQL.
std::string Quoted(const std::string& name) {
    return "\"" + name + "\"";
}

TEST(SampleIntoSqlite, EveryValueOfEveryTableArrivesUnchanged) {
    TEnv& env = TEnv::Get();
    TTarget target;
    TDBDictionary& dictionary = env.Source().GetDictionary();
    TDBConnection& source = env.Source().GetConnection();
    // These counters are checked against minimums at the end, so the test fails if schemas or
    // tables were skipped silently.
    int tablesCompared = 0;
    int64_t valuesCompared = 0;
    int64_t rowsExpected = 0;
    for (const std::string& schema : dictionary.GetSchemas()) {
        // System schemas (names starting with SYS) and NULLID hold no sample data and are left
        // out.
        if (StartsWithText(schema, "SYS") || SameText(schema, "NULLID")) continue;
        const std::vector<std::string> tables = dictionary.GetTables(schema);
        if (tables.empty()) continue;
        // One session per schema copies all of its tables into new tables. Every schema's run
        // writes the same log path.
        auto session = TablesToNewTables(schema, tables);
        const TRunResult run = RunSession(*session, target.Path("sample.log"));
        // A session that never ran stops the test. A failed run is only reported, so its values
        // are still compared.
        ASSERT_TRUE(run.executed);
        EXPECT_TRUE(run.allSucceeded) << schema << ":\n" << Join(run.log, "\n");

        const auto& items = NToNMap(*session).Items;
        // The map must hold one item per table, or some table was never converted.
        ASSERT_EQ(items.size(), tables.size());
        for (const TItemMapItem& item : items) {
            SCOPED_TRACE(schema + "." + item.SourceName + " -> " + item.DestName);
            // If the destination name still reads "To Be Created", no real table name was
            // assigned.
            ASSERT_FALSE(SameText(item.DestName, "To Be Created"));
            const std::string from = Quoted(schema) + "." + Quoted(item.SourceName);
            // The rows in key order on both sides.
            const TTableInfo info = dictionary.GetTableInfo(schema, item.SourceName);
            std::string order;
            for (const std::string& field : info.FieldNames)
                if (info.KeyFields.Value(field) == "-1") order += (order.empty() ? "" : ",") + Quoted(field);
            // A table without a key has no order that pairs its rows, so the test stops.
            ASSERT_FALSE(order.empty());
            // The statement is opened only to read each column's kind and name; the rows
            // themselves are read below through ReadRows.
            auto statement = source.CreateStatement();
            statement->SetSql("select * from " + from + " order by " + order);
            statement->Open();
            std::vector<TFieldType> kinds;
            std::vector<std::string> names;
            for (const TDBFieldDef& def : statement->FieldDefs()) {
                kinds.push_back(def.kind);
                names.push_back(def.name);
            }
            statement->Close();
            const TTable expected = ReadRows(source, "select * from " + from + " order by " + order);
            std::string columns;
            // The target is read with the source's column names, in source order, so that column
            // index i matches kinds[i]. This requires the new table to keep the source's column
            // names, the key included.
            for (const std::string& name : names) columns += (columns.empty() ? "" : ",") + Quoted(name);
            const TTable actual = ReadRows(target.Connection(), "select " + columns + " from " +
                                                                     Quoted(item.DestName) + " order by " + order);
            // Equal row counts keep the indexing below within bounds.
            ASSERT_EQ(actual.size(), expected.size());
            rowsExpected += static_cast<int64_t>(expected.size());
            for (size_t row = 0; row < expected.size(); ++row) {
                for (size_t column = 0; column < names.size(); ++column) {
                    std::string why;
                    EXPECT_TRUE(SameValue(kinds[column], expected[row][column], actual[row][column], why))
                        << "row " << row + 1 << " column " << names[column] << ": source "
                        << Shown(expected[row][column]) << ", target " << Shown(actual[row][column]) << " " << why;
                    ++valuesCompared;
                }
            }
            // BLOB columns keep their storage class: bytes, not text.
            for (size_t column = 0; column < names.size(); ++column) {
                // Only binary columns are checked; SQLite's typeof() must give "blob", or "null"
                // for a missing value, never "text".
                if (!IsBinaryKind(kinds[column])) continue;
                for (const std::string& type : RowTexts(target.Connection(),
                                                        "select distinct typeof(" + Quoted(names[column]) +
                                                            ") from " + Quoted(item.DestName)))
                    EXPECT_TRUE(type == "blob" || type == "null") << names[column] << ": " << type;
            }
            ++tablesCompared;
        }
        // The log's total must match the record count the run reported.
        EXPECT_TRUE(HasLine(run.log, "Total Convert Records: " + std::to_string(run.totalRecords)));
    }
    // The four schemas of SAMPLE and their nine tables, the bench table
    // included.
    EXPECT_GE(tablesCompared, 9);
    EXPECT_GT(valuesCompared, 1000);
    EXPECT_GT(rowsExpected, 100);
}

// Values the old text-only path changed, checked by their exact form.
TEST(SampleIntoSqlite, ValuesAtTheEdgesKeepTheirExactForm) {
    // The session converts only ALLTYPES, so the map's first item is its new table.
    TTarget target;
    auto session = TablesToNewTables("DB2INST1", {"ALLTYPES"});
    const TRunResult run = RunSession(*session, target.Path("edges.log"));
    ASSERT_TRUE(run.allSucceeded) << Join(run.log, "\n");
    const std::string table = Quoted(NToNMap(*session).Items[0].DestName);
    // The expected rows hold both 64-bit extremes stored as integers, the earliest and latest
    // timestamps with six fraction digits, blobs as hex through quote(), VARCHAR as text, and a
    // double that survives exactly. The all-NULL row shows <null>, while quote() shows NULL.
    EXPECT_EQ(RowTexts(target.Connection(), "select C_BIGINT, typeof(C_BIGINT), C_TIMESTAMP, quote(C_BLOB), "
                                            "typeof(C_VARCHAR), C_DOUBLE = -2.718281828459045 or C_DOUBLE = 1e300 "
                                            "from " + table + " order by ID"),
              (std::vector<std::string>{
                  "-9223372036854775808|integer|0001-01-01 00:00:00.000000|X'000102FF'|text|1",
                  "9223372036854775807|integer|9999-12-31 23:59:59.999999|X'DEADBEEF'|text|1",
                  "<null>|null|<null>|NULL|null|<null>",
              }));
}

// A DECIMAL with more digits than a double holds and a BIGINT beyond 2^53
// arrive digit for digit where the target column can hold them, in the
// database and in the script; a NUMERIC column rounds, and the log says so
// once.
TEST(SampleIntoSqlite, DecimalsAndLargeIntegersKeepEveryDigit) {
    const auto db2 = test::TDb2Standin::Shared().Connect();
    db2->ExecSql("CREATE TABLE DB2INST1.EXACT_AMOUNTS (ID INTEGER NOT NULL PRIMARY KEY, AMOUNT_T DECIMAL(31,6), "
                 "AMOUNT_N DECIMAL(31,6), BIG BIGINT)");
    struct TDrop {
        TDBConnection& connection;
        ~TDrop() { connection.ExecSql("DROP TABLE DB2INST1.EXACT_AMOUNTS"); }
    } drop{*db2};
    // Row 1 holds a 31-digit decimal and 2^53 + 1, which a double cannot represent. Row 2 holds a
    // 19-digit decimal and the smallest 64-bit integer. Row 3 holds NULLs.
    db2->ExecSql("INSERT INTO DB2INST1.EXACT_AMOUNTS VALUES (1, 1234567890123456789012345.123456, "
                 "1234567890123456789012345.123456, 9007199254740993), (2, -0.5, 12345678901234567.25, "
                 "-9223372036854775808), (3, NULL, 0.1, NULL)");
    TTarget target;
    // The same CREATE statement later rebuilds the table in back.db, so both files start with the
    // same column affinities.
    const char* const create = "CREATE TABLE AMOUNTS (ID INTEGER, AS_TEXT TEXT, AS_NUMERIC NUMERIC(31,6), BIG BIGINT)";
    target.Exec(create);
    const std::vector<TDestItemInfo> fields = {
        {"ID", "", "", false}, {"AS_TEXT", "", "", false}, {"AS_NUMERIC", "", "", false}, {"BIG", "", "", false}};
    // Source columns map to target fields by position: AMOUNT_T goes to AS_TEXT and AMOUNT_N goes
    // to AS_NUMERIC.
    auto session = TableToTable("DB2INST1", "EXACT_AMOUNTS", {"ID", "AMOUNT_T", "AMOUNT_N", "BIG"}, "AMOUNTS", fields, "Append");
    const TRunResult load = RunSession(*session, target.Path("load.log"));
    EXPECT_TRUE(load.allSucceeded) << Join(load.log, "\n");
    const std::string notice = "Column AS_NUMERIC: values with more than 15 significant digits are stored rounded "
                               "by SQLite; map it to a text type to keep them exact";
    // Two values in AS_NUMERIC exceed 15 significant digits, yet the notice must appear exactly
    // once.
    EXPECT_EQ(std::count(load.log.begin(), load.log.end(), notice), 1) << Join(load.log, "\n");
    // AS_TEXT keeps all 31 digits and shows the source scale, as in "-0.500000".
    // 12345678901234567.25 rounds to a whole double, so NUMERIC affinity stores it as integer. The
    // BIGINT values stay integers.
    EXPECT_EQ(RowTexts(target.Connection(), "select ID, AS_TEXT, typeof(AS_NUMERIC), BIG, typeof(BIG) from AMOUNTS "
                                            "order by ID"),
              (std::vector<std::string>{"1|1234567890123456789012345.123456|real|9007199254740993|integer",
                                        "2|-0.500000|integer|-9223372036854775808|integer",
                                        "3|<null>|real|<null>|null"}));

    const std::string script = target.Path("amounts.sql");
    // Giving the same session a script file name sends the second run to the file instead of the
    // table.
    TableDest(*session).TableOptions.SqlFileName = script;
    TableDest(*session).TableOptions.SqlEncoding = "UTF-8";
    const TRunResult written = RunSession(*session, target.Path("script.log"));
    EXPECT_TRUE(written.allSucceeded) << Join(written.log, "\n");
    EXPECT_EQ(std::count(written.log.begin(), written.log.end(), notice), 1) << Join(written.log, "\n");
    const std::string text = test::ReadWholeFile(script);
    // In the script, decimals are written as quoted text and the BIGINT as a bare integer, so no
    // digit passes through a double.
    EXPECT_NE(text.find("values (1,'1234567890123456789012345.123456','1234567890123456789012345.123456',"
                        "9007199254740993)"),
              std::string::npos)
        << text;
    const std::string back = target.Path("back.db");
    std::string output;
    ASSERT_EQ(test::RunProgram({"sqlite3", back, create}, output), 0) << output;
    // -bail makes the shell stop and exit non-zero at the first failing statement. The rebuilt
    // table must then match the loaded one row for row.
    ASSERT_EQ(test::RunProgram({"sqlite3", "-bail", back, ".read '" + script + "'"}, output), 0) << output;
    EXPECT_EQ(QuotedRows(back, "AMOUNTS"), QuotedRows(target.File(), "AMOUNTS"));
}

}  // namespace
}  // namespace tessaport::e2e
