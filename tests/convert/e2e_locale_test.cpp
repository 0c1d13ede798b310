// The command line under a locale with a decimal comma: numbers arrive in
// the database and in the SQL script exactly as under any other locale.
#include <gtest/gtest.h>

#include <cstdlib>

#include "e2e_env.h"

namespace tessaport::e2e {
namespace {

// Environment variables set for the programs this test starts, restored
// afterwards.
class TEnvironment {
public:
    TEnvironment() = default;
    TEnvironment(const TEnvironment&) = delete;
    TEnvironment& operator=(const TEnvironment&) = delete;
    // Restored in reverse order, so a variable set twice ends with the value it had before the
    // first Set.
    ~TEnvironment() {
        for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) {
            if (it->second) setenv(it->first.c_str(), it->second->c_str(), 1);
            else unsetenv(it->first.c_str());
        }
    }
    void Set(const std::string& name, const std::string& value) {
        const char* old = std::getenv(name.c_str());
        // nullopt records that the variable was unset, so the destructor removes it instead of
        // setting it.
        saved_.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
        setenv(name.c_str(), value.c_str(), 1);
    }

private:
    std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

// The same statement creates the loaded target table and the table the script is read back into.
const char* const kCreate =
    "CREATE TABLE PRODUCTS (PRODUCT_CODE TEXT, DESCRIPTION TEXT, PRICE NUMERIC(9,2), WEIGHT_KG REAL)";

TEST(CommaLocale, CommandLineLoadAndScriptKeepTheNumbers) {
    if (!std::filesystem::exists("/usr/share/i18n/locales/de_DE"))
        GTEST_SKIP() << "locale sources (package locales) not installed";
    // de_DE.UTF-8, compiled into a private folder: the machine's own
    // locales stay as they are.
    test::TTempDir locales("locale");
    // The compiled locale goes into the temporary folder; LOCPATH points the started program
    // there.
    const std::string localedef = "localedef -i de_DE -f UTF-8 '" + locales.File("de_DE.UTF-8") + "' >/dev/null 2>&1";
    ASSERT_EQ(std::system(localedef.c_str()), 0) << localedef;

    TTarget target;
    target.Exec(kCreate);
    std::vector<TDestItemInfo> fields;
    const std::vector<std::string> columns = {"PRODUCT_CODE", "DESCRIPTION", "PRICE", "WEIGHT_KG"};
    for (const std::string& column : columns) fields.push_back({column, "", "", false});
    auto session = TableToTable("SALES", "PRODUCTS", columns, "PRODUCTS", fields, "Append");
    const std::string loadSession = target.Path("load.uld");
    // Saved once as a plain load, then again with a script file set, giving two session files from
    // one session.
    session->SaveToFile(loadSession);
    const std::string script = target.Path("products.sql");
    TableDest(*session).TableOptions.SqlFileName = script;
    TableDest(*session).TableOptions.SqlEncoding = "UTF-8";
    const std::string scriptSession = target.Path("script.uld");
    session->SaveToFile(scriptSession);

    {
        TEnvironment env;
        env.Set("DB2_STANDIN_HOME", test::TDb2Standin::Shared().Home());
        env.Set("LOCPATH", locales.Path());
        env.Set("LC_ALL", "de_DE.UTF-8");
        // Both sessions run against the same target, yet it ends with four rows, so the script
        // session's rows go only to the script.
        for (const std::string& file : {loadSession, scriptSession}) {
            const std::string log = file + ".log";
            std::string output;
            const int status = test::RunProgram(
                {std::string(TESSAPORT_BINARY_DIR) + "/tessaport", "db2_server=SAMPLE", "db2_username=db2inst1",
                 "db2_password=db2inst1", "db2_hostname=127.0.0.1", "db2_port=50000", "db2_protocol=TCPIP",
                 "sqlite_database=" + target.File(), "session=" + file, "logfile=" + log},
                output);
            EXPECT_EQ(status, 0) << output << "\n" << test::ReadWholeFile(log);
            EXPECT_TRUE(HasLine(LogTexts(log), "Total Convert Records: 4")) << test::ReadWholeFile(log);
        }
    }
    // Decimal points, not commas, whatever the locale; P-400 has no weight and shows NULL.
    const std::string expected =
        "'P-100   '|'Hammer, 500 g'|12.9|0.5\n"
        "'P-200   '|'Schraubendreher-Satz (6-teilig)'|24.95|0.8\n"
        "'P-300   '|'Câble électrique 3×1,5 mm²'|1.15|0.12\n"
        "'P-400   '|'Wrench'|8|NULL\n";
    EXPECT_EQ(QuotedRows(target.File(), "PRODUCTS"), expected);

    const std::string text = test::ReadWholeFile(script);
    // In the script the values are separated by commas, so only a decimal point keeps 1.15 and
    // 0.12 whole.
    EXPECT_NE(text.find("'P-300   ','Câble électrique 3×1,5 mm²',1.15,0.12"), std::string::npos) << text;
    const std::string back = target.Path("back.db");
    std::string output;
    ASSERT_EQ(test::RunProgram({"sqlite3", back, kCreate}, output), 0) << output;
    // With -bail the shell stops with a failure status at the first failing statement of the
    // script.
    ASSERT_EQ(test::RunProgram({"sqlite3", "-bail", back, ".read '" + script + "'"}, output), 0) << output;
    EXPECT_EQ(QuotedRows(back, "PRODUCTS"), expected);
}

}  // namespace
}  // namespace tessaport::e2e
