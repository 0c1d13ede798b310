#pragma once

struct sqlite3;

namespace tessaport {

// Aggregates that read every stored value as the decimal number it stands
// for (an integer, the shortest text of a floating-point value, or a text or
// blob holding a number) and work on it exactly, so a verification can
// compare a column's sum with a DB2 DECIMAL sum digit by digit:
//   tessaport_exact_sum(x), tessaport_exact_min(x), tessaport_exact_max(x)
// give the result as plain decimal text, NULL when every value is NULL, and
// "not a number: " + the value when a value is not a number.
void RegisterExactDecimalFunctions(sqlite3* db);

}  // namespace tessaport
