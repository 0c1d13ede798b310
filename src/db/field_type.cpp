/*
 * Maps field kinds to their names and back, and sorts them into the blob, date-time and number
 * groups. Both name lookups use one table whose positions are the enum ordinals, so they rely on
 * the table following the enum's order.
 */
#include "db/field_type.h"

#include <array>

#include "platform/strings.h"

namespace tessaport {

namespace {

// Holds exactly kFieldTypeCount entries, and position i names ordinal i; a new kind needs its
// entry at its own ordinal, or every later name shifts.
constexpr std::array<std::string_view, kFieldTypeCount> kNames = {
    "ftUnknown",     "ftString",       "ftSmallint",     "ftInteger",    "ftWord",
    "ftBoolean",     "ftFloat",        "ftCurrency",     "ftBCD",        "ftDate",
    "ftTime",        "ftDateTime",     "ftBytes",        "ftVarBytes",   "ftAutoInc",
    "ftBlob",        "ftMemo",         "ftGraphic",      "ftFmtMemo",    "ftParadoxOle",
    "ftDBaseOle",    "ftTypedBinary",  "ftCursor",       "ftFixedChar",  "ftWideString",
    "ftLargeint",    "ftADT",          "ftArray",        "ftReference",  "ftDataSet",
    "ftOraBlob",     "ftOraClob",      "ftVariant",      "ftInterface",  "ftIDispatch",
    "ftGuid",        "ftTimeStamp",    "ftFMTBcd",       "ftFixedWideChar", "ftWideMemo",
    "ftOraTimeStamp", "ftOraInterval", "ftLongWord",     "ftShortint",   "ftByte",
    "ftExtended",    "ftConnection",   "ftParams",       "ftStream",     "ftTimeStampOffset",
    "ftObject",      "ftSingle",
};

}  // namespace

std::string_view FieldTypeName(TFieldType kind) {
    const int ordinal = static_cast<int>(kind);
    // Guards integers cast into the enum: static_cast<TFieldType>(60) gives "ftUnknown" instead of
    // reading past the table.
    if (ordinal < 0 || ordinal >= kFieldTypeCount) return kNames[0];
    return kNames[static_cast<size_t>(ordinal)];
}

std::optional<TFieldType> FieldTypeFromName(std::string_view name) {
    // Blanks around the name and letter case are ignored, so " FTSTRING " gives ftString; a name
    // that matches nothing gives nullopt, not ftUnknown.
    const std::string trimmed = Trim(name);
    for (size_t i = 0; i < kNames.size(); ++i) {
        // The table index is used as the ordinal, which is why the table order must match the
        // enum.
        if (SameText(kNames[i], trimmed)) return static_cast<TFieldType>(i);
    }
    return std::nullopt;
}

bool IsBinaryBlob(TFieldType kind) {
    using enum TFieldType;
    return kind == ftVarBytes || kind == ftBlob || kind == ftGraphic || kind == ftOraBlob;
}

bool IsTextBlob(TFieldType kind) {
    using enum TFieldType;
    return kind == ftMemo || kind == ftFmtMemo || kind == ftOraClob || kind == ftWideMemo;
}

bool IsBlob(TFieldType kind) { return IsBinaryBlob(kind) || IsTextBlob(kind); }

bool IsDateTimeKind(TFieldType kind) {
    using enum TFieldType;
    return kind == ftDate || kind == ftTime || kind == ftDateTime || kind == ftTimeStamp ||
           kind == ftTimeStampOffset;
}

bool IsNumberKind(TFieldType kind) {
    using enum TFieldType;
    // Only these nine kinds count; ftBoolean, ftFMTBcd, ftLongWord, ftByte, ftExtended and
    // ftSingle fall to default and give false.
    switch (kind) {
        case ftSmallint:
        case ftInteger:
        case ftWord:
        case ftFloat:
        case ftCurrency:
        case ftBCD:
        case ftAutoInc:
        case ftLargeint:
        case ftShortint:
            return true;
        default:
            return false;
    }
}

}  // namespace tessaport
