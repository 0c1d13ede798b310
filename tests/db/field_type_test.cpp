/*
 * Checks the field-type enumeration against its name table and its predicates. Every ordinal below
 * kFieldTypeCount must map to a distinct name that maps back to the same kind. A few kinds are
 * pinned to fixed ordinals and names. The blob, date-time and number predicates must agree with
 * hand-written sets for every kind.
 */
#include "db/field_type.h"

#include <gtest/gtest.h>

#include <set>

namespace tessaport {
namespace {

using enum TFieldType;

TEST(FieldType, NamesAndOrdinalsRoundTrip) {
    const std::pair<TFieldType, const char*> fixed[] = {
        {ftUnknown, "ftUnknown"}, {ftString, "ftString"},       {ftBoolean, "ftBoolean"},
        {ftBlob, "ftBlob"},       {ftFixedChar, "ftFixedChar"}, {ftLargeint, "ftLargeint"},
        {ftTimeStamp, "ftTimeStamp"}, {ftFMTBcd, "ftFMTBcd"},   {ftWideMemo, "ftWideMemo"},
        {ftTimeStampOffset, "ftTimeStampOffset"}, {ftSingle, "ftSingle"}};
    for (const auto& [kind, name] : fixed) EXPECT_EQ(FieldTypeName(kind), name);
    // Pinned ordinals catch an inserted or reordered enumerator, because either would shift every
    // kind after it.
    EXPECT_EQ(static_cast<int>(ftFixedChar), 23);
    EXPECT_EQ(static_cast<int>(ftTimeStamp), 36);
    EXPECT_EQ(static_cast<int>(ftSingle), 51);
    std::set<std::string_view> names;
    for (int i = 0; i < kFieldTypeCount; ++i) {
        const auto kind = static_cast<TFieldType>(i);
        names.insert(FieldTypeName(kind));
        EXPECT_EQ(FieldTypeFromName(FieldTypeName(kind)), kind);
    }
    // The set drops duplicates, so a size equal to kFieldTypeCount proves that no two kinds share
    // a name.
    EXPECT_EQ(names.size(), static_cast<size_t>(kFieldTypeCount));
    // Lookup by name ignores case, so "FTMEMO" still finds ftMemo; an unknown name yields an empty
    // optional.
    EXPECT_EQ(FieldTypeFromName("FTMEMO"), ftMemo);
    EXPECT_FALSE(FieldTypeFromName("ftNothing").has_value());
}

TEST(FieldType, ClassesMatchTheTable) {
    const std::set<TFieldType> binary = {ftVarBytes, ftBlob, ftGraphic, ftOraBlob};
    const std::set<TFieldType> text = {ftMemo, ftFmtMemo, ftOraClob, ftWideMemo};
    const std::set<TFieldType> dates = {ftDate, ftTime, ftDateTime, ftTimeStamp, ftTimeStampOffset};
    const std::set<TFieldType> numbers = {ftSmallint, ftInteger, ftWord, ftFloat,   ftCurrency,
                                          ftBCD,      ftAutoInc, ftLargeint, ftShortint};
    for (int i = 0; i < kFieldTypeCount; ++i) {
        const auto kind = static_cast<TFieldType>(i);
        SCOPED_TRACE(std::string(FieldTypeName(kind)));
        EXPECT_EQ(IsBinaryBlob(kind), binary.count(kind) == 1);
        EXPECT_EQ(IsTextBlob(kind), text.count(kind) == 1);
        // IsBlob must hold for exactly the union of the binary and text sets; a kind listed in
        // both would count 2 and fail.
        EXPECT_EQ(IsBlob(kind), binary.count(kind) + text.count(kind) == 1);
        EXPECT_EQ(IsDateTimeKind(kind), dates.count(kind) == 1);
        EXPECT_EQ(IsNumberKind(kind), numbers.count(kind) == 1);
    }
}

}  // namespace
}  // namespace tessaport
