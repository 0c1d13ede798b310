/*
 * Reads a named C-library locale, or the environment's locale when the name is empty, and copies
 * its number and date facts into a TLocaleInfo. LocaleInfoFor opens the locale with newlocale and
 * falls back to "C" when it cannot be opened. It reads each item through nl_langinfo_l, and
 * TLocaleHandle frees the handle when the function returns. SystemLocaleInfo builds the
 * environment's info once and keeps it.
 */
#include "platform/locale_info.h"

#include <langinfo.h>
#include <locale.h>

#include <cstdlib>

namespace tessaport {

namespace {

// Owns a locale_t.
class TLocaleHandle {
public:
    explicit TLocaleHandle(locale_t handle) : handle_(handle) {}
    ~TLocaleHandle() {
        // A null handle is never freed, so wrapping a failed open does no harm.
        if (handle_ != static_cast<locale_t>(nullptr)) ::freelocale(handle_);
    }
    TLocaleHandle(const TLocaleHandle&) = delete;
    TLocaleHandle& operator=(const TLocaleHandle&) = delete;
    locale_t Get() const { return handle_; }

private:
    locale_t handle_;
};

// A null result from nl_langinfo_l becomes an empty string, so callers never hold a null pointer.
std::string Item(nl_item item, locale_t locale) {
    const char* text = ::nl_langinfo_l(item, locale);
    return text ? text : "";
}

// The locale name the environment selects, for messages.
std::string EnvironmentLocaleName() {
    for (const char* variable : {"LC_ALL", "LC_TIME", "LANG"}) {
        const char* value = ::getenv(variable);
        if (value != nullptr && *value != '\0') return value;
    }
    return "C";
}

}  // namespace

TLocaleInfo LocaleInfoFor(const std::string& localeName) {
    TLocaleInfo info;
    locale_t handle = ::newlocale(LC_ALL_MASK, localeName.c_str(), static_cast<locale_t>(nullptr));
    if (handle != static_cast<locale_t>(nullptr)) {
        // newlocale with an empty name takes the locale from the environment, so the recorded name
        // is looked up from the same variables.
        info.name = localeName.empty() ? EnvironmentLocaleName() : localeName;
    } else {
        handle = ::newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
        info.name = "C";
    }
    const TLocaleHandle locale(handle);
    static constexpr nl_item kShortMonths[12] = {ABMON_1, ABMON_2, ABMON_3, ABMON_4,  ABMON_5,  ABMON_6,
                                                 ABMON_7, ABMON_8, ABMON_9, ABMON_10, ABMON_11, ABMON_12};
    static constexpr nl_item kLongMonths[12] = {MON_1, MON_2, MON_3, MON_4,  MON_5,  MON_6,
                                                MON_7, MON_8, MON_9, MON_10, MON_11, MON_12};
    info.decimalSeparator = Item(RADIXCHAR, locale.Get());
    // An empty radix would leave numbers with no separator, so "." is used instead.
    if (info.decimalSeparator.empty()) info.decimalSeparator = ".";
    info.thousandSeparator = Item(THOUSEP, locale.Get());
    info.amWord = Item(AM_STR, locale.Get());
    info.pmWord = Item(PM_STR, locale.Get());
    for (size_t i = 0; i < 12; ++i) {
        info.shortMonthNames[i] = Item(kShortMonths[i], locale.Get());
        info.longMonthNames[i] = Item(kLongMonths[i], locale.Get());
    }
    return info;
}

const TLocaleInfo& SystemLocaleInfo() {
    static const TLocaleInfo info = LocaleInfoFor("");
    return info;
}

}  // namespace tessaport
