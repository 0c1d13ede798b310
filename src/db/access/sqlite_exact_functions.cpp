#include "db/access/sqlite_exact_functions.h"

#include <sqlite3.h>

#include <charconv>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "values/exact_decimal.h"

namespace tessaport {

namespace {

enum class TAggregate { Sum, Min, Max };

std::optional<TExactDecimal> IntegerDecimal(int64_t value) {
    char buffer[24];
    const auto end = std::to_chars(buffer, buffer + sizeof buffer, value).ptr;
    return TExactDecimal::Parse(std::string_view(buffer, static_cast<size_t>(end - buffer)));
}

// Integers are added and compared in 64 bits while they can be; any other
// number makes the state exact-decimal.
struct TState {
    bool any = false;
    bool integersOnly = true;
    int64_t integer = 0;
    TExactDecimal value;
    std::string notANumber;
};

std::optional<TExactDecimal> ValueOf(sqlite3_value* value) {
    switch (sqlite3_value_type(value)) {
        case SQLITE_INTEGER: return IntegerDecimal(sqlite3_value_int64(value));
        case SQLITE_FLOAT: return TExactDecimal::FromDouble(sqlite3_value_double(value));
        default: {
            const auto* text = static_cast<const char*>(sqlite3_value_blob(value));
            return TExactDecimal::Parse(
                std::string_view(text != nullptr ? text : "", static_cast<size_t>(sqlite3_value_bytes(value))));
        }
    }
}

// Leaves 64-bit mode: the state's integer becomes its decimal.
void ToDecimal(TState& state) {
    if (!state.integersOnly) return;
    state.integersOnly = false;
    state.value = *IntegerDecimal(state.integer);
}

template <TAggregate kind>
void Step(sqlite3_context* context, int, sqlite3_value** values) {
    const int type = sqlite3_value_type(values[0]);
    if (type == SQLITE_NULL) return;
    auto** slot = static_cast<TState**>(sqlite3_aggregate_context(context, sizeof(TState*)));
    if (slot == nullptr) return sqlite3_result_error_nomem(context);
    if (*slot == nullptr) *slot = std::make_unique<TState>().release();  // freed by Final
    TState& state = **slot;
    if (!state.notANumber.empty()) return;
    if (type == SQLITE_INTEGER && state.integersOnly) {
        const int64_t value = sqlite3_value_int64(values[0]);
        if (!state.any) {
            state.integer = value;
        } else if constexpr (kind == TAggregate::Sum) {
            int64_t total = 0;
            if (!__builtin_add_overflow(state.integer, value, &total)) {
                state.integer = total;
            } else {
                ToDecimal(state);
                state.value.Add(*IntegerDecimal(value));
            }
        } else if ((kind == TAggregate::Min) == (value < state.integer)) {
            state.integer = value;
        }
        state.any = true;
        return;
    }
    const std::optional<TExactDecimal> value = ValueOf(values[0]);
    if (!value) {
        const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(values[0]));
        state.notANumber = "not a number: " + std::string(text != nullptr ? text : "");
        return;
    }
    if (!state.any) {
        state.integersOnly = false;
        state.value = *value;
        state.any = true;
        return;
    }
    ToDecimal(state);
    if constexpr (kind == TAggregate::Sum) {
        state.value.Add(*value);
    } else if ((kind == TAggregate::Min) == (value->Compare(state.value) < 0)) {
        state.value = *value;
    }
}

void Final(sqlite3_context* context) {
    auto** slot = static_cast<TState**>(sqlite3_aggregate_context(context, 0));
    if (slot == nullptr || *slot == nullptr) return sqlite3_result_null(context);
    const std::unique_ptr<TState> state(*slot);
    *slot = nullptr;
    if (!state->any && state->notANumber.empty()) return sqlite3_result_null(context);
    const std::string text = !state->notANumber.empty() ? state->notANumber
                             : state->integersOnly      ? std::to_string(state->integer)
                                                        : state->value.ToString();
    sqlite3_result_text(context, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
}

}  // namespace

void RegisterExactDecimalFunctions(sqlite3* db) {
    const int flags = SQLITE_UTF8 | SQLITE_DETERMINISTIC;
    sqlite3_create_function(db, "tessaport_exact_sum", 1, flags, nullptr, nullptr, Step<TAggregate::Sum>, Final);
    sqlite3_create_function(db, "tessaport_exact_min", 1, flags, nullptr, nullptr, Step<TAggregate::Min>, Final);
    sqlite3_create_function(db, "tessaport_exact_max", 1, flags, nullptr, nullptr, Step<TAggregate::Max>, Final);
}

}  // namespace tessaport
