// The F and FL rows of bench/run: the fastest a copy into SQLite can be when
// every row goes through its own prepared INSERT and a commit follows every
// 1000 rows, as Tessaport's writer must (each row can fail alone and go to
// the bad-row file). No parsing, no conversion, one thread: each value read
// from the source file is bound as it is, without a copy. The target uses the same journal
// settings as a Tessaport bulk write (write-ahead log, synchronous=NORMAL,
// checkpoints every 10,000 pages, the former journal mode back at the end).
//
//   tessaport_insert_floor SOURCE.db TARGET.db TABLE
#include <sqlite3.h>

#include <cstdio>
#include <string>

namespace {

constexpr int kCommitRows = 1000;

bool Check(sqlite3* db, int rc, const char* what) {
    if (rc == SQLITE_OK || rc == SQLITE_DONE || rc == SQLITE_ROW) return true;
    std::fprintf(stderr, "tessaport_insert_floor: %s: %s\n", what, sqlite3_errmsg(db));
    return false;
}

bool Exec(sqlite3* db, const std::string& sql) {
    return Check(db, sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), sql.c_str());
}

std::string Quoted(const std::string& name) {
    std::string out = "\"";
    for (char c : name) {
        out += c;
        if (c == '"') out += '"';
    }
    return out + "\"";
}

struct TStatement {
    sqlite3_stmt* handle = nullptr;
    ~TStatement() { sqlite3_finalize(handle); }
};

struct TDatabase {
    sqlite3* handle = nullptr;
    ~TDatabase() { sqlite3_close_v2(handle); }
};

// Binds the source row's value without a copy: it stays in place until the
// insert has run.
void BindAsItIs(sqlite3_stmt* write, int parameter, sqlite3_stmt* read, int column) {
    switch (sqlite3_column_type(read, column)) {
        case SQLITE_INTEGER: sqlite3_bind_int64(write, parameter, sqlite3_column_int64(read, column)); return;
        case SQLITE_FLOAT: sqlite3_bind_double(write, parameter, sqlite3_column_double(read, column)); return;
        case SQLITE_TEXT: {
            const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(read, column));
            sqlite3_bind_text(write, parameter, text, sqlite3_column_bytes(read, column), SQLITE_STATIC);
            return;
        }
        case SQLITE_BLOB: {
            const void* bytes = sqlite3_column_blob(read, column);
            sqlite3_bind_blob(write, parameter, bytes, sqlite3_column_bytes(read, column), SQLITE_STATIC);
            return;
        }
        default: sqlite3_bind_null(write, parameter); return;
    }
}

int Copy(const char* sourcePath, const char* targetPath, const std::string& table) {
    TDatabase source;
    TDatabase target;
    const int flags = SQLITE_OPEN_NOMUTEX;
    if (!Check(source.handle, sqlite3_open_v2(sourcePath, &source.handle, SQLITE_OPEN_READONLY | flags, nullptr),
               sourcePath) ||
        !Check(target.handle, sqlite3_open_v2(targetPath, &target.handle, SQLITE_OPEN_READWRITE | flags, nullptr),
               targetPath))
        return 1;
    TStatement select;
    if (!Check(source.handle,
               sqlite3_prepare_v2(source.handle, ("select * from " + Quoted(table)).c_str(), -1, &select.handle,
                                  nullptr),
               "select"))
        return 1;
    const int columns = sqlite3_column_count(select.handle);
    std::string insert = "insert into " + Quoted(table) + " values (";
    for (int i = 0; i < columns; ++i) insert += i == 0 ? "?" : ", ?";
    insert += ")";
    TStatement write;
    if (!Check(target.handle, sqlite3_prepare_v2(target.handle, insert.c_str(), -1, &write.handle, nullptr), "insert"))
        return 1;
    if (!Exec(target.handle, "PRAGMA journal_mode=WAL") || !Exec(target.handle, "PRAGMA wal_autocheckpoint=10000") ||
        !Exec(target.handle, "PRAGMA synchronous=NORMAL") || !Exec(target.handle, "BEGIN"))
        return 1;
    long rows = 0;
    int rc = SQLITE_ROW;
    while ((rc = sqlite3_step(select.handle)) == SQLITE_ROW) {
        for (int i = 0; i < columns; ++i) BindAsItIs(write.handle, i + 1, select.handle, i);
        if (!Check(target.handle, sqlite3_step(write.handle), "insert")) return 1;
        sqlite3_reset(write.handle);
        if (++rows % kCommitRows == 0 && (!Exec(target.handle, "COMMIT") || !Exec(target.handle, "BEGIN"))) return 1;
    }
    if (!Check(source.handle, rc, "select") || !Exec(target.handle, "COMMIT") ||
        !Exec(target.handle, "PRAGMA journal_mode=DELETE"))
        return 1;
    std::printf("%ld rows\n", rows);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: tessaport_insert_floor SOURCE.db TARGET.db TABLE\n");
        return 2;
    }
    return Copy(argv[1], argv[2], argv[3]);
}
