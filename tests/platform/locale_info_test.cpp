/*
 * Checks LocaleInfoFor, which returns the decimal and thousand separators, AM/PM words and month
 * names of a locale, where an empty name means the locale the environment selects. TEnvironment
 * sets variables such as LC_ALL and LANG for one test and puts the old values back when it goes
 * out of scope, so later tests see the process environment as it was.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>
#include <string>

#include "platform/locale_info.h"
#include "support/temp_dir.h"

namespace tessaport {
namespace {

// Sets environment variables for one scope and restores them after.
class TEnvironment {
public:
    // Restores every variable touched by Set: one that existed gets its old value back, one that
    // did not is removed again.
    ~TEnvironment() {
        for (const auto& [name, value] : saved_) {
            if (value) {
                setenv(name.c_str(), value->c_str(), 1);
            } else {
                unsetenv(name.c_str());
            }
        }
    }
    void Set(const std::string& name, const char* value) {
        // Only the first Set of a name records the old value, so several Sets of one name still
        // restore the value from before the scope.
        if (!saved_.contains(name)) {
            const char* old = std::getenv(name.c_str());
            saved_[name] = old ? std::optional<std::string>(old) : std::nullopt;
        }
        if (value) {
            setenv(name.c_str(), value, 1);
        } else {
            unsetenv(name.c_str());
        }
    }

private:
    std::map<std::string, std::optional<std::string>> saved_;
};

// The facts required of the C locale: '.' as separator, AM/PM and English month names, with index
// 0 for the first month.
void ExpectCLocaleFacts(const TLocaleInfo& info) {
    EXPECT_EQ(info.decimalSeparator, ".");
    EXPECT_EQ(info.DecimalSeparatorChar(), '.');
    EXPECT_EQ(info.amWord, "AM");
    EXPECT_EQ(info.pmWord, "PM");
    EXPECT_EQ(info.shortMonthNames[0], "Jan");
    EXPECT_EQ(info.shortMonthNames[11], "Dec");
    EXPECT_EQ(info.longMonthNames[8], "September");
}

TEST(LocaleInfo, CLocaleFromTheEnvironment) {
    TEnvironment env;
    // LC_ALL, LC_NUMERIC and LC_TIME are cleared because under POSIX rules each takes precedence
    // over LANG.
    env.Set("LC_ALL", nullptr);
    env.Set("LC_NUMERIC", nullptr);
    env.Set("LC_TIME", nullptr);
    env.Set("LANG", "C");
    const TLocaleInfo info = LocaleInfoFor("");
    EXPECT_EQ(info.name, "C");
    ExpectCLocaleFacts(info);
}

TEST(LocaleInfo, AMissingLocaleFallsBackToC) {
    TEnvironment env;
    // A locale that does not exist, whether selected by the environment or passed by name, gives
    // name "C" and the C facts instead of an error.
    env.Set("LC_ALL", "xx_NOWHERE.UTF-8");
    const TLocaleInfo info = LocaleInfoFor("");
    EXPECT_EQ(info.name, "C");
    ExpectCLocaleFacts(info);
    ExpectCLocaleFacts(LocaleInfoFor("yy_NOWHERE"));
}

// A German locale, compiled into a private folder when the locale sources
// are installed, selected through LANG as a user would.
TEST(LocaleInfo, GermanLocaleFromLang) {
    // localedef needs the locale's source files; without them the test is skipped rather than
    // failed.
    if (!std::filesystem::exists("/usr/share/i18n/locales/de_DE")) {
        GTEST_SKIP() << "locale sources (package locales) not installed";
    }
    test::TTempDir dir("locale");
    const std::string command =
        "localedef -i de_DE -f UTF-8 '" + dir.File("de_DE.UTF-8") + "' >/dev/null 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    TEnvironment env;
    // LOCPATH makes the C library look for locales in the private folder where localedef wrote
    // de_DE.UTF-8, so no system-wide locale has to be installed.
    env.Set("LOCPATH", dir.Path().c_str());
    env.Set("LC_ALL", nullptr);
    env.Set("LC_NUMERIC", nullptr);
    env.Set("LC_TIME", nullptr);
    env.Set("LANG", "de_DE.UTF-8");
    const TLocaleInfo info = LocaleInfoFor("");
    EXPECT_EQ(info.name, "de_DE.UTF-8");
    EXPECT_EQ(info.decimalSeparator, ",");
    EXPECT_EQ(info.DecimalSeparatorChar(), ',');
    EXPECT_EQ(info.thousandSeparator, ".");
    // Month names come back as UTF-8 bytes, compared here byte for byte.
    EXPECT_EQ(info.shortMonthNames[2], "M\xC3\xA4r");
    EXPECT_EQ(info.shortMonthNames[9], "Okt");
    EXPECT_EQ(info.longMonthNames[11], "Dezember");
    // Passing the name directly finds the same compiled locale, since env keeps LOCPATH set until
    // the test ends.
    EXPECT_EQ(LocaleInfoFor("de_DE.UTF-8").shortMonthNames[4], "Mai");
}

}  // namespace
}  // namespace tessaport
