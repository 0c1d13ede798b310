#include "db/access/sqlite_exact_functions.h"

#include <sqlite3.h>

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "values/exact_decimal.h"

namespace tessaport {

namespace {

// ---- packing several results into one text: each part is "-" (NULL) or
// its length in bytes, ":" and its bytes.

void AppendPart(std::string& packed, std::optional<std::string_view> part) {
    if (!part) {
        packed += '-';
        return;
    }
    packed += std::to_string(part->size());
    packed += ':';
    packed += *part;
}

void ResultPacked(sqlite3_context* context, const std::string& packed) {
    sqlite3_result_text(context, packed.data(), static_cast<int>(packed.size()), SQLITE_TRANSIENT);
}

// The state of an aggregate that owns memory: a pointer in SQLite's
// aggregate memory, freed by the final call.
template <typename TState>
TState* StateOf(sqlite3_context* context) {
    auto** slot = static_cast<TState**>(sqlite3_aggregate_context(context, sizeof(TState*)));
    if (slot == nullptr) {
        sqlite3_result_error_nomem(context);
        return nullptr;
    }
    if (*slot == nullptr) *slot = std::make_unique<TState>().release();  // freed by FinalState
    return *slot;
}

template <typename TState>
std::unique_ptr<TState> FinalState(sqlite3_context* context) {
    auto** slot = static_cast<TState**>(sqlite3_aggregate_context(context, 0));
    if (slot == nullptr || *slot == nullptr) return nullptr;
    std::unique_ptr<TState> state(*slot);
    *slot = nullptr;
    return state;
}

// The bytes of a text or blob as they are stored (no copy, no terminating
// NUL); a number as its text.
std::string_view BytesOf(sqlite3_value* value) {
    const int type = sqlite3_value_type(value);
    const void* data = type == SQLITE_TEXT || type == SQLITE_BLOB ? sqlite3_value_blob(value)
                                                                  : sqlite3_value_text(value);
    if (data == nullptr) return {};
    return {static_cast<const char*>(data), static_cast<size_t>(sqlite3_value_bytes(value))};
}

// Characters as SQLite's length() counts them (a lead byte and the
// continuation bytes after it are one), over the whole text.
int64_t CharacterCount(std::string_view text) {
    const auto* p = reinterpret_cast<const unsigned char*>(text.data());
    const auto* end = p + text.size();
    // ASCII, the common case, is a character a byte: eight bytes at a time
    // while none has its top bit set.
    constexpr uint64_t kTopBits = 0x8080808080808080ULL;
    while (end - p >= 8) {
        uint64_t word = 0;
        std::memcpy(&word, p, sizeof word);
        if ((word & kTopBits) != 0) break;
        p += 8;
    }
    int64_t count = p - reinterpret_cast<const unsigned char*>(text.data());
    while (p < end) {
        if (*p++ >= 0xC0) {
            while (p < end && (*p & 0xC0) == 0x80) ++p;
        }
        ++count;
    }
    return count;
}

// Texts in the order DB2 gives character strings ("Character and graphic
// string comparisons"): byte by byte, the shorter one as if padded with
// blanks, so that texts differing only in trailing blanks are equal.
int PaddedCompare(std::string_view a, std::string_view b) {
    const size_t common = std::min(a.size(), b.size());
    if (const int order = common == 0 ? 0 : std::memcmp(a.data(), b.data(), common); order != 0) return order;
    const std::string_view tail = a.size() > common ? a.substr(common) : b.substr(common);
    const int longer = a.size() > common ? 1 : -1;
    for (const char c : tail) {
        if (c != ' ') return static_cast<unsigned char>(c) < ' ' ? -longer : longer;
    }
    return 0;
}

// ---- tessaport_number_print

std::optional<TExactDecimal> IntegerDecimal(int64_t value) {
    char buffer[24];
    const auto end = std::to_chars(buffer, buffer + sizeof buffer, value).ptr;
    return TExactDecimal::Parse(std::string_view(buffer, static_cast<size_t>(end - buffer)));
}

std::optional<TExactDecimal> ValueOf(sqlite3_value* value) {
    switch (sqlite3_value_type(value)) {
        case SQLITE_INTEGER: return IntegerDecimal(sqlite3_value_int64(value));
        case SQLITE_FLOAT: return TExactDecimal::FromDouble(sqlite3_value_double(value));
        default: return TExactDecimal::Parse(BytesOf(value));
    }
}

// Integers are added and compared in 64 bits while they can be; any other
// number makes the state exact-decimal.
struct TNumberState {
    int64_t count = 0;
    bool any = false;
    bool integersOnly = true;
    int64_t sum = 0;
    int64_t minimum = 0;
    int64_t maximum = 0;
    TExactDecimal exactSum;
    TExactDecimal exactMinimum;
    TExactDecimal exactMaximum;
    std::string notANumber;

    // Leaves 64-bit mode.
    void ToDecimal() {
        if (!integersOnly) return;
        integersOnly = false;
        exactSum = *IntegerDecimal(sum);
        exactMinimum = *IntegerDecimal(minimum);
        exactMaximum = *IntegerDecimal(maximum);
    }
};

void NumberStep(sqlite3_context* context, int, sqlite3_value** values) {
    const int type = sqlite3_value_type(values[0]);
    if (type == SQLITE_NULL) return;
    TNumberState* state = StateOf<TNumberState>(context);
    if (state == nullptr) return;
    ++state->count;
    if (!state->notANumber.empty()) return;
    if (type == SQLITE_INTEGER && state->integersOnly) {
        const int64_t value = sqlite3_value_int64(values[0]);
        if (!state->any) {
            state->sum = state->minimum = state->maximum = value;
            state->any = true;
            return;
        }
        if (value < state->minimum) state->minimum = value;
        if (value > state->maximum) state->maximum = value;
        int64_t total = 0;
        if (!__builtin_add_overflow(state->sum, value, &total)) {
            state->sum = total;
            return;
        }
        state->ToDecimal();
        state->exactSum.Add(*IntegerDecimal(value));
        return;
    }
    const std::optional<TExactDecimal> value = ValueOf(values[0]);
    if (!value) {
        const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(values[0]));
        state->notANumber = "not a number: " + std::string(text != nullptr ? text : "");
        return;
    }
    if (!state->any) {
        state->integersOnly = false;
        state->exactSum = state->exactMinimum = state->exactMaximum = *value;
        state->any = true;
        return;
    }
    state->ToDecimal();
    state->exactSum.Add(*value);
    if (value->Compare(state->exactMinimum) < 0) state->exactMinimum = *value;
    if (value->Compare(state->exactMaximum) > 0) state->exactMaximum = *value;
}

void NumberFinal(sqlite3_context* context) {
    const std::unique_ptr<TNumberState> state = FinalState<TNumberState>(context);
    std::string packed;
    AppendPart(packed, std::to_string(state ? state->count : 0));
    if (!state || (!state->any && state->notANumber.empty())) {
        for (int i = 0; i < 3; ++i) AppendPart(packed, std::nullopt);
    } else if (!state->notANumber.empty()) {
        for (int i = 0; i < 3; ++i) AppendPart(packed, state->notANumber);
    } else if (state->integersOnly) {
        for (const int64_t value : {state->sum, state->minimum, state->maximum}) AppendPart(packed, std::to_string(value));
    } else {
        for (const TExactDecimal* value : {&state->exactSum, &state->exactMinimum, &state->exactMaximum})
            AppendPart(packed, value->ToString());
    }
    ResultPacked(context, packed);
}

// ---- tessaport_text_length

struct TLengthState {  // plain data in SQLite's zeroed aggregate memory
    int64_t total;
    int any;
};

void LengthStep(sqlite3_context* context, int, sqlite3_value** values) {
    const int type = sqlite3_value_type(values[0]);
    if (type == SQLITE_NULL) return;
    auto* state = static_cast<TLengthState*>(sqlite3_aggregate_context(context, sizeof(TLengthState)));
    if (state == nullptr) return sqlite3_result_error_nomem(context);
    state->any = 1;
    state->total += type == SQLITE_BLOB ? sqlite3_value_bytes(values[0]) : CharacterCount(BytesOf(values[0]));
}

void LengthFinal(sqlite3_context* context) {
    const auto* state = static_cast<TLengthState*>(sqlite3_aggregate_context(context, 0));
    if (state == nullptr || state->any == 0) return sqlite3_result_null(context);
    sqlite3_result_int64(context, state->total);
}

// ---- tessaport_trimmed_text_print

struct TTrimmedTextState {
    int64_t count = 0;
    int64_t length = 0;
    std::string minimum;
    std::string maximum;
};

void TrimmedTextStep(sqlite3_context* context, int, sqlite3_value** values) {
    if (sqlite3_value_type(values[0]) == SQLITE_NULL) return;
    TTrimmedTextState* state = StateOf<TTrimmedTextState>(context);
    if (state == nullptr) return;
    std::string_view text = BytesOf(values[0]);
    while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
    state->length += CharacterCount(text);
    if (state->count == 0 || PaddedCompare(text, state->minimum) < 0) state->minimum.assign(text);
    if (state->count == 0 || PaddedCompare(text, state->maximum) > 0) state->maximum.assign(text);
    ++state->count;
}

void TrimmedTextFinal(sqlite3_context* context) {
    const std::unique_ptr<TTrimmedTextState> state = FinalState<TTrimmedTextState>(context);
    std::string packed;
    AppendPart(packed, std::to_string(state ? state->count : 0));
    if (!state) {
        for (int i = 0; i < 3; ++i) AppendPart(packed, std::nullopt);
    } else {
        AppendPart(packed, std::to_string(state->length));
        AppendPart(packed, state->minimum);
        AppendPart(packed, state->maximum);
    }
    ResultPacked(context, packed);
}

// ---- tessaport_text_print and tessaport_extremes_print

// The smallest or largest value so far, ordered as SQLite's min() and max()
// order a column's values of different storage classes: numbers (by value)
// before texts before blobs; blobs byte by byte, texts as DB2 orders them
// (PaddedCompare), which is the order the source's extremes come in. Of
// equal values the first is kept. It keeps the text the value reads as,
// which is what min() and max() would give.
struct TExtreme {
    int rank = -1;  // -1: none yet; 0 number, 1 text, 2 blob
    bool integer = false;
    int64_t whole = 0;
    double real = 0;
    std::string text;

    // < 0, 0 or > 0 as the value orders against this one.
    int Compare(sqlite3_value* value, int type, std::string_view bytes) const {
        const int valueRank = type == SQLITE_INTEGER || type == SQLITE_FLOAT ? 0 : (type == SQLITE_TEXT ? 1 : 2);
        if (valueRank != rank) return valueRank < rank ? -1 : 1;
        if (rank == 1) return PaddedCompare(bytes, text);
        if (rank == 2) return bytes.compare(text);
        // An integer and a double compare exactly as long doubles.
        const long double x = type == SQLITE_INTEGER ? static_cast<long double>(sqlite3_value_int64(value))
                                                     : static_cast<long double>(sqlite3_value_double(value));
        const long double y = integer ? static_cast<long double>(whole) : static_cast<long double>(real);
        return x < y ? -1 : (x > y ? 1 : 0);
    }

    void Keep(sqlite3_value* value, int type, std::string_view bytes) {
        rank = type == SQLITE_INTEGER || type == SQLITE_FLOAT ? 0 : (type == SQLITE_TEXT ? 1 : 2);
        integer = type == SQLITE_INTEGER;
        if (type == SQLITE_INTEGER) whole = sqlite3_value_int64(value);
        if (type == SQLITE_FLOAT) real = sqlite3_value_double(value);
        text.assign(bytes);
    }
};

struct TTextPrintState {
    int64_t count = 0;
    int64_t length = 0;
    TExtreme minimum;
    TExtreme maximum;
};

// The function's user data says whether the total length is asked for.
void TextPrintStep(sqlite3_context* context, int, sqlite3_value** values) {
    const int type = sqlite3_value_type(values[0]);
    if (type == SQLITE_NULL) return;
    TTextPrintState* state = StateOf<TTextPrintState>(context);
    if (state == nullptr) return;
    const std::string_view bytes = BytesOf(values[0]);
    if (sqlite3_user_data(context) != nullptr)
        state->length += type == SQLITE_BLOB ? static_cast<int64_t>(bytes.size()) : CharacterCount(bytes);
    if (state->count++ == 0) {
        state->minimum.Keep(values[0], type, bytes);
        state->maximum.Keep(values[0], type, bytes);
        return;
    }
    if (state->minimum.Compare(values[0], type, bytes) < 0) state->minimum.Keep(values[0], type, bytes);
    if (state->maximum.Compare(values[0], type, bytes) > 0) state->maximum.Keep(values[0], type, bytes);
}

void TextPrintFinal(sqlite3_context* context) {
    const std::unique_ptr<TTextPrintState> state = FinalState<TTextPrintState>(context);
    const bool withLength = sqlite3_user_data(context) != nullptr;
    std::string packed;
    AppendPart(packed, std::to_string(state ? state->count : 0));
    if (!state) {
        for (int i = withLength ? 0 : 1; i < 3; ++i) AppendPart(packed, std::nullopt);
    } else {
        if (withLength) AppendPart(packed, std::to_string(state->length));
        AppendPart(packed, state->minimum.text);
        AppendPart(packed, state->maximum.text);
    }
    ResultPacked(context, packed);
}

}  // namespace

void RegisterExactDecimalFunctions(sqlite3* db) {
    const int flags = SQLITE_UTF8 | SQLITE_DETERMINISTIC;
    sqlite3_create_function(db, "tessaport_number_print", 1, flags, nullptr, nullptr, NumberStep, NumberFinal);
    sqlite3_create_function(db, "tessaport_text_length", 1, flags, nullptr, nullptr, LengthStep, LengthFinal);
    sqlite3_create_function(db, "tessaport_trimmed_text_print", 1, flags, nullptr, nullptr, TrimmedTextStep,
                            TrimmedTextFinal);
    static int withLength = 1;
    sqlite3_create_function(db, "tessaport_text_print", 1, flags, &withLength, nullptr, TextPrintStep, TextPrintFinal);
    sqlite3_create_function(db, "tessaport_extremes_print", 1, flags, nullptr, nullptr, TextPrintStep,
                            TextPrintFinal);
}

std::vector<std::optional<std::string>> PackedParts(std::string_view packed) {
    std::vector<std::optional<std::string>> parts;
    while (!packed.empty()) {
        if (packed.front() == '-') {
            parts.emplace_back();
            packed.remove_prefix(1);
            continue;
        }
        size_t length = 0;
        const auto [end, error] = std::from_chars(packed.data(), packed.data() + packed.size(), length);
        const size_t at = static_cast<size_t>(end - packed.data());
        if (error != std::errc() || at >= packed.size() || packed[at] != ':' || packed.size() - at - 1 < length)
            return {};
        parts.emplace_back(std::string(packed.substr(at + 1, length)));
        packed.remove_prefix(at + 1 + length);
    }
    return parts;
}

}  // namespace tessaport
