/*
 * Checks helper functions that work on names and kinds only, with no database: turning column
 * names into parameter names, mapping between provider names, short codes and database kinds, and
 * sorting field kinds into binary, text, date and numeric classes. Each test runs a table of
 * inputs against expected outputs. The field-kind test walks every value of TFieldType below
 * kFieldTypeCount and derives each expected class from explicit lists, so a new kind must be added
 * to the right list here.
 */
#include <gtest/gtest.h>

#include <string>

#include "convert/db_kind_names.h"
#include "convert/field_kind_classes.h"
#include "convert/param_name.h"

namespace tessaport {
namespace {

TEST(ParamNameTest, TurnsColumnNamesIntoParameterNames) {
    // In "Unit Price ($)" the space and each of "(", "$", ")" become underscores, giving four
    // after Price, and "_0" is appended. Line breaks are dropped, text from "/" on is dropped, and
    // the body is cut to 26 characters, counted as whole characters, so 25 x plus three umlauts
    // keeps only the first umlaut.
    const std::pair<std::string, std::string> cases[] = {
        {"Unit Price ($)", "p_Unit_Price_____0"},
        {"a.b-c:d\"e\\f?g|h`i~j!k@l#m", "p_a_b_c_d_e_f_g_h_i_j_k_l_m_0"},
        {"%^&*()[]<>'", "p_" + std::string(11, '_') + "_0"},
        {"line\r\nbreak", "p_linebreak_0"},
        // Signs that would end a parameter reference early.
        {"semi;colon,comma=eq+{x}\tt", "p_semi_colon_comma_eq__x__t_0"},
        {"amount/100", "p_amount_0"},
        {std::string(40, 'x'), "p_" + std::string(26, 'x') + "_0"},
        {std::string(25, 'x') + "äöü", "p_" + std::string(25, 'x') + "ä_0"},  // whole characters
    };
    for (const auto& [column, parameter] : cases) EXPECT_EQ(ParamNameOf(column), parameter) << column;
}

TEST(DBKindNamesTest, MapsProvidersCodesAndKinds) {
    // The two maps are not mirror images: "Microsoft SQL Server" gives MsSql, but MsSql gives back
    // "SQL Server".
    const std::pair<const char*, const char*> providers[] = {
        {"PostgreSQL", "Postgres"}, {"Microsoft SQL Server", "MsSql"}, {"MySQL", "Mysql"},
        {"SQLite", "Sqlite"},       {"DBF", "DBF"},                     {"DB2", "DB2"}};
    for (const auto& [provider, kind] : providers) EXPECT_EQ(DBKindOfProvider(provider), kind);
    const std::pair<const char*, const char*> kinds[] = {
        {"MsSql", "SQL Server"}, {"Mysql", "MySQL"}, {"Postgres", "PostgreSQL"}, {"Sqlite", "SQLite"}, {"DB2", "DB2"}};
    for (const auto& [kind, provider] : kinds) EXPECT_EQ(ProviderOfDBKind(kind), provider);
    const std::pair<const char*, const char*> codes[] = {{"My", "Mysql"},  {"Ora", "Oracle"}, {"PG", "Postgres"},
                                                         {"Sql", "MsSql"}, {"Mdb", "Access"}, {"DB2", "DB2"}};
    for (const auto& [code, kind] : codes) EXPECT_EQ(DBKindOfCode(code), kind);
}

TEST(FieldKindClassesTest, ClassifiesEveryKind) {
    using enum TFieldType;
    // For every kind index, the expected class comes from the lists below; a large object is any
    // kind that is binary or text.
    for (int i = 0; i < kFieldTypeCount; ++i) {
        const auto kind = static_cast<TFieldType>(i);
        const bool binary = kind == ftVarBytes || kind == ftBlob || kind == ftGraphic || kind == ftOraBlob;
        const bool text = kind == ftMemo || kind == ftFmtMemo || kind == ftOraClob || kind == ftWideMemo;
        const bool date = kind == ftDate || kind == ftTime || kind == ftDateTime || kind == ftTimeStamp ||
                          kind == ftTimeStampOffset;
        const bool numeric = kind == ftSmallint || kind == ftInteger || kind == ftWord || kind == ftFloat ||
                             kind == ftCurrency || kind == ftBCD || kind == ftAutoInc || kind == ftLargeint ||
                             kind == ftShortint;
        EXPECT_EQ(IsBinaryLargeObjectKind(kind), binary) << i;
        EXPECT_EQ(IsTextLargeObjectKind(kind), text) << i;
        EXPECT_EQ(IsLargeObjectKind(kind), binary || text) << i;
        EXPECT_EQ(IsDateKind(kind), date) << i;
        EXPECT_EQ(IsNumericKind(kind), numeric) << i;
    }
    // IsVarcharType is case-sensitive and needs a length in parentheses.
    EXPECT_TRUE(IsVarcharType("varchar(20)"));
    EXPECT_FALSE(IsVarcharType("varchar"));
    EXPECT_FALSE(IsVarcharType("VARCHAR(20)"));
}

}  // namespace
}  // namespace tessaport
