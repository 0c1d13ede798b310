/*
 * Gives the field-type predicates the names used by value conversion, and adds a text test for
 * varchar type names.
 */
#include "convert/field_kind_classes.h"

namespace tessaport {

bool IsBinaryLargeObjectKind(TFieldType kind) { return IsBinaryBlob(kind); }

bool IsTextLargeObjectKind(TFieldType kind) { return IsTextBlob(kind); }

bool IsLargeObjectKind(TFieldType kind) { return IsBlob(kind); }

bool IsDateKind(TFieldType kind) { return IsDateTimeKind(kind); }

bool IsNumericKind(TFieldType kind) { return IsNumberKind(kind); }

// A case-sensitive substring test that ignores order: "VARCHAR(10)" is false, while "varchar)(" is
// true.
bool IsVarcharType(std::string_view typeText) {
    return typeText.find("varchar") != std::string_view::npos && typeText.find('(') != std::string_view::npos &&
           typeText.find(')') != std::string_view::npos;
}

}  // namespace tessaport
