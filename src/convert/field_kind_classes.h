#pragma once

#include <string_view>

#include "db/field_type.h"

namespace tessaport {

// The field-kind classes of value conversion.
bool IsBinaryLargeObjectKind(TFieldType kind);  // ftVarBytes, ftBlob, ftGraphic, ftOraBlob
bool IsTextLargeObjectKind(TFieldType kind);    // ftMemo, ftFmtMemo, ftOraClob, ftWideMemo
bool IsLargeObjectKind(TFieldType kind);        // either of the two
bool IsDateKind(TFieldType kind);               // ftDate, ftTime, ftDateTime, ftTimeStamp, ftTimeStampOffset
bool IsNumericKind(TFieldType kind);            // ftSmallint, ftInteger, ftWord, ftFloat, ftCurrency, ftBCD,
                                                // ftAutoInc, ftLargeint, ftShortint

// True when the type text contains "varchar", "(" and ")".
bool IsVarcharType(std::string_view typeText);

}  // namespace tessaport
