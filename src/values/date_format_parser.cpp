/*
 * Converts date texts by a column's format. ConvertDate resolves the format to an index of the
 * shared pattern table through a small cache of recent formats. It then hands a native format to
 * the overridable ConvertKnownFormat, turns a spreadsheet serial number into text, or leaves the
 * value. RebuildFromPattern reads each capture group by the role of its building block, which
 * Initialize finds in every pattern text. Per-conversion state lives in members, so a returned
 * text is valid only until the next call, and the sample helpers run the owned detector over one
 * column.
 */
#include "values/date_format_parser.h"

#include <algorithm>
#include <array>

#include "values/spreadsheet_date.h"
#include "values/value_text.h"

namespace tessaport {

namespace {

// One building block: the regex piece as it appears inside a pattern text, the role name that
// BuildingBlocks reports, and the role given to a capture group written with that piece.
struct TBlock {
    std::string_view piece;
    std::string_view roleName;
    TDateGroupRole role;
};

// Pieces are compared as whole texts and the first equal block wins, so two blocks cannot share a
// piece; MONTH_D_REG and MONTH_D_2_REG differ only by the optional zero.
constexpr std::array<TBlock, 14> kBlocks = {{
    {R"((\d{4}))", "YEAR_4_REG", TDateGroupRole::Year4},
    {R"((\d{2}))", "YEAR_2_REG", TDateGroupRole::Year2},
    {R"((1[0-2]|0?[0-9]))", "MONTH_D_REG", TDateGroupRole::MonthDigits},
    {R"((1[0-2]|0[0-9]))", "MONTH_D_2_REG", TDateGroupRole::MonthDigits2},
    {R"(([^\d\s\-\\]*))", "MONTH_W_REG", TDateGroupRole::MonthWord},
    {R"(([1|2][0-9]|3[0-1]|0?[0-9]))", "DAY_REG", TDateGroupRole::Day},
    {R"(([1|2][0-9]|3[0-1]|0[0-9]))", "DAY_2_REG", TDateGroupRole::Day2},
    {R"((2[0-4]|1[0-9]|0?[0-9]))", "HOUR_REG", TDateGroupRole::Hour},
    {R"(([0-5]?[0-9]))", "MINUTE_REG", TDateGroupRole::Minute},
    {R"((0?[0-9]|[1-5][0-9]))", "SECOND_REG", TDateGroupRole::Second},
    {R"((\d{3}))", "F3_REG", TDateGroupRole::Fraction3},
    {R"((\d{6}))", "F6_REG", TDateGroupRole::Fraction6},
    {R"((\d{7}))", "F7_REG", TDateGroupRole::Fraction7},
    {R"((\d{9}))", "F9_REG", TDateGroupRole::Fraction9},
}};

constexpr std::string_view kOneDigitPiece = R"((\d))";

// Exact text lookup: a piece written differently from its block gets None, and its group is
// skipped when a value is rebuilt.
TDateGroupRole RoleOfPiece(std::string_view piece) {
    for (const TBlock& block : kBlocks) {
        if (block.piece == piece) return block.role;
    }
    return piece == kOneDigitPiece ? TDateGroupRole::OneDigit : TDateGroupRole::None;
}

// The groups of a pattern text: every "(" ... ")" piece without a nested "(".
std::vector<TDateGroupRole> GroupRolesOf(const std::string& pattern) {
    static const TRegex kGroupPiece(R"(\([^\(]*\))");
    TRegexMatch match(kGroupPiece.CaptureCount());
    std::vector<TDateGroupRole> roles;
    size_t start = 0;
    // Each found piece counts as one capture group, left to right, so roles[k] describes capture
    // group k+1 as long as the pattern has no other parentheses.
    while (start <= pattern.size() && kGroupPiece.Search(pattern, match, start)) {
        roles.push_back(RoleOfPiece(match.Group(0)));
        // The next search starts after the piece; the +1 only matters for an empty match, which
        // would otherwise repeat at the same place.
        start = match.End() > match.Start() ? match.End() : match.Start() + 1;
    }
    return roles;
}

bool IsExcelFormat(std::string_view format) {
    return format == kExcelDateTime || format == kExcelDate || format == kExcelTime;
}

// A small non-negative number of at most two digits, or -1.
int SmallNumber(std::string_view text) {
    if (text.empty() || text.size() > 2) return -1;
    int value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') return -1;
        value = value * 10 + (c - '0');
    }
    return value;
}

// Digits with an optional fraction: a spreadsheet serial number.
bool IsSerialNumber(std::string_view text) {
    // Examples: "43831.5" and "43831." pass (an empty fraction counts as all digits). ".5" fails
    // for its empty whole part, and "1.2.3" fails because the fraction "2.3" holds a point.
    const size_t point = text.find('.');
    const std::string_view whole = text.substr(0, point);
    const std::string_view fraction = point == std::string_view::npos ? std::string_view() : text.substr(point + 1);
    const auto digits = [](std::string_view part) {
        return std::all_of(part.begin(), part.end(), [](char c) { return c >= '0' && c <= '9'; });
    };
    return !whole.empty() && digits(whole) && digits(fraction);
}

// A year of four digits.
int YearNumber(std::string_view text) {
    int value = 0;
    for (const char c : text) value = value * 10 + (c - '0');
    return value;
}

}  // namespace

// DaysInMonth(2000, 2) is 29. DaysInMonth(1900, 2) is 28, because 1900 is divisible by 100 but not
// by 400. DaysInMonth(2021, 13) is 0.
int DaysInMonth(int year, int month) {
    static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month < 1 || month > 12) return 0;
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return month == 2 && leap ? 29 : kDays[month - 1];
}

const std::vector<std::pair<std::string_view, std::string_view>>& TDateFormatParser::BuildingBlocks() {
    static const std::vector<std::pair<std::string_view, std::string_view>> blocks = [] {
        std::vector<std::pair<std::string_view, std::string_view>> list;
        for (const TBlock& block : kBlocks) list.emplace_back(block.piece, block.roleName);
        return list;
    }();
    return blocks;
}

TDateFormatParser::TDateFormatParser() : TDateFormatParser(SystemLocaleInfo()) {}

TDateFormatParser::TDateFormatParser(const TLocaleInfo& locale) : TDateFormatParser(TDeferredInit{}, locale) {
    Initialize();
}

TDateFormatParser::TDateFormatParser(TDeferredInit, const TLocaleInfo& locale)
    : patterns_(TDatePatterns::Instance()),
      detector_(std::make_unique<TDateFormatDetector>()),
      translator_(std::make_unique<TDateLocaleTranslator>(locale)),
      match_(TDatePatterns::Instance().MaxCaptureCount()) {
    current_.reserve(64);
    build_.reserve(64);
    month_.reserve(16);
}

TDateFormatParser::~TDateFormatParser() = default;

// May run again: every table is cleared first, and the resolved-format cache is emptied because
// its indexes and table-name flags depend on MapFormatName.
void TDateFormatParser::Initialize() {
    const size_t count = patterns_.Count();
    groupRoles_.clear();
    indexByName_.clear();
    indexByDBText_.clear();
    resolvedCount_ = 0;
    resolvedNext_ = 0;
    dbTexts_.clear();
    nativeFormats_.clear();
    // Sized to the table before InitNativeFormats, so AddNativeFormat can set flags by index.
    isNative_.assign(count, 0);
    monthCache_.assign(count, 0);
    amPmCache_.assign(count, 0);
    for (size_t i = 0; i < count; ++i) {
        groupRoles_.push_back(GroupRolesOf(patterns_.PatternText(i)));
        // emplace keeps the first index when two patterns share a name, so a later duplicate
        // cannot be reached by name.
        indexByName_.emplace(patterns_.Name(i), i);
    }
    for (size_t i = 0; i < count; ++i) {
        // With the identity MapFormatName here, both maps hold the same keys; a mapping that gives
        // two names one DB text leaves that text on the first of them.
        dbTexts_.push_back(MapFormatName(patterns_.Name(i)));
        indexByDBText_.emplace(dbTexts_.back(), i);
    }
    // When some name or DB text is empty, an empty format must be resolved like any other format
    // instead of being taken as no format in ConvertDate.
    emptyFormatNamed_ = indexByName_.count(std::string_view()) > 0 || indexByDBText_.count(std::string_view()) > 0;
    InitNativeFormats();
    formatNames_.clear();
    // Position 0 is the "Auto Detect" choice, so FormatNames()[i + 1] is the DB text of table
    // index i.
    formatNames_.emplace_back(kAutoDetect);
    formatNames_.insert(formatNames_.end(), dbTexts_.begin(), dbTexts_.end());
}

void TDateFormatParser::InitNativeFormats() {}

void TDateFormatParser::ConvertKnownFormat() {}

void TDateFormatParser::AfterConvert() {}

std::string TDateFormatParser::MapFormatName(std::string_view formatName) const { return std::string(formatName); }

std::string TDateFormatParser::DBFormatOf(std::string_view format) const { return std::string(format); }

std::string TDateFormatParser::DefaultFormat() const { return MapFormatName(kDefaultDateFormat); }

void TDateFormatParser::AddNativeFormat(std::string_view formatName) {
    const auto found = indexByName_.find(formatName);
    // Unknown names and repeats are ignored, so nativeFormats_ holds each name once, in the order
    // of the calls.
    if (found == indexByName_.end() || isNative_[found->second]) return;
    isNative_[found->second] = 1;
    nativeFormats_.push_back(patterns_.Name(found->second));
}

void TDateFormatParser::ResetCaches() {
    monthCache_.assign(monthCache_.size(), 0);
    amPmCache_.assign(amPmCache_.size(), 0);
}

std::vector<std::string> TDateFormatParser::MonthCache() const {
    std::vector<std::string> names;
    for (size_t i = 0; i < monthCache_.size(); ++i) {
        if (monthCache_[i]) names.push_back(patterns_.Name(i));
    }
    return names;
}

std::vector<std::string> TDateFormatParser::AmPmCache() const {
    std::vector<std::string> names;
    for (size_t i = 0; i < amPmCache_.size(); ++i) {
        if (amPmCache_[i]) names.push_back(patterns_.Name(i));
    }
    return names;
}

void TDateFormatParser::ResolveEffectiveFormat(std::string_view value, std::string_view format) {
    // Detection per record is never kept: it depends on the value.
    for (size_t i = 0; i < resolvedCount_; ++i) {
        // An exact text comparison over at most eight entries; a hit reuses the earlier lookup
        // instead of two map searches.
        const TResolvedFormat& known = resolved_[i];
        if (known.format != format) continue;
        effectiveIndex_ = known.index;
        // A format found as a DB text reports the table's name. Otherwise it reports the caller's
        // text itself, which stays valid only for this conversion.
        effectiveFormat_ = known.tableName ? std::string_view(patterns_.Name(static_cast<size_t>(known.index))) : format;
        return;
    }
    if (SameText(format, kDetectPerRecord)) {
        effectiveIndex_ = detector_->DetectIndex(value);
        effectiveFormat_ = effectiveIndex_ < 0 ? std::string_view(CannotDetectText())
                                               : std::string_view(patterns_.Name(static_cast<size_t>(effectiveIndex_)));
        return;
    }
    bool tableName = false;
    if (const auto mapped = indexByDBText_.find(format); mapped != indexByDBText_.end()) {
        effectiveIndex_ = static_cast<int>(mapped->second);
        effectiveFormat_ = patterns_.Name(mapped->second);
        tableName = true;
    } else {
        const auto named = indexByName_.find(format);
        effectiveIndex_ = named == indexByName_.end() ? -1 : static_cast<int>(named->second);
        // An unknown name keeps index -1 and is still cached, so later values with it skip the map
        // lookups too.
        effectiveFormat_ = format;
    }
    // Round-robin slots: after nine different formats, the ninth has overwritten slot 0,
    // resolvedNext_ is 1 and resolvedCount_ stays 8.
    TResolvedFormat& slot = resolved_[resolvedNext_];
    slot.format.assign(format);
    slot.index = effectiveIndex_;
    slot.tableName = tableName;
    resolvedNext_ = (resolvedNext_ + 1) % resolved_.size();
    resolvedCount_ = std::min(resolvedCount_ + 1, resolved_.size());
}

const std::string& TDateFormatParser::ConvertDate(std::string_view value, std::string_view format) {
    // Every branch works in current_, so the returned reference points at the parser's buffer, not
    // at the caller's value.
    current_.assign(value);
    matched_ = true;
    // An empty value returns before any resolution, and AfterConvert is not called.
    if (value.empty()) return current_;
    if (format.empty() && !emptyFormatNamed_) {
        // No format: nothing reads the value (as for an unknown name).
        effectiveIndex_ = -1;
        effectiveFormat_ = format;
        matched_ = false;
    } else {
        ResolveEffectiveFormat(value, format);
        // matched_ is cleared first. A native conversion that does not call SetMatched(true)
        // therefore reports the value as unread, and its text is restored below.
        if (effectiveIndex_ >= 0 && isNative_[static_cast<size_t>(effectiveIndex_)]) {
            matched_ = false;
            ConvertKnownFormat();
        } else if (IsExcelFormat(effectiveFormat_)) {
            // Only a serial number is one: any other text is no spreadsheet date.
            matched_ = IsSerialNumber(TrimmedView(current_));
            if (matched_) current_ = SpreadsheetSerialToText(current_);
        } else {
            // A notation the database converts itself reads the value; no
            // notation at all ("Cannot Detect", an unknown name) does not.
            matched_ = effectiveIndex_ >= 0;
        }
        // A value its format does not read is stored as it is (only a
        // conversion above changed the text).
        if (!matched_ && effectiveIndex_ >= 0) current_.assign(value);
    }
    AfterConvert();
    // effectiveFormat_ may view the caller's format text, so it is cleared before that text can go
    // away.
    effectiveFormat_ = {};
    return current_;
}

bool TDateFormatParser::CacheHolds(const std::vector<char>& cache) const {
    return effectiveIndex_ >= 0 && cache[static_cast<size_t>(effectiveIndex_)];
}

void TDateFormatParser::TranslateLocalWords() {
    // Once a format index has had a local AM/PM word, later values of that format are translated
    // without checking the format text or the value first; month words follow the same cache rule
    // below.
    if (CacheHolds(amPmCache_) ||
        (effectiveFormat_.find("AM") != std::string_view::npos && translator_->HasLocalAmPm(current_))) {
        if (effectiveIndex_ >= 0) amPmCache_[static_cast<size_t>(effectiveIndex_)] = 1;
        translator_->TranslateAmPmInPlace(current_);
    }
    if (CacheHolds(monthCache_) ||
        (ContainsNoCase(effectiveFormat_, "MON") && translator_->HasLocalMonth(current_))) {
        if (effectiveIndex_ >= 0) monthCache_[static_cast<size_t>(effectiveIndex_)] = 1;
        translator_->TranslateMonthsInPlace(current_);
    }
}

void TDateFormatParser::RebuildFromPattern() {
    // Cleared first, so every early return below leaves the value unread and unchanged.
    matched_ = false;
    if (effectiveIndex_ < 0) return;
    const auto index = static_cast<size_t>(effectiveIndex_);
    if (!patterns_.Regex(index).Search(current_, match_)) return;
    const std::vector<TDateGroupRole>& roles = groupRoles_[index];

    std::string_view year, month, day, hour, minute, second, fraction;
    bool hasYear = false, twoDigitYear = false, hasMonth = false, hasDay = false;
    bool hasHour = false, hasMinute = false, hasSecond = false, hasFraction = false;
    bool secondsSeen = false;
    // Capture group k is read with roles[k - 1], and groups beyond the roles list are ignored.
    for (int k = 1; k < match_.Count() && static_cast<size_t>(k) <= roles.size(); ++k) {
        const std::string_view v = TrimmedView(match_.Group(k));
        switch (roles[static_cast<size_t>(k - 1)]) {
            case TDateGroupRole::Year4:
                year = v;
                hasYear = true;
                twoDigitYear = false;
                break;
            case TDateGroupRole::Year2:
                // After the seconds, a two-digit group is a fraction, such as "50" in
                // "07:08:09.50"; before them it is a year.
                if (secondsSeen) {
                    fraction = v;
                    hasFraction = true;
                } else {
                    year = v;
                    hasYear = true;
                    twoDigitYear = true;
                }
                break;
            case TDateGroupRole::MonthDigits:
            case TDateGroupRole::MonthDigits2:
                month = v;
                hasMonth = true;
                break;
            case TDateGroupRole::MonthWord:
                month_.clear();
                translator_->AppendMonthNumber(v, month_);
                month = month_;
                hasMonth = true;
                break;
            case TDateGroupRole::Day:
            case TDateGroupRole::Day2:
                day = v;
                hasDay = true;
                break;
            case TDateGroupRole::Hour:
                if (!hasHour) {
                    hour = v;
                    hasHour = true;
                }
                break;
            case TDateGroupRole::Minute:
                if (!hasMinute) {
                    minute = v;
                    hasMinute = true;
                }
                break;
            case TDateGroupRole::Second:
                second = v;
                hasSecond = true;
                secondsSeen = true;
                break;
            case TDateGroupRole::Fraction3:
            case TDateGroupRole::Fraction6:
            case TDateGroupRole::Fraction7:
            case TDateGroupRole::Fraction9:
                fraction = v;
                hasFraction = true;
                break;
            case TDateGroupRole::OneDigit:
                if (secondsSeen) {
                    fraction = v;
                    hasFraction = true;
                }
                break;
            case TDateGroupRole::None:
                break;
        }
    }
    // A month word that names no month, or a day the month does not have,
    // leaves the value unread.
    const int monthNumber = hasMonth ? SmallNumber(month) : 0;
    if (hasMonth && (monthNumber < 1 || monthNumber > 12)) return;
    if (hasDay) {
        // Two-digit years use the same %y window as the output. Without a year, 2000 (a leap year)
        // is assumed, so "29/02" passes while "30/02" and day "00" are left unread.
        const int d = SmallNumber(day);
        const int shortYear = twoDigitYear ? SmallNumber(year) : 0;
        const int y = twoDigitYear ? (shortYear >= 69 ? 1900 : 2000) + shortYear : hasYear ? YearNumber(year) : 2000;
        if (d < 1 || (hasMonth && d > DaysInMonth(y, monthNumber))) return;
    }

    // Twelve-hour times: 1 PM to 11 PM become 13 to 23; 12 AM becomes 00.
    int h = hasHour ? SmallNumber(hour) : 0;
    if (hasHour) {
        // PM is looked for anywhere in the value: "03:15 PM" gives 15 and "12:30 PM" stays 12.
        // "12:30 AM" gives 00 only when the format name also holds "AM".
        const bool pm = ContainsNoCase(current_, "PM");
        if (pm && h >= 1 && h <= 11) {
            h += 12;
        } else if (!pm && h == 12 && effectiveFormat_.find("AM") != std::string_view::npos &&
                   ContainsNoCase(current_, "AM")) {
            h = 0;
        }
    }

    // HOUR_REG accepts 24, so "24:00" ends here unread; so does "24 PM", since only 1 to 11 are
    // shifted.
    if (h > 23) return;

    // SQLite's own text: every field zero-padded to its width, every
    // fraction digit kept.
    const auto appendTwo = [this](int number) {
        build_ += static_cast<char>('0' + number / 10);
        build_ += static_cast<char>('0' + number % 10);
    };
    build_.clear();
    if (hasYear) {
        if (twoDigitYear) {
            // The C library's %y: 69 to 99 are 1969 to 1999, 00 to 68 are 2000 to 2068.
            build_ += SmallNumber(year) >= 69 ? "19" : "20";
        }
        // A four-digit year is copied as captured. A year with no month gives just "2020", and a
        // month or day without a year is not written at all.
        build_ += year;
        if (hasMonth) {
            build_ += '-';
            appendTwo(monthNumber);
        }
        if (hasDay) {
            build_ += '-';
            appendTwo(SmallNumber(day));
        }
    }
    // The time part follows a space only when a date part was written. Minutes need an hour,
    // seconds need minutes, and the fraction is copied digit for digit.
    if (hasHour) {
        if (!build_.empty()) build_ += ' ';
        appendTwo(h);
        if (hasMinute) {
            build_ += ':';
            appendTwo(SmallNumber(minute));
            if (hasSecond) {
                build_ += ':';
                appendTwo(SmallNumber(second));
                if (hasFraction) {
                    build_ += '.';
                    build_ += fraction;
                }
            }
        }
    }
    current_.swap(build_);
    matched_ = true;
}

void TDateFormatParser::ConvertAsDetected() {
    // Detection runs on current_ as it stands now, not on the value that was passed to
    // ConvertDate.
    effectiveIndex_ = detector_->DetectIndex(current_);
    effectiveFormat_ = effectiveIndex_ < 0 ? std::string_view(CannotDetectText())
                                           : std::string_view(patterns_.Name(static_cast<size_t>(effectiveIndex_)));
    matched_ = false;
    // Undetected, non-native and "ISODate" values return unread, with the detected format left in
    // effectiveFormat_.
    if (effectiveIndex_ < 0 || !isNative_[static_cast<size_t>(effectiveIndex_)] || effectiveFormat_ == "ISODate")
        return;
    ConvertKnownFormat();
}

const std::string& TDateFormatParser::DetectOne(std::string_view value) {
    // Caches are emptied on every call, so each sample starts with no remembered local words.
    ResetCaches();
    return detector_->Detect(value);
}

std::string TDateFormatParser::DetectFromSamples(const TSampleRows& rows, size_t column) {
    // The first row decides whether the column exists; shorter later rows are skipped one by one.
    if (rows.empty() || rows.front().size() < column + 1) return DefaultFormat();
    const std::string* result = nullptr;
    for (const auto& row : rows) {
        if (column >= row.size()) continue;
        const std::string& value = row[column];
        if (value.empty() || SameText(value, "N/A")) continue;
        // The last counted sample decides, because earlier results are overwritten. A column whose
        // last sample is undetected therefore gets the default format even if other samples
        // matched.
        result = &DetectOne(value);
    }
    if (result == nullptr || SameText(*result, kCannotDetect)) return DefaultFormat();
    return MapFormatName(*result);
}

std::string TDateFormatParser::DetectFromSamplesRaw(const TSampleRows& rows, size_t column) {
    std::string result(kCannotDetectUpper);
    // Unlike DetectFromSamples, "N/A" is not skipped and nothing is mapped.
    if (rows.empty() || rows.front().size() < column + 1) return result;
    for (const auto& row : rows) {
        if (column < row.size() && !row[column].empty()) result = DetectOne(row[column]);
    }
    return result;
}

std::string TDateFormatParser::DetectFromSamplesStrict(const TSampleRows& rows, size_t column) {
    ResetCaches();
    std::vector<const std::string*> values;
    if (!rows.empty() && rows.front().size() >= column + 1) {
        for (const auto& row : rows) {
            if (column < row.size() && !row[column].empty()) values.push_back(&row[column]);
        }
    }
    // Patterns form the outer loop. With samples "2020-01-06" and "06/01/2020", for example, a
    // pattern must match both before it wins, and with no samples the loop does not run.
    for (size_t i = 0; i < patterns_.Count() && !values.empty(); ++i) {
        bool fitsAll = true;
        for (const std::string* value : values) {
            if (!detector_->Matches(i, *value)) {
                fitsAll = false;
                break;
            }
        }
        if (fitsAll) return patterns_.Name(i);
    }
    return std::string(kCannotDetectUpper);
}

std::string TDateFormatParser::DetectMapped(std::string_view value) {
    std::string mapped = MapFormatName(DetectOne(value));
    if (SameText(mapped, kCannotDetectUpper)) return MapFormatName(kDefaultDateFormat);
    return mapped;
}

}  // namespace tessaport
