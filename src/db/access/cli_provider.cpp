/*
 * Connects to DB2 through the CLI library, loaded at run time with dlopen and kept as one table of
 * function pointers per library path, and fits it to the program's TDBConnection and TDBStatement
 * interfaces. Connect builds the connection text from the settings and the ConnectKeywords option,
 * chooses the library from CLILibrary or a list of candidate paths, then allocates the environment
 * and connection handles. Each statement allocates its handle on first need, prepares its SQL,
 * binds parameters from Params at every Execute, and opens any result. Result columns are
 * classified into fetch types and either bound to arrays that hold a block of rows, or, from the
 * first long column on, read one row at a time with SQLGetData. Metadata queries run a catalog
 * function on a short-lived statement and copy chosen columns into memory rows. Statement handles
 * register with their connection so that Cancel can reach the running one from another thread.
 */
#include "db/access/cli_provider.h"

#include <filesystem>

#include <dlfcn.h>
#include <sql.h>
#include <sqlext.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>

#include "db/access/memory_rows.h"
#include "platform/error.h"
#include "platform/strings.h"
#include "values/double_text.h"

namespace tessaport {

// ------------------------------------------------------------ connection text

std::string CliLibraryInFolder(std::string_view cliDriverFolder) {
    // The path is the trimmed folder with the fixed lib/libdb2.so below it; nothing here checks
    // that the file exists.
    return Trim(cliDriverFolder) + "/lib/libdb2.so";
}

// Returns candidate library paths in the order LoadCliApi tries them: the given folder when not
// blank, IBM_DB_HOME when set and non-empty, the bare name for the dynamic loader's own search,
// then the folder of the running program. With folder "/opt/clidriver" and IBM_DB_HOME unset, the
// list starts "/opt/clidriver/lib/libdb2.so", "libdb2.so".
std::vector<std::string> ResolveCliLibrary(std::string_view cliDriverFolder) {
    std::vector<std::string> candidates;
    const std::string folder = Trim(cliDriverFolder);
    if (!folder.empty()) candidates.push_back(CliLibraryInFolder(folder));
    if (const char* home = std::getenv("IBM_DB_HOME"); home != nullptr && *home != '\0') {
        candidates.push_back(std::string(home) + "/lib/libdb2.so");
    }
    candidates.emplace_back("libdb2.so");
    // The embedded stand-in that ships beside the program is the last resort.
    std::error_code error;
    // /proc/self/exe is read through the error_code overload, so a failure (no /proc, for
    // instance) drops this last candidate instead of throwing.
    const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
    if (!error) candidates.push_back((program.parent_path() / "db2cli" / "lib" / "libdb2.so").string());
    return candidates;
}

// Braces a value only when it could be read as more than one value: a ';', '{' or '}' anywhere, or
// a leading or trailing space. Closing braces inside are doubled, so "a}b;" becomes "{a}}b;}",
// while "abc" passes unchanged and an empty value stays empty.
std::string ConnectionTextValue(std::string_view value) {
    const bool risky = value.find_first_of(";{}") != std::string_view::npos ||
                       (!value.empty() && (value.front() == ' ' || value.back() == ' '));
    if (!risky) return std::string(value);
    return "{" + ReplaceAll(value, "}", "}}") + "}";
}

// Parses user keywords such as "key=value;key={va;lue}" and rebuilds each as ";key=value" through
// ConnectionTextValue, so the result can be appended directly after the fixed connection text.
// Empty items between semicolons are skipped. Text with no '=' throws, as does a key with
// characters other than letters, digits, '_', '-' or '.', so a keyword cannot carry a second
// keyword inside it.
std::string ConnectionKeywordsText(std::string_view keywords) {
    std::string text;
    size_t pos = 0;
    while (pos < keywords.size()) {
        const size_t start = pos;
        const size_t equals = keywords.find('=', pos);
        const size_t semicolon = keywords.find(';', pos);
        // No '=' before the next ';' means the item has no key=value form, and only blanks are
        // accepted there.
        if (equals == std::string_view::npos || (semicolon != std::string_view::npos && semicolon < equals)) {
            const std::string_view item =
                keywords.substr(start, semicolon == std::string_view::npos ? std::string_view::npos : semicolon - start);
            if (!Trim(item).empty()) throw TError("Invalid connection keyword: " + std::string(item));
            pos = semicolon == std::string_view::npos ? keywords.size() : semicolon + 1;
            continue;
        }
        const std::string key = Trim(keywords.substr(start, equals - start));
        const bool validKey = !key.empty() && std::all_of(key.begin(), key.end(), [](char c) {
            return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-' || c == '.';
        });
        // The value starts after the '=' and any spaces; a '{' at that point opens a braced value.
        pos = equals + 1;
        while (pos < keywords.size() && keywords[pos] == ' ') ++pos;
        std::string value;
        // In a braced value '}}' stands for one '}', a single '}' closes the value, and only
        // blanks may follow it before the next ';'. For "pwd={a}}b};x=1" the value is "a}b" and
        // parsing resumes at "x=1"; an unclosed brace throws.
        if (pos < keywords.size() && keywords[pos] == '{') {
            bool closed = false;
            for (++pos; pos < keywords.size(); ++pos) {
                if (keywords[pos] != '}') {
                    value += keywords[pos];
                } else if (pos + 1 < keywords.size() && keywords[pos + 1] == '}') {
                    value += '}';
                    ++pos;
                } else {
                    closed = true;
                    ++pos;
                    break;
                }
            }
            const size_t end = keywords.find(';', pos);
            const std::string_view rest = keywords.substr(pos, end == std::string_view::npos ? end : end - pos);
            if (!closed || !Trim(rest).empty())
                throw TError("Invalid connection keyword: " + std::string(keywords.substr(start)));
            pos = end == std::string_view::npos ? keywords.size() : end + 1;
        } else {
            // A plain value runs up to the next ';' and is trimmed at both ends.
            const size_t end = keywords.find(';', pos);
            value = Trim(keywords.substr(pos, end == std::string_view::npos ? end : end - pos));
            pos = end == std::string_view::npos ? keywords.size() : end + 1;
        }
        // The key is checked only after its value has been consumed, and the error names the key
        // text as it was written.
        if (!validKey) throw TError("Invalid connection keyword: " + std::string(keywords.substr(start, equals - start)));
        text += ";" + key + "=" + ConnectionTextValue(value);
    }
    return text;
}

// Builds the fixed part of the connection text. With a server it names the database, hostname,
// port and TCP/IP, where port 0 means kDb2DefaultPort; without a server it names a catalogued
// alias. Every value goes through ConnectionTextValue, so separators inside names cannot split the
// text.
std::string Db2ConnectionText(std::string_view database, std::string_view server, int port, std::string_view user,
                              std::string_view password) {
    if (Trim(database).empty()) throw TError("Database is not specified");
    // "Password rules for drivers and CLPPlus": DB2's drivers do not support
    // ";" in a password, braced or not.
    if (password.find(';') != std::string_view::npos) {
        throw TError("The password contains \";\", which DB2's drivers do not accept; change the password on the DB2 "
                     "server.");
    }
    // "DATABASE CLI/ODBC keyword": DATABASE is considered only with
    // PROTOCOL=TCPIP; without a server the database is a catalogued alias,
    // named as a CLI client names one, by DSN. DATABASE follows for drivers
    // that keep no catalogue of their own; DB2 ignores it there.
    std::string text = "driver={IBM DB2 ODBC DRIVER}";
    if (server.empty()) {
        text += ";dsn=" + ConnectionTextValue(database) + ";database=" + ConnectionTextValue(database);
    } else {
        text += ";database=" + ConnectionTextValue(database) + ";hostname=" + ConnectionTextValue(server) +
                ";port=" + std::to_string(port == 0 ? kDb2DefaultPort : port) + ";protocol=TCPIP";
    }
    // User and password are always appended, even when empty: an empty user gives "uid=" with
    // nothing after it.
    text += ";uid=" + ConnectionTextValue(user) + ";pwd=" + ConnectionTextValue(password);
    return text;
}

namespace {

using enum TFieldType;

// SQL types of the DB2 CLI beyond the ODBC headers.
constexpr SQLSMALLINT kSqlBoolean = 16;
constexpr SQLSMALLINT kSqlGraphic = -95;
constexpr SQLSMALLINT kSqlVarGraphic = -96;
constexpr SQLSMALLINT kSqlLongVarGraphic = -97;
constexpr SQLSMALLINT kSqlBlob = -98;
constexpr SQLSMALLINT kSqlClob = -99;
constexpr SQLSMALLINT kSqlDbClob = -350;
constexpr SQLSMALLINT kSqlDecFloat = -360;
constexpr SQLSMALLINT kSqlXml = -370;

// Columns wider than this are read in pieces, like large objects.
constexpr SQLULEN kMaxBoundWidth = 32768;

// A block of bound rows (values, indicators and row states) holds at most
// this many bytes, whatever the rows per fetch asked for: wide rows come in
// fewer rows per fetch rather than in a larger block.
constexpr size_t kMaxBlockBytes = size_t{1} << 20;

// The rows of one block fetch: the rows per fetch asked for, as far as rows
// of rowBytes each fit in kMaxBlockBytes, and at least one.
size_t BlockRows(int fetchRows, size_t rowBytes) {
    // Example: rows of 200 bytes give 1048576 / 200 = 5242 fitting rows, so a request for 10000
    // rows per fetch gets 5242 and a request for 100 gets 100. A zero or negative fetchRows counts
    // as 1, and a row wider than the whole block still gets one row.
    const size_t fitting = std::max<size_t>(1, kMaxBlockBytes / std::max<size_t>(rowBytes, 1));
    return std::min(static_cast<size_t>(std::max(fetchRows, 1)), fitting);
}

// ------------------------------------------------------------ the library

template <typename F>
F Symbol(void* library, const char* name) {
    // dlsym returns an object pointer. Copying its bytes into the function-pointer type avoids a
    // cast between object and function pointers, and the static_assert makes sure the sizes match.
    // A name that is not found yields a null function.
    void* address = dlsym(library, name);
    F function = nullptr;
    static_assert(sizeof function == sizeof address);
    std::memcpy(&function, &address, sizeof function);
    return function;
}

// Function pointers of one loaded CLI library, typed from the ODBC headers' own declarations so
// that calls through them are checked like direct calls. One instance per library path lives in
// LoadedApis for the life of the process, and each connection keeps a pointer to it.
struct TCliApi {
    decltype(&::SQLAllocHandle) AllocHandle = nullptr;
    decltype(&::SQLFreeHandle) FreeHandle = nullptr;
    decltype(&::SQLSetEnvAttr) SetEnvAttr = nullptr;
    decltype(&::SQLSetConnectAttr) SetConnectAttr = nullptr;
    decltype(&::SQLDriverConnect) DriverConnect = nullptr;
    decltype(&::SQLDisconnect) Disconnect = nullptr;
    decltype(&::SQLGetInfo) GetInfo = nullptr;
    decltype(&::SQLEndTran) EndTran = nullptr;
    decltype(&::SQLSetStmtAttr) SetStmtAttr = nullptr;
    decltype(&::SQLPrepare) Prepare = nullptr;
    decltype(&::SQLExecute) Execute = nullptr;
    decltype(&::SQLNumResultCols) NumResultCols = nullptr;
    decltype(&::SQLDescribeCol) DescribeCol = nullptr;
    decltype(&::SQLBindCol) BindCol = nullptr;
    decltype(&::SQLFetch) Fetch = nullptr;
    decltype(&::SQLGetData) GetData = nullptr;
    decltype(&::SQLRowCount) RowCount = nullptr;
    decltype(&::SQLFreeStmt) FreeStmt = nullptr;
    decltype(&::SQLCancel) Cancel = nullptr;
    decltype(&::SQLBindParameter) BindParameter = nullptr;
    decltype(&::SQLGetDiagRec) GetDiagRec = nullptr;
    decltype(&::SQLTables) Tables = nullptr;
    decltype(&::SQLColumns) Columns = nullptr;
    decltype(&::SQLStatistics) Statistics = nullptr;

    // Empty when every function was found, else the first missing name.
    std::string Load(void* library) {
        std::string missing;
        // Every name is looked up even after one is missing, but only the first missing name is
        // reported.
        auto get = [&](auto& function, const char* name) {
            function = Symbol<std::remove_reference_t<decltype(function)>>(library, name);
            if (function == nullptr && missing.empty()) missing = name;
        };
        get(AllocHandle, "SQLAllocHandle");
        get(FreeHandle, "SQLFreeHandle");
        get(SetEnvAttr, "SQLSetEnvAttr");
        get(SetConnectAttr, "SQLSetConnectAttr");
        get(DriverConnect, "SQLDriverConnect");
        get(Disconnect, "SQLDisconnect");
        get(GetInfo, "SQLGetInfo");
        get(EndTran, "SQLEndTran");
        get(SetStmtAttr, "SQLSetStmtAttr");
        get(Prepare, "SQLPrepare");
        get(Execute, "SQLExecute");
        get(NumResultCols, "SQLNumResultCols");
        get(DescribeCol, "SQLDescribeCol");
        get(BindCol, "SQLBindCol");
        get(Fetch, "SQLFetch");
        get(GetData, "SQLGetData");
        get(RowCount, "SQLRowCount");
        get(FreeStmt, "SQLFreeStmt");
        get(Cancel, "SQLCancel");
        get(BindParameter, "SQLBindParameter");
        get(GetDiagRec, "SQLGetDiagRec");
        get(Tables, "SQLTables");
        get(Columns, "SQLColumns");
        get(Statistics, "SQLStatistics");
        return missing;
    }
};

// Function-local statics, so the mutex and the map exist on first use whatever the order of static
// initialisation. LoadedMutex guards the map and, through LoadCliApi, the code page setting.
std::mutex& LoadedMutex() {
    static std::mutex mutex;
    return mutex;
}

std::map<std::string, std::unique_ptr<TCliApi>>& LoadedApis() {
    static std::map<std::string, std::unique_ptr<TCliApi>> loaded;
    return loaded;
}

// Text travels as UTF-8 whatever the locale. A CLI application that is not a
// Unicode one gets text in its application code page, which DB2 derives from
// the locale when a connection is made ("Derivation of code page values",
// "How Db2 derives locales"); under cron or `env -i` that is the C locale and
// code page 819, where "東京" arrives as substitution characters. DB2CODEPAGE
// set in the environment overrides the locale, so 1208 (UTF-8) is set once,
// before the first library is loaded and so before any connection. This keeps
// the narrow entry points and UTF-8 buffers: no UTF-16 round trip per cell,
// and SQL text, parameters, catalogue arguments, names and messages are all
// covered by the one setting. A value the user set is replaced: any other
// code page would lose characters.
void UseUtf8ApplicationCodePage() {
    // The flag is read and set while LoadCliApi, its caller here, holds LoadedMutex, so two
    // connections opening at the same time set the variable once.
    static bool done = false;
    if (done) return;
    setenv("DB2CODEPAGE", "1208", 1);
    done = true;
}

// Libraries stay loaded for the life of the process (drivers rarely survive
// being unloaded); each path is loaded once.
const TCliApi& LoadCliApi(const std::vector<std::string>& candidates) {
    // A path already in the cache is returned at once, before any later candidate is tried.
    // Failures are not cached, so a path that failed is tried again on the next call. The error
    // lists each candidate tried as "path (reason)", separated by "; ".
    std::lock_guard lock(LoadedMutex());
    UseUtf8ApplicationCodePage();
    auto& loaded = LoadedApis();
    std::string tried;
    for (const auto& path : candidates) {
        if (auto found = loaded.find(path); found != loaded.end()) return *found->second;
        // RTLD_NOW resolves every symbol at load time, so a broken library fails here and not in
        // the middle of a call. RTLD_LOCAL keeps its symbols from resolving references in other
        // libraries.
        void* library = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
        std::string reason;
        if (library == nullptr) {
            const char* error = dlerror();
            reason = error != nullptr ? error : "cannot be loaded";
        } else {
            auto api = std::make_unique<TCliApi>();
            const std::string missing = api->Load(library);
            // A library that has every function is kept; one that lacks a function is closed and
            // the next candidate is tried.
            if (missing.empty()) return *loaded.emplace(path, std::move(api)).first->second;
            reason = "no function " + missing;
            dlclose(library);
        }
        tried += (tried.empty() ? "" : "; ") + path + " (" + reason + ")";
    }
    throw TError("Can not load the DB2 CLI library. Tried: " + tried +
                 ". Set CLIDriverFolder to the folder of the DB2 CLI driver; the library is loaded from its lib "
                 "folder.");
}

// SQL_SUCCESS_WITH_INFO counts as success, so driver warnings never raise errors through Check.
bool Succeeded(SQLRETURN rc) { return rc == SQL_SUCCESS || rc == SQL_SUCCESS_WITH_INFO; }

// The driver's messages of a handle, as they are, one per line.
std::string Diagnostics(const TCliApi& api, SQLSMALLINT type, SQLHANDLE handle) {
    // Reads records from 1 until GetDiagRec stops succeeding, at most 19 of them. Each message is
    // cut at the 4096-byte buffer, and the SQLSTATE and native code are dropped.
    std::string messages;
    for (SQLSMALLINT record = 1; record < 20; ++record) {
        SQLCHAR state[8] = {};
        SQLINTEGER native = 0;
        SQLCHAR text[4096] = {};
        SQLSMALLINT length = 0;
        const SQLRETURN rc =
            api.GetDiagRec(type, handle, record, state, &native, text, static_cast<SQLSMALLINT>(sizeof text), &length);
        if (!Succeeded(rc)) break;
        if (!messages.empty()) messages += "\n";
        messages += reinterpret_cast<const char*>(text);
    }
    return messages;
}

// The CLI entry points take non-const SQLCHAR pointers even for input text, so const is cast away
// from c_str to pass std::string text to them.
SQLCHAR* Chars(const std::string& text) { return reinterpret_cast<SQLCHAR*>(const_cast<char*>(text.c_str())); }

template <typename T>
SQLPOINTER IntPointer(T value) {
    // Integer attribute values travel inside the SQLPOINTER argument itself, as ODBC expects for
    // integer attributes, so the value is cast through uintptr_t rather than passed by address.
    return reinterpret_cast<SQLPOINTER>(static_cast<uintptr_t>(value));
}

// A catalog-function argument: NULL for an empty restriction.
struct TCatalogArg {
    std::string text;
    bool given = false;
    // Pointer and Length go together: a null pointer with length 0 when no restriction was given,
    // otherwise the text and its byte count.
    SQLCHAR* Pointer() { return given ? Chars(text) : nullptr; }
    SQLSMALLINT Length() const { return given ? static_cast<SQLSMALLINT>(text.size()) : 0; }
};

class TCliConnection;

// Bound values as the driver writes them. It grows without being cleared (a
// block of rows is up to kMaxBlockBytes, for every statement opened): a
// value is read only as far as the driver says it wrote it, by its
// indicator or, for SQL_NO_TOTAL, by the terminator it must write.
class TFetchBuffer {
public:
    // The buffer only grows; a smaller request keeps the larger buffer and its old bytes.
    // make_unique_for_overwrite leaves new bytes uninitialised, which is why values are read only
    // as far as their indicators say. Regrowing discards the contents and moves the address, so it
    // must happen before BindCol hands Data() to the driver.
    void Reserve(size_t size) {
        if (size <= size_) return;
        data_ = std::make_unique_for_overwrite<char[]>(size);
        size_ = size;
    }
    char* Data() const { return data_.get(); }

private:
    std::unique_ptr<char[]> data_;
    size_t size_ = 0;
};

// Holds the state of one result column: its description, the C type and width it is fetched with,
// and its buffer with indicators (one per row of the block when bound, a single one otherwise). It
// also holds the assembled value of a long column and a scratch text for numbers and dates
// formatted on read.
struct TCliColumn {
    TDBFieldDef def;
    SQLSMALLINT sqlType = 0;
    SQLSMALLINT cType = SQL_C_CHAR;
    SQLLEN width = 0;     // bytes per row in the buffer
    bool isLong = false;  // read with SQLGetData in pieces
    bool isXml = false;
    bool bound = false;
    TFetchBuffer data;
    std::vector<SQLLEN> indicators;
    // The value read by pieces: longLength bytes of longValue, whose size only
    // grows, so a row does not pay for clearing a whole piece again.
    std::string longValue;
    size_t longLength = 0;
    bool longNull = false;
    // The scratch text for formatted numbers and dates. ValueText checks that it holds
    // kDoubleTextSize, and a view returned from it stays valid only until the next read of the
    // same column.
    char text[48] = {};
};

// The field kind, fetch type and buffer width of a result column.
void ClassifyColumn(TCliColumn& column, SQLULEN size, SQLSMALLINT digits) {
    // size and digits are the column size and decimal digits reported by SQLDescribeCol. Text
    // columns get four bytes per declared character plus a terminator, so VARCHAR(10) gets 41
    // bytes. A size of 0, or a size above kMaxBoundWidth, marks the column long.
    TDBFieldDef& def = column.def;
    const SQLSMALLINT type = column.sqlType;
    auto text = [&](TFieldType kind) {
        def.kind = kind;
        def.size = static_cast<int64_t>(size);
        column.cType = SQL_C_CHAR;
        column.isLong = size == 0 || size > kMaxBoundWidth;
        column.width = static_cast<SQLLEN>(size) * 4 + 1;
    };
    auto binary = [&](TFieldType kind) {
        def.kind = kind;
        def.size = static_cast<int64_t>(size);
        column.cType = SQL_C_BINARY;
        column.isLong = size == 0 || size > kMaxBoundWidth;
        column.width = static_cast<SQLLEN>(size);
    };
    auto fixed = [&](TFieldType kind, SQLSMALLINT cType, SQLLEN width) {
        def.kind = kind;
        column.cType = cType;
        column.width = width;
    };
    switch (type) {
        case SQL_SMALLINT:
        // Every integer kind, and the boolean kinds, are fetched as 64-bit integers, so one read
        // path in Int64 and ValueText serves them all.
        case SQL_TINYINT: fixed(ftSmallint, SQL_C_SBIGINT, sizeof(int64_t)); break;
        case SQL_INTEGER: fixed(ftInteger, SQL_C_SBIGINT, sizeof(int64_t)); break;
        case SQL_BIGINT: fixed(ftLargeint, SQL_C_SBIGINT, sizeof(int64_t)); break;
        case SQL_BIT:
        case kSqlBoolean: fixed(ftBoolean, SQL_C_SBIGINT, sizeof(int64_t)); break;
        case SQL_REAL:
        case SQL_FLOAT:
        case SQL_DOUBLE: fixed(ftFloat, SQL_C_DOUBLE, sizeof(double)); break;
        case SQL_DECIMAL:
        case SQL_NUMERIC:
            def.precision = static_cast<int>(size);
            def.scale = digits;
            // DECIMAL(p,s) with p up to 18 and s up to 4 becomes ftBCD and wider ones become
            // ftFMTBcd. The value is fetched as text with four spare bytes beyond the precision,
            // which is clamped to 1..1000: DECIMAL(10,2) gets 14 bytes.
            fixed(size <= 18 && digits <= 4 ? ftBCD : ftFMTBcd, SQL_C_CHAR,
                  static_cast<SQLLEN>(std::clamp<SQLULEN>(size, 1, 1000)) + 4);
            break;
        case kSqlDecFloat:
            def.precision = static_cast<int>(size);
            fixed(ftFMTBcd, SQL_C_CHAR, 48);
            break;
        case SQL_TYPE_DATE:
        case SQL_DATE: fixed(ftDate, SQL_C_TYPE_DATE, sizeof(SQL_DATE_STRUCT)); break;
        case SQL_TYPE_TIME:
        case SQL_TIME: fixed(ftTime, SQL_C_TYPE_TIME, sizeof(SQL_TIME_STRUCT)); break;
        case SQL_TYPE_TIMESTAMP:
        case SQL_TIMESTAMP:
            // TIMESTAMP(p) has p fraction digits, 0 to 12 ("Datetime values");
            // the C structure holds only 9. Its character form,
            // "yyyy-mm-dd hh:mm:ss" with "." and p digits when p > 0, carries
            // them all: 32 characters at most.
            def.scale = digits;
            fixed(ftTimeStamp, SQL_C_CHAR, 40);
            break;
        case SQL_CHAR: text(ftFixedChar); break;
        case SQL_WCHAR:
        case SQL_WVARCHAR:
        case kSqlGraphic:
        case kSqlVarGraphic: text(ftWideString); break;
        case SQL_LONGVARCHAR:
        case kSqlClob:
        case kSqlXml:
            text(ftMemo);
            // LONG VARCHAR, CLOB and XML are long whatever size is declared, so they are always
            // read in pieces.
            column.isLong = true;
            // XML is marked so that ReadUnbound can drop the declaration added by serialisation
            // once the value has been read.
            column.isXml = type == kSqlXml;
            break;
        case SQL_WLONGVARCHAR:
        case kSqlDbClob:
        case kSqlLongVarGraphic:
            text(ftWideMemo);
            column.isLong = true;
            break;
        case SQL_BINARY: binary(ftBytes); break;
        case SQL_VARBINARY: binary(ftVarBytes); break;
        case SQL_LONGVARBINARY:
        case kSqlBlob:
            binary(ftBlob);
            column.isLong = true;
            break;
        case SQL_GUID:
            fixed(ftGuid, SQL_C_CHAR, 40);
            def.size = 38;
            break;
        // Any other type, VARCHAR included, is plain text of the declared size.
        default: text(ftString); break;
    }
    // The width is cleared after the switch, so a long column from any branch ends with width 0.
    // OpenResult then reserves only one byte for it and never binds it.
    if (column.isLong) column.width = 0;
}

// The SQL type a parameter of a kind is sent as.
SQLSMALLINT ParamSqlType(TFieldType kind) {
    // Maps a parameter's field kind to the SQL type declared to SQLBindParameter; BindParams may
    // still change that type depending on the state of the value. Kinds not listed, strings among
    // them, are sent as VARCHAR.
    switch (kind) {
        case ftSmallint:
        case ftShortint:
        case ftByte: return SQL_SMALLINT;
        case ftInteger:
        case ftWord:
        case ftAutoInc: return SQL_INTEGER;
        case ftLargeint:
        case ftLongWord: return SQL_BIGINT;
        case ftFloat:
        case ftCurrency:
        case ftExtended:
        case ftSingle: return SQL_DOUBLE;
        case ftBCD:
        case ftFMTBcd: return SQL_DECIMAL;
        case ftBoolean: return SQL_BIT;
        case ftDate: return SQL_TYPE_DATE;
        case ftTime: return SQL_TYPE_TIME;
        case ftDateTime:
        case ftTimeStamp:
        case ftTimeStampOffset: return SQL_TYPE_TIMESTAMP;
        case ftMemo:
        case ftFmtMemo:
        case ftWideMemo:
        case ftOraClob: return SQL_LONGVARCHAR;
        case ftBytes:
        case ftVarBytes: return SQL_VARBINARY;
        case ftBlob:
        case ftGraphic:
        case ftOraBlob:
        case ftTypedBinary: return SQL_LONGVARBINARY;
        default: return SQL_VARCHAR;
    }
}

// A statement on one CLI statement handle. The handle is allocated on the first Prepare or catalog
// call and freed by Unprepare, ReleaseHandles or destruction. Execute binds the parameters again
// and opens any result, and the cursor then walks a block of fetched rows by position_, fetching
// the next block when it runs out.
class TCliStatement : public TDBStatement {
public:
    explicit TCliStatement(TCliConnection& connection);
    ~TCliStatement() override { FreeHandle(); }

    void Prepare() override;
    void Unprepare() override {
        Close();
        FreeHandle();
    }
    bool Prepared() const override { return prepared_; }
    void Execute() override;
    int64_t RowsAffected() const override { return rowsAffected_; }
    int64_t RecordCount() override {
        // The row count the driver gave at Execute becomes the record count only when it is
        // positive, so a driver that reports -1 or 0 for a query leaves the counting to the base
        // class.
        if (cachedRecordCount_ < 0 && active_ && resultRowCount_ > 0) cachedRecordCount_ = resultRowCount_;
        return TDBStatement::RecordCount();
    }

    bool Active() const override { return active_; }
    bool Eof() const override { return eof_; }
    void Next() override;
    void Close() override;
    int64_t RecNo() const override { return eof_ ? 0 : recNo_; }
    const std::vector<TDBFieldDef>& FieldDefs() const override { return defs_; }

    bool IsNull(int index) override;
    std::string_view Text(int index) override;
    std::string_view Read(int index, bool& isNull) override;
    int64_t Int64(int index) override;
    double Float(int index) override;
    std::optional<TDBDateTime> DateTime(int index) override;

    // Frees the handle without closing the cursor through the driver and leaves the statement
    // inactive and at its end.
    void ReleaseHandles() override {
        active_ = false;
        eof_ = true;
        FreeHandle();
    }

    // Runs a catalog function on the statement handle and opens its result.
    void OpenCatalog(const std::function<SQLRETURN(SQLHSTMT)>& call);

protected:
    // A change of SQL drops the prepared statement and its handle, so the next Prepare starts on a
    // fresh handle.
    void SqlChanging() override { Unprepare(); }

private:
    const TCliApi& Api() const;
    void EnsureHandle();
    void FreeHandle();
    void Check(SQLRETURN rc);
    void BindParams();
    void OpenResult();
    void FetchBlock();
    void FindRowError();
    void ReadUnbound();
    void ReadLong(TCliColumn& column, SQLUSMALLINT number);
    // Every value read passes here: the failures stay out of line.
    TCliColumn& Current(int index) {
        if (eof_ || index < 0 || static_cast<size_t>(index) >= columns_.size()) [[unlikely]]
            ThrowNoValue(index);
        return columns_[static_cast<size_t>(index)];
    }
    [[noreturn]] void ThrowNoValue(int index) const;
    // The text of a value that is not NULL.
    std::string_view ValueText(TCliColumn& column, int index);
    // A bound column has one indicator per row of the block, read at position_; an unbound column
    // has a single indicator for the current row.
    SQLLEN Indicator(const TCliColumn& column) const {
        return column.bound ? column.indicators[position_] : column.indicators[0];
    }
    // Bound cells sit width bytes apart: row 3 of a 14-byte column starts at byte 42. Unbound
    // cells always start at byte 0.
    const char* Cell(const TCliColumn& column) const {
        return column.data.Data() + (column.bound ? position_ * static_cast<size_t>(column.width) : 0);
    }

    TCliConnection& connection_;
    SQLHSTMT stmt_ = nullptr;
    bool prepared_ = false;
    std::vector<TCliColumn> columns_;
    std::vector<TDBFieldDef> defs_;
    // One indicator and one bit per parameter, indexed as in Params(). The driver reads them at
    // SQLExecute, so they must not be resized between BindParams and Execute.
    std::vector<SQLLEN> paramIndicators_;
    std::vector<unsigned char> paramBits_;
    // Set when any column is long. Blocks then hold one row, and the unbound columns are read by
    // ReadUnbound after each fetch.
    bool getDataMode_ = false;
    // The driver writes this through SQL_ATTR_ROWS_FETCHED_PTR on each fetch, so its address must
    // not change while a result is open.
    SQLULEN rowsFetched_ = 0;
    std::vector<SQLUSMALLINT> rowStatus_;
    // The first row of the block the driver could not fetch, and why; the
    // rows before it are read first, as they would be one by one.
    size_t failedRow_ = SIZE_MAX;
    std::string failedRowMessage_;
    // The row of the current block that the cursor is on, counted from 0; recNo_ counts rows
    // across blocks from 1.
    size_t position_ = 0;
    bool active_ = false;
    bool eof_ = true;
    int64_t recNo_ = 0;
    // -1 when the count is unknown, and 0 when an update or delete matched no row (SQL_NO_DATA).
    int64_t rowsAffected_ = -1;
    int64_t resultRowCount_ = -1;
};

// A DB2 connection through the loaded CLI library, owning the environment and connection handles.
// Autocommit is off only between DoStartTransaction and the following commit or rollback. The
// connection also keeps the live statement handles so that Cancel can reach them.
class TCliConnection : public TDBConnection {
public:
    ~TCliConnection() override { Disconnect(); }

    std::string ProviderName() const override { return "DB2"; }

    void Connect() override {
        // Connecting again first disconnects, which rolls back any open transaction.
        if (Connected()) Disconnect();
        // The text is built before the library is loaded, so a bad keyword or a missing database
        // throws before any handle exists. A CLILibrary option replaces the candidate list instead
        // of adding to it.
        const std::string text = Db2ConnectionText(Database(), Server(), Port(), UserName(), Password()) +
                                 ConnectionKeywordsText(Option("ConnectKeywords"));
        const std::string library = Trim(Option("CLILibrary"));
        api_ = &LoadCliApi(library.empty() ? ResolveCliLibrary(Option("CLIDriverFolder"))
                                           : std::vector<std::string>{library});
        SQLHANDLE env = nullptr;
        if (!Succeeded(api_->AllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &env))) {
            throw TError("The CLI library could not allocate an environment");
        }
        env_ = env;
        // ODBC 3 behaviour must be set on the environment before a connection handle is allocated
        // from it; the result of this call is not checked.
        api_->SetEnvAttr(env_, SQL_ATTR_ODBC_VERSION, IntPointer(SQL_OV_ODBC3), 0);
        SQLHANDLE dbc = nullptr;
        if (!Succeeded(api_->AllocHandle(SQL_HANDLE_DBC, env_, &dbc))) {
            const std::string message = Diagnostics(*api_, SQL_HANDLE_ENV, env_);
            // Each failure path frees what has been allocated so far (the environment alone, or
            // both handles), so a failed Connect leaves no handles behind and Connected reads
            // false.
            FreeHandles();
            throw TError(message.empty() ? "The CLI library could not allocate a connection" : message);
        }
        dbc_ = dbc;
        SQLCHAR out[1024] = {};
        SQLSMALLINT outLength = 0;
        // With SQL_DRIVER_NOPROMPT the driver never opens a dialog, and missing details make the
        // call fail. The completed connection text returned in out is not used.
        const SQLRETURN rc = api_->DriverConnect(dbc_, nullptr, Chars(text), static_cast<SQLSMALLINT>(text.size()), out,
                                                 static_cast<SQLSMALLINT>(sizeof out), &outLength, SQL_DRIVER_NOPROMPT);
        if (!Succeeded(rc)) {
            const std::string message = Diagnostics(*api_, SQL_HANDLE_DBC, dbc_);
            FreeHandles();
            throw TError(message.empty() ? "Connection failed" : message);
        }
        connected_ = true;
        // The search-pattern escape that Arg puts before '_' and '%' in catalog patterns. It is
        // empty when the driver reports none, and patterns then go unescaped.
        escape_ = InfoText(SQL_SEARCH_PATTERN_ESCAPE);
    }

    // ReleaseStatements runs first, while dbc_ is still allocated. An open transaction is rolled
    // back before SQLDisconnect, and the results of both calls are not checked.
    void Disconnect() override {
        if (dbc_ != nullptr) {
            ReleaseStatements();
            if (connected_) {
                if (inTransaction_) api_->EndTran(SQL_HANDLE_DBC, dbc_, SQL_ROLLBACK);
                api_->Disconnect(dbc_);
            }
        }
        FreeHandles();
    }

    bool Connected() const override { return connected_; }
    std::string ServerVersion() override { return InfoText(SQL_DBMS_VER); }

    // SQLCancel on every statement handle of the connection; the running one
    // then fails with the driver's message. Handles come and go on the
    // connection's own thread, so the list is guarded.
    void Cancel() override {
        const std::lock_guard lock(liveMutex_);
        if (api_ == nullptr || api_->Cancel == nullptr) return;
        for (SQLHSTMT handle : liveHandles_) api_->Cancel(handle);
    }
    // Called from TCliStatement::EnsureHandle and FreeHandle, so the list holds the handles that
    // have been allocated and not yet freed.
    void HandleAllocated(SQLHSTMT handle) {
        const std::lock_guard lock(liveMutex_);
        liveHandles_.push_back(handle);
    }
    void HandleFreeing(SQLHSTMT handle) {
        const std::lock_guard lock(liveMutex_);
        std::erase(liveHandles_, handle);
    }

    // Throws when no library is loaded. api_ is not reset by Disconnect, so statements can still
    // reach the functions after the connection closes.
    const TCliApi& api() const {
        if (api_ == nullptr) throw TError("Not connected");
        return *api_;
    }
    // Throws unless connected, so any statement call that needs the connection handle fails with a
    // clear error after Disconnect.
    SQLHDBC Dbc() const {
        if (!connected_) throw TError("Not connected");
        return dbc_;
    }

protected:
    std::unique_ptr<TDBRows> QueryMetadata(TMetaKind kind, const TNameValueList& restrictions) override;
    void DoStartTransaction() override {
        // A transaction here means autocommit off, and the driver begins the work with the next
        // statement. The flag is set only when the attribute call succeeded.
        Check(api().SetConnectAttr(Dbc(), SQL_ATTR_AUTOCOMMIT, IntPointer(SQL_AUTOCOMMIT_OFF), SQL_IS_UINTEGER));
        inTransaction_ = true;
    }
    void DoCommit() override { EndTransaction(SQL_COMMIT); }
    void DoRollback() override { EndTransaction(SQL_ROLLBACK); }
    bool DoInTransaction() const override { return inTransaction_; }

    std::unique_ptr<TDBStatement> DoCreateStatement() override { return std::make_unique<TCliStatement>(*this); }


private:
    void Check(SQLRETURN rc) {
        if (Succeeded(rc)) return;
        const std::string message = Diagnostics(api(), SQL_HANDLE_DBC, dbc_);
        throw TError(message.empty() ? "CLI call failed" : message);
    }
    void EndTransaction(SQLSMALLINT completion) {
        // Autocommit is restored and the flag cleared before the failure of the commit or rollback
        // is thrown, so a failed commit still leaves the connection out of transaction mode.
        const SQLRETURN rc = api().EndTran(SQL_HANDLE_DBC, Dbc(), completion);
        inTransaction_ = false;
        api_->SetConnectAttr(dbc_, SQL_ATTR_AUTOCOMMIT, IntPointer(SQL_AUTOCOMMIT_ON), SQL_IS_UINTEGER);
        Check(rc);
    }
    std::string InfoText(SQLUSMALLINT info) {
        char buffer[256] = {};
        SQLSMALLINT length = 0;
        // A failed call gives an empty string instead of an error.
        if (!Succeeded(api().GetInfo(Dbc(), info, buffer, static_cast<SQLSMALLINT>(sizeof buffer), &length))) return {};
        return buffer;
    }
    void FreeHandles() {
        // Uses api_ directly, because the handles are non-null only after a library was loaded.
        // Every flag is reset, so Connected and DoInTransaction read false afterwards.
        if (dbc_ != nullptr) api_->FreeHandle(SQL_HANDLE_DBC, dbc_);
        if (env_ != nullptr) api_->FreeHandle(SQL_HANDLE_ENV, env_);
        dbc_ = nullptr;
        env_ = nullptr;
        connected_ = false;
        inTransaction_ = false;
    }
    // A restriction as a catalog argument; pattern arguments escape "_" and "%".
    TCatalogArg Arg(const TNameValueList& restrictions, std::string_view name, bool pattern) const {
        TCatalogArg arg;
        const std::string value = Trim(restrictions.Value(name));
        if (value.empty()) return arg;
        arg.given = true;
        // The value is unquoted before any escaping, so a quoted name containing '_' is still
        // escaped as a literal character.
        arg.text = UnquoteName(value);
        if (pattern && !escape_.empty()) {
            std::string escaped;
            for (char c : arg.text) {
                // Every '_' and '%', and every occurrence of the escape's own first character,
                // gets the escape put before it: with escape "\", "A_B" becomes "A\_B".
                if (c == '_' || c == '%' || escape_.find(c) == 0) escaped += escape_;
                escaped.push_back(c);
            }
            arg.text = escaped;
        }
        return arg;
    }

    const TCliApi* api_ = nullptr;
    SQLHENV env_ = nullptr;
    SQLHDBC dbc_ = nullptr;
    std::mutex liveMutex_;
    std::vector<SQLHSTMT> liveHandles_;
    bool connected_ = false;
    bool inTransaction_ = false;
    std::string escape_;
};

// ------------------------------------------------------------ TCliStatement

TCliStatement::TCliStatement(TCliConnection& connection) : TDBStatement(connection), connection_(connection) {}

const TCliApi& TCliStatement::Api() const { return connection_.api(); }

// Allocates the handle on first need and registers it for Cancel; Dbc() throws first when the
// connection is not connected.
void TCliStatement::EnsureHandle() {
    if (stmt_ != nullptr) return;
    SQLHANDLE handle = nullptr;
    const SQLHDBC dbc = connection_.Dbc();
    if (!Succeeded(Api().AllocHandle(SQL_HANDLE_STMT, dbc, &handle))) {
        const std::string message = Diagnostics(Api(), SQL_HANDLE_DBC, dbc);
        throw TError(message.empty() ? "The CLI library could not allocate a statement" : message);
    }
    stmt_ = handle;
    connection_.HandleAllocated(handle);
}

void TCliStatement::FreeHandle() {
    // The handle always leaves the cancel list, but SQLFreeHandle is called only while the
    // connection is connected. prepared_ is cleared, so the next Execute prepares again on a new
    // handle.
    if (stmt_ != nullptr) connection_.HandleFreeing(stmt_);
    if (stmt_ != nullptr && connection_.Connected()) connection_.api().FreeHandle(SQL_HANDLE_STMT, stmt_);
    stmt_ = nullptr;
    prepared_ = false;
}

void TCliStatement::Check(SQLRETURN rc) {
    if (Succeeded(rc)) return;
    // Messages come from the statement handle when there is one; otherwise only the return code is
    // reported.
    std::string message = stmt_ != nullptr ? Diagnostics(Api(), SQL_HANDLE_STMT, stmt_) : std::string();
    if (message.empty()) message = "CLI call failed with return code " + std::to_string(rc);
    throw TError(message);
}

void TCliStatement::Prepare() {
    // Preparation happens once per handle; SqlChanging, Unprepare and OpenCatalog clear prepared_
    // so that a later Execute prepares again.
    if (prepared_) return;
    EnsureHandle();
    const std::string& sql = PositionalSql();
    Check(Api().Prepare(stmt_, Chars(sql), static_cast<SQLINTEGER>(sql.size())));
    prepared_ = true;
}

// Binds each marker m, numbered m+1, to the parameter that MarkerParams names, so a parameter used
// twice is bound twice to the same buffer and indicator. The bound pointers point into the
// parameters and into paramBits_, which the driver reads at SQLExecute, so Params must not change
// between this call and that one.
void TCliStatement::BindParams() {
    const auto& markers = MarkerParams();
    const auto& params = Params();
    paramIndicators_.resize(params.size());
    paramBits_.resize(params.size());
    // A static empty buffer gives NULL parameters a valid pointer that is not null.
    static char empty[1] = {};
    for (size_t m = 0; m < markers.size(); ++m) {
        const auto index = static_cast<size_t>(markers[m]);
        const TDBParam& param = params[index];
        SQLLEN& indicator = paramIndicators_[index];
        SQLSMALLINT cType = SQL_C_CHAR;
        SQLSMALLINT sqlType = ParamSqlType(param.kind);
        SQLULEN size = 1;
        SQLSMALLINT digits = 0;
        SQLPOINTER value = empty;
        SQLLEN bufferLength = 0;
        switch (param.state) {
            // An Unset parameter is sent as NULL, the same as an explicit null.
            case TDBParam::TState::Unset:
            case TDBParam::TState::Null:
                indicator = SQL_NULL_DATA;
                break;
            case TDBParam::TState::Text: {
                value = const_cast<char*>(param.bytes.data());
                bufferLength = static_cast<SQLLEN>(param.bytes.size());
                indicator = bufferLength;
                size = std::max<SQLULEN>(param.bytes.size(), 1);
                // Decimal and time text declares its fraction digits from the text after the '.':
                // "12.345" sent as DECIMAL declares 3 digits.
                if (sqlType == SQL_DECIMAL || sqlType == SQL_TYPE_TIMESTAMP || sqlType == SQL_TYPE_TIME) {
                    const size_t point = param.bytes.find('.');
                    if (point != std::string::npos) digits = static_cast<SQLSMALLINT>(param.bytes.size() - point - 1);
                } else if (IsNumberKind(param.kind)) {
                    sqlType = SQL_VARCHAR;
                } else if (sqlType != SQL_TYPE_DATE && sqlType != SQL_LONGVARCHAR) {
                    // Other text goes as VARCHAR, or as LONGVARCHAR beyond kMaxBoundWidth bytes;
                    // dates and long text keep the type of their kind.
                    sqlType = param.bytes.size() > kMaxBoundWidth ? SQL_LONGVARCHAR : SQL_VARCHAR;
                }
                break;
            }
            case TDBParam::TState::Int64:
                cType = SQL_C_SBIGINT;
                sqlType = SQL_BIGINT;
                value = const_cast<int64_t*>(&param.int64Value);
                indicator = 0;
                break;
            case TDBParam::TState::Float:
                cType = SQL_C_DOUBLE;
                sqlType = SQL_DOUBLE;
                value = const_cast<double*>(&param.floatValue);
                indicator = 0;
                size = 15;
                break;
            case TDBParam::TState::Boolean:
                // SQL_C_BIT takes a single byte, so the 64-bit flag is stored in paramBits_, which
                // still exists when the driver reads it at Execute.
                paramBits_[index] = param.int64Value != 0 ? 1 : 0;
                cType = SQL_C_BIT;
                sqlType = SQL_BIT;
                value = &paramBits_[index];
                indicator = 0;
                break;
            case TDBParam::TState::Blob:
                cType = SQL_C_BINARY;
                // Binary data keeps VARBINARY when its kind maps to it; any other kind goes as
                // LONGVARBINARY.
                if (sqlType != SQL_VARBINARY) sqlType = SQL_LONGVARBINARY;
                value = const_cast<char*>(param.bytes.data());
                bufferLength = static_cast<SQLLEN>(param.bytes.size());
                indicator = bufferLength;
                size = std::max<SQLULEN>(param.bytes.size(), 1);
                break;
        }
        Check(Api().BindParameter(stmt_, static_cast<SQLUSMALLINT>(m + 1), SQL_PARAM_INPUT, cType, sqlType, size,
                                  digits, value, bufferLength, &indicator));
    }
}

// Closes any open cursor, prepares when needed and binds the parameters every time, so changed
// values are picked up. SQL_NO_DATA from SQLExecute (an update or delete that matched no row)
// counts as success with 0 rows affected. A statement with result columns keeps the driver's row
// count for RecordCount, then opens the result and fetches the first block.
void TCliStatement::Execute() {
    Close();
    Prepare();
    cachedRecordCount_ = -1;
    rowsAffected_ = -1;
    resultRowCount_ = -1;
    BindParams();
    const SQLRETURN rc = Api().Execute(stmt_);
    if (rc != SQL_NO_DATA) Check(rc);
    SQLSMALLINT count = 0;
    Check(Api().NumResultCols(stmt_, &count));
    SQLLEN rows = -1;
    // The row count is not requested after SQL_NO_DATA, and a failure to get it leaves -1 instead
    // of throwing.
    if (rc != SQL_NO_DATA && !Succeeded(Api().RowCount(stmt_, &rows))) rows = -1;
    if (count == 0) {
        rowsAffected_ = rc == SQL_NO_DATA ? 0 : rows;
        return;
    }
    resultRowCount_ = rows;
    OpenResult();
}

void TCliStatement::OpenCatalog(const std::function<SQLRETURN(SQLHSTMT)>& call) {
    Close();
    EnsureHandle();
    // Catalog functions run on an unprepared handle, so prepared_ is cleared and a later Execute
    // prepares its SQL again.
    prepared_ = false;
    Check(call(stmt_));
    OpenResult();
}

// Describes and classifies every result column, decides which columns are bound, sizes the buffers
// for one block and fetches it. defs_ is rebuilt in column order so FieldDefs matches columns_.
void TCliStatement::OpenResult() {
    const TCliApi& api = Api();
    SQLSMALLINT count = 0;
    Check(api.NumResultCols(stmt_, &count));
    columns_.resize(static_cast<size_t>(count));
    defs_.clear();
    getDataMode_ = false;
    for (SQLSMALLINT i = 0; i < count; ++i) {
        TCliColumn& column = columns_[static_cast<size_t>(i)];
        SQLCHAR name[512] = {};
        SQLSMALLINT nameLength = 0;
        SQLULEN size = 0;
        SQLSMALLINT digits = 0;
        SQLSMALLINT nullable = SQL_NULLABLE_UNKNOWN;
        column.def = TDBFieldDef();
        Check(api.DescribeCol(stmt_, static_cast<SQLUSMALLINT>(i + 1), name, static_cast<SQLSMALLINT>(sizeof name),
                              &nameLength, &column.sqlType, &size, &digits, &nullable));
        column.def.name = reinterpret_cast<const char*>(name);
        // Unknown nullability counts as nullable; only SQL_NO_NULLS marks a column not nullable.
        column.def.nullable = nullable != SQL_NO_NULLS;
        column.isLong = false;
        ClassifyColumn(column, size, digits);
        if (column.isLong) getDataMode_ = true;
        defs_.push_back(column.def);
    }
    // With a long column the rows come one at a time: columns before the
    // first long one are bound, the rest are read with SQLGetData in order.
    // SQLGetData reads the current row, and a forward-only cursor whose
    // rowset holds more than one row has none ("SQLGetData function (CLI)";
    // ODBC's SQLGetData reference), so that is so for every driver. Without
    // long columns every column is bound to arrays of a block of rows
    // ("Retrieving array data in CLI applications using column-wise binding").
    bool beforeLong = true;
    // Bytes per row of the block: the row status entry, plus the width and indicator of each bound
    // column. With columns of 14 and 41 bytes and an 8-byte SQLLEN that is 2 + 14 + 8 + 41 + 8 =
    // 73 bytes, which allows 14364 rows in the 1 MiB block.
    size_t rowBytes = sizeof(SQLUSMALLINT);
    for (TCliColumn& column : columns_) {
        if (column.isLong) beforeLong = false;
        column.bound = beforeLong;
        if (column.bound) rowBytes += static_cast<size_t>(column.width) + sizeof(SQLLEN);
    }
    const size_t rowsPerFetch = getDataMode_ ? 1 : BlockRows(FetchRows(), rowBytes);
    for (size_t i = 0; i < columns_.size(); ++i) {
        TCliColumn& column = columns_[i];
        const size_t rows = column.bound ? rowsPerFetch : 1;
        column.indicators.assign(rows, SQL_NULL_DATA);
        // Each column gets at least one byte, so Data() is never null, even for a long column of
        // width 0.
        column.data.Reserve(rows * static_cast<size_t>(column.width) + 1);
        if (column.bound) {
            // With column-wise binding the driver writes row r's value at Data() + r * width and
            // its indicator at indicators[r].
            Check(api.BindCol(stmt_, static_cast<SQLUSMALLINT>(i + 1), column.cType, column.data.Data(), column.width,
                              column.indicators.data()));
        }
    }
    // These attributes stay on the handle across results, so they are set on every open to match
    // the block size chosen for this result.
    Check(api.SetStmtAttr(stmt_, SQL_ATTR_ROW_BIND_TYPE, IntPointer(SQL_BIND_BY_COLUMN), 0));
    Check(api.SetStmtAttr(stmt_, SQL_ATTR_ROW_ARRAY_SIZE, IntPointer(rowsPerFetch), 0));
    // The driver writes through these pointers on each fetch, so rowsFetched_ and rowStatus_ must
    // stay in place, and rowStatus_ must not be resized, while the result is open.
    Check(api.SetStmtAttr(stmt_, SQL_ATTR_ROWS_FETCHED_PTR, &rowsFetched_, 0));
    rowStatus_.assign(rowsPerFetch, SQL_ROW_NOROW);
    Check(api.SetStmtAttr(stmt_, SQL_ATTR_ROW_STATUS_PTR, rowStatus_.data(), 0));
    active_ = true;
    recNo_ = 1;
    FetchBlock();
}

// Fetches the next block and moves position_ back to its first row. End of data, or a successful
// fetch of zero rows, sets eof_; any other failure throws with the driver's messages.
void TCliStatement::FetchBlock() {
    rowsFetched_ = 0;
    position_ = 0;
    failedRow_ = SIZE_MAX;
    const SQLRETURN rc = Api().Fetch(stmt_);
    if (rc == SQL_NO_DATA || (Succeeded(rc) && rowsFetched_ == 0)) {
        eof_ = true;
        return;
    }
    Check(rc);
    eof_ = false;
    // Failed rows are looked for only when the fetch warned and blocks hold more than one row.
    if (rc == SQL_SUCCESS_WITH_INFO && rowStatus_.size() > 1) FindRowError();
    // In one-row mode the unbound columns must be read now, while this row is still the driver's
    // current row.
    if (getDataMode_) ReadUnbound();
}

// Implicit serialisation hands an XML value over with a declaration naming
// the encoding of the fetched text ("XML serialization": for CLI
// applications the server adds one). Stored elsewhere the text no longer has
// that encoding, and DB2 keeps no declaration of its own in an XML value, so
// the one serialisation added is dropped: what remains is the document as
// DB2 holds it.
void DropXmlDeclaration(TCliColumn& column) {
    const std::string_view value(column.longValue.data(), column.longNull ? 0 : column.longLength);
    constexpr std::string_view kOpen = "<?xml";
    // Only "<?xml" followed by white space is taken as a declaration, so "<?xml-stylesheet ...?>"
    // is kept. Example: "<?xml version="1.0" encoding="UTF-8"?><a/>" becomes "<a/>".
    if (!value.starts_with(kOpen) || value.size() == kOpen.size() ||
        std::string_view(" \t\r\n").find(value[kOpen.size()]) == std::string_view::npos)
        return;
    const size_t close = value.find("?>");
    if (close == std::string_view::npos) return;
    const size_t cut = close + 2;
    // The text is shifted inside longValue, so the buffer keeps its size for the next row.
    std::memmove(column.longValue.data(), column.longValue.data() + cut, value.size() - cut);
    column.longLength -= cut;
}

// "SQLFetch function (CLI)": an error in some rows of a block, not all, makes
// the fetch succeed with information and marks those rows SQL_ROW_ERROR,
// their buffers left as they were. Such a row fails when it is reached, with
// the driver's messages, as it would have failed fetched alone.
void TCliStatement::FindRowError() {
    // Only the first failed row is recorded, because the cursor stops there and later rows are
    // never reached. A failure in row 0 throws at once, since there is no earlier row to read
    // first.
    const size_t fetched = std::min<size_t>(rowsFetched_, rowStatus_.size());
    for (size_t row = 0; row < fetched; ++row) {
        if (rowStatus_[row] != SQL_ROW_ERROR) continue;
        failedRow_ = row;
        failedRowMessage_ = Diagnostics(Api(), SQL_HANDLE_STMT, stmt_);
        if (failedRowMessage_.empty()) failedRowMessage_ = "The CLI driver could not fetch a row";
        break;
    }
    if (failedRow_ == 0) throw TError(failedRowMessage_);
}

// Reads the columns from the first long one on, in column order as SQLGetData requires for the
// current row: long ones in pieces, the others into their one-row buffers.
void TCliStatement::ReadUnbound() {
    for (size_t i = 0; i < columns_.size(); ++i) {
        TCliColumn& column = columns_[i];
        if (column.bound) continue;
        const auto number = static_cast<SQLUSMALLINT>(i + 1);
        if (column.isLong) {
            ReadLong(column, number);
            if (column.isXml) DropXmlDeclaration(column);
        } else {
            Check(Api().GetData(stmt_, number, column.cType, column.data.Data(), column.width, column.indicators.data()));
        }
    }
}

// A long value comes in pieces of SQLGetData. How many bytes a piece holds is
// told by the indicators, not by the buffer: each gives the bytes left before
// its call (or SQL_NO_TOTAL), so a piece is the difference of two of them. A
// driver may end a character piece short of the buffer rather than split a
// character; where no count is known, a character piece ends at the
// terminator the driver wrote after it.
void TCliStatement::ReadLong(TCliColumn& column, SQLUSMALLINT number) {
    const bool text = column.cType == SQL_C_CHAR;
    constexpr size_t piece = 65536;
    // A character piece ends with a terminator, so it holds at most 65535 bytes of text.
    const size_t usable = piece - (text ? 1 : 0);
    size_t have = 0;
    size_t lastStart = 0;
    SQLLEN lastIndicator = SQL_NO_TOTAL;
    column.longNull = false;
    auto written = [&](size_t at) { return text ? strnlen(column.longValue.data() + at, usable) : usable; };
    for (;;) {
        // Makes room for a whole piece after the bytes kept so far; longValue only grows.
        if (column.longValue.size() < have + piece) column.longValue.resize(have + piece);
        SQLLEN indicator = 0;
        const SQLRETURN rc = Api().GetData(stmt_, number, column.cType, column.longValue.data() + have,
                                           static_cast<SQLLEN>(piece), &indicator);
        if (rc == SQL_NO_DATA) break;
        Check(rc);
        if (indicator == SQL_NULL_DATA) {
            column.longNull = true;
            break;
        }
        // Two known counts fix where the previous piece really ended. With 200000 bytes left
        // before it and 134466 after, it held 65534 bytes; if that differs from what strnlen
        // counted, the new piece is moved to start there.
        if (lastIndicator != SQL_NO_TOTAL && indicator != SQL_NO_TOTAL && lastIndicator > indicator) {
            const size_t exact = lastStart + static_cast<size_t>(lastIndicator - indicator);
            if (exact != have) {
                if (column.longValue.size() < exact + piece) column.longValue.resize(exact + piece);
                std::memmove(column.longValue.data() + exact, column.longValue.data() + have, piece);
                have = exact;
            }
        }
        // More remains only after a truncation warning with an unknown count or a count larger
        // than a piece. Otherwise this is the last piece, and its length is the indicator, capped
        // at the usable size.
        const bool more = rc == SQL_SUCCESS_WITH_INFO &&
                          (indicator == SQL_NO_TOTAL || static_cast<size_t>(indicator) > usable);
        if (!more) {
            have += indicator == SQL_NO_TOTAL ? written(have) : std::min(static_cast<size_t>(indicator), usable);
            break;
        }
        lastStart = have;
        lastIndicator = indicator;
        have += written(have);
    }
    column.longLength = have;
}

// Moves within the block, throws on reaching the row the driver marked as failed, and fetches the
// next block after the last row. recNo_ rises even when the step reaches the end, but RecNo reads
// 0 at the end.
void TCliStatement::Next() {
    if (eof_) return;
    ++recNo_;
    if (++position_ < rowsFetched_) {
        if (position_ == failedRow_) throw TError(failedRowMessage_);
        return;
    }
    FetchBlock();
}

// Only an active cursor is closed and unbound through the driver; the handle and the prepared
// statement stay for the next Execute.
void TCliStatement::Close() {
    if (stmt_ != nullptr && active_) {
        Api().FreeStmt(stmt_, SQL_CLOSE);
        Api().FreeStmt(stmt_, SQL_UNBIND);
    }
    active_ = false;
    eof_ = true;
    recNo_ = 0;
    rowsFetched_ = 0;
    position_ = 0;
}

bool TCliStatement::IsNull(int index) {
    const TCliColumn& column = Current(index);
    // ReadLong uses its own local indicator, so a long column's indicators stay at SQL_NULL_DATA
    // and longNull is the only record of whether it is null.
    return column.isLong ? column.longNull : Indicator(column) == SQL_NULL_DATA;
}

// A driver may send more than the size it declared for a column (PostgreSQL's
// unbounded varchar is declared 255 characters long). A bound buffer then
// holds the head of the value only, and a value must never arrive cut.
[[noreturn]] void ThrowCutValue(const TCliColumn& column, SQLLEN indicator) {
    const std::string sent = indicator == SQL_NO_TOTAL ? "more" : std::to_string(indicator);
    throw TError("Column " + column.def.name + ": the driver sent " + sent + " bytes for a column it declared " +
                 std::to_string(column.def.size) + " long; the value does not fit the " +
                 std::to_string(column.width) + "-byte buffer and is not read cut");
}

void TCliStatement::ThrowNoValue(int index) const {
    if (eof_) throw TError("No current row");
    throw TError("Field index " + std::to_string(index) + " out of range");
}

std::string_view TCliStatement::Text(int index) {
    TCliColumn& column = Current(index);
    if (column.isLong ? column.longNull : Indicator(column) == SQL_NULL_DATA) return {};
    return ValueText(column, index);
}

std::string_view TCliStatement::Read(int index, bool& isNull) {
    TCliColumn& column = Current(index);
    isNull = column.isLong ? column.longNull : Indicator(column) == SQL_NULL_DATA;
    return isNull ? std::string_view() : ValueText(column, index);
}

// The view points into the column's buffer or scratch text. It is valid until the next read of the
// same column or the next fetch, whichever comes first.
std::string_view TCliStatement::ValueText(TCliColumn& column, int index) {
    if (column.isLong) return std::string_view(column.longValue.data(), column.longLength);
    const SQLLEN indicator = Indicator(column);
    const char* cell = Cell(column);
    switch (column.cType) {
        case SQL_C_SBIGINT: {
            int64_t value = 0;
            std::memcpy(&value, cell, sizeof value);
            // Integers are formatted into the scratch text; 48 bytes hold any int64 value.
            const auto result = std::to_chars(column.text, column.text + sizeof column.text, value);
            return std::string_view(column.text, static_cast<size_t>(result.ptr - column.text));
        }
        case SQL_C_DOUBLE: {
            double value = 0;
            std::memcpy(&value, cell, sizeof value);
            static_assert(sizeof column.text >= kDoubleTextSize);
            return std::string_view(column.text, static_cast<size_t>(DoubleText(column.text, value) - column.text));
        }
        case SQL_C_TYPE_DATE:
        case SQL_C_TYPE_TIME:
        case SQL_C_TYPE_TIMESTAMP: {
            // Date and time cells go through DateTime and FormatDateTime into the scratch text.
            // Callers check for NULL first, so a value is always present here.
            const auto value = DateTime(index);
            return FormatDateTime(*value, column.def.kind, column.text);
        }
        case SQL_C_BINARY: {
            // Binary cells fill the buffer with no terminator, so a count above the width, or an
            // unknown count, means the value was cut.
            if (indicator == SQL_NO_TOTAL || indicator > column.width) ThrowCutValue(column, indicator);
            return std::string_view(cell, static_cast<size_t>(indicator));
        }
        default: {
            // Character cells keep one byte for the terminator, so a count above width - 1 means
            // truncation. Without a count, text that fills all width - 1 bytes is treated as cut.
            const SQLLEN limit = column.width - 1;
            if (indicator > limit) ThrowCutValue(column, indicator);
            if (indicator != SQL_NO_TOTAL) return std::string_view(cell, static_cast<size_t>(indicator));
            const size_t length = strnlen(cell, static_cast<size_t>(limit));
            if (length == static_cast<size_t>(limit)) ThrowCutValue(column, indicator);
            return std::string_view(cell, length);
        }
    }
}

// Reads a bound 64-bit cell directly, and NULL gives 0; any other column is converted by the base
// class.
int64_t TCliStatement::Int64(int index) {
    const TCliColumn& column = Current(index);
    if (!column.isLong && column.cType == SQL_C_SBIGINT) {
        if (Indicator(column) == SQL_NULL_DATA) return 0;
        int64_t value = 0;
        std::memcpy(&value, Cell(column), sizeof value);
        return value;
    }
    return TDBStatement::Int64(index);
}

double TCliStatement::Float(int index) {
    const TCliColumn& column = Current(index);
    // Integer columns go through Int64, so their bytes are converted from int64 and never read as
    // a double.
    if (!column.isLong && (column.cType == SQL_C_DOUBLE || column.cType == SQL_C_SBIGINT)) {
        if (Indicator(column) == SQL_NULL_DATA) return 0;
        if (column.cType == SQL_C_SBIGINT) return static_cast<double>(Int64(index));
        double value = 0;
        std::memcpy(&value, Cell(column), sizeof value);
        return value;
    }
    return TDBStatement::Float(index);
}

// Copies the driver's date and time structures field by field. Timestamp columns are fetched as
// text by ClassifyColumn, so they take the default branch and the base class handles them.
std::optional<TDBDateTime> TCliStatement::DateTime(int index) {
    const TCliColumn& column = Current(index);
    if (column.isLong) return TDBStatement::DateTime(index);
    if (Indicator(column) == SQL_NULL_DATA) return std::nullopt;
    TDBDateTime value;
    switch (column.cType) {
        case SQL_C_TYPE_DATE: {
            SQL_DATE_STRUCT date;
            std::memcpy(&date, Cell(column), sizeof date);
            value.year = date.year;
            value.month = date.month;
            value.day = date.day;
            return value;
        }
        case SQL_C_TYPE_TIME: {
            SQL_TIME_STRUCT time;
            std::memcpy(&time, Cell(column), sizeof time);
            value.hour = time.hour;
            value.minute = time.minute;
            value.second = time.second;
            return value;
        }
        case SQL_C_TYPE_TIMESTAMP: {
            SQL_TIMESTAMP_STRUCT stamp;
            std::memcpy(&stamp, Cell(column), sizeof stamp);
            value.year = stamp.year;
            value.month = stamp.month;
            value.day = stamp.day;
            value.hour = stamp.hour;
            value.minute = stamp.minute;
            value.second = stamp.second;
            value.fraction = stamp.fraction;
            return value;
        }
        default:
            return TDBStatement::DateTime(index);
    }
}

// ------------------------------------------------------------ metadata

std::unique_ptr<TDBRows> TCliConnection::QueryMetadata(TMetaKind kind, const TNameValueList& restrictions) {
    // Runs the CLI catalog function for the kind on a statement that lives only for this call, and
    // copies chosen columns into memory rows under the given output names. Table and column
    // restrictions are patterns with '_' and '%' escaped; SQLStatistics takes plain names, so
    // index queries build unescaped arguments.
    TCliStatement statement(*this);
    const TCliApi& cli = api();
    std::unique_ptr<TMemoryRows> result;
    // Copies the catalog result's columns (1-based ordinals) into the result.
    auto copy = [&](const std::vector<int>& ordinals, const std::function<bool()>& keep) {
        for (; !statement.Eof(); statement.Next()) {
            // An ordinal of 0 or less, or a NULL cell, gives a null entry. keep, when given, drops
            // the rows it rejects.
            if (keep && !keep()) continue;
            std::vector<std::optional<std::string>> row;
            for (int ordinal : ordinals) {
                if (ordinal <= 0 || statement.IsNull(ordinal - 1)) {
                    row.emplace_back();
                } else {
                    row.emplace_back(std::string(statement.Text(ordinal - 1)));
                }
            }
            result->AddRow(std::move(row));
        }
    };
    TCatalogArg schema = Arg(restrictions, "TABLE_SCHEMA", true);
    switch (kind) {
        case TMetaKind::Tables: {
            TCatalogArg table = Arg(restrictions, "TABLE_NAME", true);
            TCatalogArg type;
            // The table type is only trimmed and upper-cased; it is neither unquoted nor escaped.
            type.text = UpperCase(Trim(restrictions.Value("TABLE_TYPE")));
            type.given = !type.text.empty();
            statement.OpenCatalog([&](SQLHSTMT stmt) {
                return cli.Tables(stmt, nullptr, 0, schema.Pointer(), schema.Length(), table.Pointer(), table.Length(),
                                  type.Pointer(), type.Length());
            });
            result = std::make_unique<TMemoryRows>(
                std::vector<std::string>{"TABLE_CATALOG", "TABLE_SCHEMA", "TABLE_NAME", "TABLE_TYPE"});
            copy({1, 2, 3, 4}, {});
            break;
        }
        case TMetaKind::Columns: {
            TCatalogArg table = Arg(restrictions, "TABLE_NAME", true);
            TCatalogArg column = Arg(restrictions, "COLUMN_NAME", true);
            statement.OpenCatalog([&](SQLHSTMT stmt) {
                return cli.Columns(stmt, nullptr, 0, schema.Pointer(), schema.Length(), table.Pointer(), table.Length(),
                                   column.Pointer(), column.Length());
            });
            result = std::make_unique<TMemoryRows>(std::vector<std::string>{
                "TABLE_SCHEMA", "TABLE_NAME", "COLUMN_NAME", "POSITION", "DATA_TYPE", "DATA_LENGTH",
                "DATA_PRECISION", "DATA_SCALE", "NULLABLE", "DEFAULT_VALUE"});
            // TABLE_SCHEM, TABLE_NAME, COLUMN_NAME, ORDINAL_POSITION, TYPE_NAME,
            // COLUMN_SIZE (as length and precision), DECIMAL_DIGITS, NULLABLE, COLUMN_DEF.
            copy({2, 3, 4, 17, 6, 7, 7, 9, 11, 13}, {});
            break;
        }
        case TMetaKind::Indexes:
        case TMetaKind::IndexColumns: {
            TCatalogArg plainSchema = Arg(restrictions, "TABLE_SCHEMA", false);
            TCatalogArg table = Arg(restrictions, "TABLE_NAME", false);
            // The index name is applied after the call with SameText, because SQLStatistics takes
            // no index argument.
            const std::string index = UnquoteName(Trim(restrictions.Value("INDEX_NAME")));
            statement.OpenCatalog([&](SQLHSTMT stmt) {
                // SQL_INDEX_ALL returns non-unique indexes as well as unique ones; SQL_QUICK lets
                // the driver return statistics without computing them again.
                return cli.Statistics(stmt, nullptr, 0, plainSchema.Pointer(), plainSchema.Length(), table.Pointer(),
                                      table.Length(), SQL_INDEX_ALL, SQL_QUICK);
            });
            // TYPE (7) is SQL_TABLE_STAT for the row that describes the table.
            auto isIndexRow = [&] {
                // Index 6 is TYPE and index 5 is INDEX_NAME. Rows with no index name, or of the
                // table-statistics type, describe the table and are skipped.
                if (statement.IsNull(5) || statement.Int64(6) == SQL_TABLE_STAT) return false;
                return index.empty() || SameText(index, statement.Text(5));
            };
            if (kind == TMetaKind::IndexColumns) {
                result = std::make_unique<TMemoryRows>(
                    std::vector<std::string>{"TABLE_SCHEMA", "TABLE_NAME", "INDEX_NAME", "COLUMN_NAME",
                                             "COLUMN_POSITION", "SORT_ORDER", "UNIQUE"});
                for (; !statement.Eof(); statement.Next()) {
                    if (!isIndexRow()) continue;
                    // ASC_OR_DESC is "D" for a descending column; any other value, NULL included,
                    // is reported as ascending.
                    const bool descending = !statement.IsNull(9) && statement.Text(9) == "D";
                    // NON_UNIQUE (index 3) is 0 for a unique index, reported as UNIQUE "1"; index
                    // 7 is ORDINAL_POSITION and index 8 is COLUMN_NAME.
                    result->AddRow({std::string(statement.Text(1)), std::string(statement.Text(2)),
                                    std::string(statement.Text(5)), std::string(statement.Text(8)),
                                    std::string(statement.Text(7)), std::string(descending ? "DESC" : "ASC"),
                                    std::string(statement.Int64(3) == 0 ? "1" : "0")});
                }
            } else {
                result = std::make_unique<TMemoryRows>(
                    std::vector<std::string>{"TABLE_SCHEMA", "TABLE_NAME", "INDEX_NAME", "UNIQUE"});
                // An index has one row per column, so names already seen are skipped; the linear
                // search keeps the order in which names first appear.
                std::vector<std::string> seen;
                for (; !statement.Eof(); statement.Next()) {
                    if (!isIndexRow()) continue;
                    std::string name(statement.Text(5));
                    if (std::find(seen.begin(), seen.end(), name) != seen.end()) continue;
                    seen.push_back(name);
                    result->AddRow({std::string(statement.Text(1)), std::string(statement.Text(2)), name,
                                    std::string(statement.Int64(3) == 0 ? "1" : "0")});
                }
            }
            break;
        }
    }
    result->Open();
    return result;
}

}  // namespace

std::unique_ptr<TDBConnection> CreateCliConnection() { return std::make_unique<TCliConnection>(); }

// Loads the library of one folder, throwing when that fails, and returns its path so the caller
// can report which file was loaded.
std::string LoadCliLibraryInFolder(std::string_view cliDriverFolder) {
    const std::string path = CliLibraryInFolder(cliDriverFolder);
    LoadCliApi({path});
    return path;
}

// Lists the paths of every library loaded so far, in the map's sorted order, read under the same
// lock that loading takes.
std::vector<std::string> LoadedCliLibraries() {
    std::lock_guard lock(LoadedMutex());
    std::vector<std::string> paths;
    for (const auto& entry : LoadedApis()) paths.push_back(entry.first);
    return paths;
}

}  // namespace tessaport
