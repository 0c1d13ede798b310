// The one-pass aggregates a verification runs over a target column give what
// SQLite's own count, sum, min, max, length and rtrim give over the same
// values, and the fast reading of a double gives what to_chars' shortest text
// says it is.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <charconv>
#include <cmath>
#include <cstring>
#include <memory>
#include <random>
#include <string>

#include "db/access/sqlite_exact_functions.h"
#include "values/exact_decimal.h"

namespace tessaport {
namespace {

struct TCloseDb {
    void operator()(sqlite3* db) const { sqlite3_close(db); }
};
using TDb = std::unique_ptr<sqlite3, TCloseDb>;

TDb MemoryDb() {
    sqlite3* db = nullptr;
    EXPECT_EQ(sqlite3_open(":memory:", &db), SQLITE_OK);
    RegisterExactDecimalFunctions(db);
    return TDb(db);
}

void Exec(sqlite3* db, const std::string& sql) {
    char* error = nullptr;
    ASSERT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error), SQLITE_OK) << (error ? error : "") << sql;
}

// The one row of a query, its values as texts ("NULL" for NULL) joined by "|".
std::string Row(sqlite3* db, const std::string& sql) {
    sqlite3_stmt* statement = nullptr;
    EXPECT_EQ(sqlite3_prepare_v2(db, sql.c_str(), -1, &statement, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
    std::string row;
    if (sqlite3_step(statement) == SQLITE_ROW) {
        for (int i = 0; i < sqlite3_column_count(statement); ++i) {
            const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, i));
            row += (i ? "|" : "") + (text ? std::string(text, static_cast<size_t>(sqlite3_column_bytes(statement, i)))
                                          : std::string("NULL"));
        }
    }
    sqlite3_finalize(statement);
    return row;
}

// A packed result as the same "|"-joined texts.
std::string Unpacked(const std::string& packed) {
    std::string row;
    bool first = true;
    for (const auto& part : PackedParts(packed)) {
        row += (first ? "" : "|") + part.value_or("NULL");
        first = false;
    }
    return row;
}

TEST(VerifyAggregates, OnePassGivesWhatSqlitesOwnAggregatesGive) {
    TDb db = MemoryDb();
    Exec(db.get(),
         "create table T (I integer, R real, C char(6), V varchar(20), E varchar(5));"
         "insert into T values (5, 1.25, 'ab    ', 'Ärger', NULL), (-7, 0.1, 'ab', 'a', NULL),"
         " (9223372036854775807, NULL, 'a\x01', NULL, NULL), (NULL, -3.5, NULL, 'zz', NULL),"
         " (12, 1e-7, '  x ', '', NULL)");
    struct TCase {
        const char* ours;
        const char* reference;
    };
    const TCase cases[] = {
        // min and max of integers are exactly SQLite's; the sum passes 64 bits.
        {"tessaport_number_print(I)", "count(I), '9223372036854775817', min(I), max(I)"},
        {"tessaport_number_print(R)", "count(R), '-2.1499999', '-3.5', max(R)"},
        {"tessaport_number_print(E)", "count(E), NULL, NULL, NULL"},
        {"tessaport_trimmed_text_print(C)",
         "count(C), sum(length(rtrim(C, ' '))), min(rtrim(C, ' ')), max(rtrim(C, ' '))"},
        {"tessaport_trimmed_text_print(E)", "count(E), NULL, NULL, NULL"},
        {"tessaport_text_print(V)", "count(V), sum(length(V)), min(V), max(V)"},
        {"tessaport_text_print(E)", "count(E), NULL, NULL, NULL"},
        {"tessaport_extremes_print(C)", "count(C), min(C), max(C)"},
        {"tessaport_extremes_print(E)", "count(E), NULL, NULL"},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(Unpacked(Row(db.get(), std::string("select ") + c.ours + " from T")),
                  Row(db.get(), std::string("select ") + c.reference + " from T"))
            << c.ours;
    // As a text column's fingerprint uses it: beside SQLite's min and max.
    EXPECT_EQ(Row(db.get(), "select tessaport_text_length(V), min(V), max(V), typeof(max(V)), tessaport_text_length(E), "
                            "tessaport_text_length(I) from T"),
              Row(db.get(), "select sum(length(V)), min(V), max(V), 'text', sum(length(E)), sum(length(I)) from T"));
    // Values of every storage class in one column order as min() and max()
    // order them: numbers by value (an integer against a double exactly),
    // then texts, then blobs, byte by byte; a number reads as SQLite's text.
    Exec(db.get(), "create table M (X, D date);"
                   "insert into M values (3, '2024-01-02'), (2.5, '2023-12-31 23:59:59'), ('abc', 20240101),"
                   " ('ab', '2024-01-02 00:00:00.5'), (x'00ff', NULL), (x'00', '1999-01-01'),"
                   " (9007199254740992.0, '2024-01-01'), (9007199254740993, NULL), (-1e300, NULL), ('Ã©', NULL)");
    for (const char* column : {"X", "D"}) {
        const std::string x = column;
        EXPECT_EQ(Unpacked(Row(db.get(), "select tessaport_text_print(" + x + ") from M")),
                  Row(db.get(), "select count(" + x + "), sum(length(" + x + ")), min(" + x + "), max(" + x + ") from M"))
            << x;
        EXPECT_EQ(Unpacked(Row(db.get(), "select tessaport_extremes_print(" + x + ") from M")),
                  Row(db.get(), "select count(" + x + "), min(" + x + "), max(" + x + ") from M"))
            << x;
        EXPECT_EQ(Unpacked(Row(db.get(), "select tessaport_text_print(" + x + ") from M where typeof(" + x +
                                             ") in ('integer', 'real')")),
                  Row(db.get(), "select count(" + x + "), sum(length(" + x + ")), min(" + x + "), max(" + x +
                                    ") from M where typeof(" + x + ") in ('integer', 'real')"))
            << x;
    }
    // Texts order as DB2 orders character strings: the shorter one as if
    // padded with blanks, so a control character after a common start sorts
    // below the shorter text, and texts that differ only in trailing blanks
    // are equal, the first one read being kept.
    Exec(db.get(), "create table P (V varchar(9), C char(4)); insert into P values ('a', 'a'), ('a\t', 'a\t'),"
                   " ('a ', 'a  '), ('b\x01', 'b\x01'), ('b', 'b'), ('b  ', 'b ')");
    EXPECT_EQ(Unpacked(Row(db.get(), "select tessaport_text_print(V) from P")), "6|11|a\t|b");
    EXPECT_EQ(Unpacked(Row(db.get(), "select tessaport_trimmed_text_print(C) from P")), "6|8|a\t|b");
    // Long ASCII, and ASCII that turns to other characters past eight bytes.
    Exec(db.get(), "create table L (V text); insert into L values ('abcdefghijklmnopqrstuvwxyz0123456789'),"
                   " ('abcdefghijÃ©æ±klmnopqrsð'), ('abcdefgÃ©')");
    EXPECT_EQ(Row(db.get(), "select tessaport_text_length(V) from L"), Row(db.get(), "select sum(length(V)) from L"));
    // A NUL inside a text is a character like any other (length() stops there).
    Exec(db.get(), "create table N (V varchar(9)); insert into N values (cast(x'610062' as text))");
    EXPECT_EQ(Row(db.get(), "select tessaport_text_length(V), length(V) from N"), "3|1");
    // A text that is no number is named in all three results.
    Exec(db.get(), "insert into T (E) values ('x y')");
    EXPECT_EQ(Unpacked(Row(db.get(), "select tessaport_number_print(E) from T")),
              "1|not a number: x y|not a number: x y|not a number: x y");
}

TEST(VerifyAggregates, AStoredDoubleReadsAsItsShortestDecimalText) {
    auto reference = [](double value) {
        char buffer[64];
        const auto end = std::to_chars(buffer, buffer + sizeof buffer, value).ptr;
        const auto decimal = TExactDecimal::Parse(std::string_view(buffer, static_cast<size_t>(end - buffer)));
        return decimal ? decimal->ToString() : std::string("too many digits");
    };
    std::mt19937_64 random(20261213);
    std::uniform_int_distribution<int64_t> cents(-1'000'000'000'000, 1'000'000'000'000);
    std::uniform_int_distribution<uint64_t> bits;
    std::vector<double> values = {0.0, -0.0, 0.1, 0.3, 0.1 + 0.2, 1e-7, 123456.789, 1e15, 1125899906842623.0,
                                  1125899906842624.5, 9007199254740993.0, 1e300, 5e-324, -2.5, 99999.995};
    for (int i = 0; i < 20000; ++i) {
        values.push_back(static_cast<double>(cents(random)) / 100.0);
        values.push_back(static_cast<double>(cents(random)) / 1e6);
        double any = 0;
        const uint64_t pattern = bits(random);
        std::memcpy(&any, &pattern, sizeof any);
        if (std::isfinite(any)) values.push_back(any);
    }
    for (const double value : values) {
        const auto decimal = TExactDecimal::FromDouble(value);
        ASSERT_EQ(decimal ? decimal->ToString() : std::string("too many digits"), reference(value));
    }
}

}  // namespace
}  // namespace tessaport
