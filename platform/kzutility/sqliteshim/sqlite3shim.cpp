// The recording SQLite shim (kzutility::testing::kSqliteShim): exports the SQLite calls
// that the system makes, records the statements through the utility stand-in, and passes
// every call on to the system's SQLite, opened privately.
#include <dlfcn.h>
#include <sqlite3.h>

#include <cstdlib>
#include <cstring>

#include "kzutility/testing.h"

namespace {

// Opened once, on first use. RTLD_LOCAL keeps the system library's symbols from being used to
// resolve later loads, so they do not take the place of this library's exports of the same names.
// Null when it cannot be loaded.
void* realLibrary() {
    static void* handle = dlopen("libsqlite3.so.0", RTLD_NOW | RTLD_LOCAL);
    return handle;
}

// The system's function of the same name.
template <typename F>
F real(const char* name) {
    // Looked up again on every call. A missing library or symbol aborts the process instead of
    // answering an SQLite error code.
    void* library = realLibrary();
    void* symbol = library ? dlsym(library, name) : nullptr;
    if (!symbol)
        std::abort();
    return reinterpret_cast<F>(symbol);
}

// decltype of SQLite's own declaration gives the pointer type, so each forwarded call is checked
// against the header's signature.
#define REAL(name) real<decltype(&::name)>(#name)

}  // namespace

extern "C" {

int sqlite3_open(const char* filename, sqlite3** db) {
    return REAL(sqlite3_open)(filename, db);
}

int sqlite3_close(sqlite3* db) {
    return REAL(sqlite3_close)(db);
}

const char* sqlite3_errmsg(sqlite3* db) {
    return REAL(sqlite3_errmsg)(db);
}

int sqlite3_exec(sqlite3* db, const char* sql, int (*callback)(void*, int, char**, char**),
                 void* context, char** error) {
    // Recorded before the call is passed on, so statements that then fail are recorded too. A null
    // statement is recorded as empty.
    kzutility::testing::recordSqlCall("sqlite3_exec", sql ? sql : "");
    return REAL(sqlite3_exec)(db, sql, callback, context, error);
}

int sqlite3_prepare_v2(sqlite3* db, const char* sql, int bytes, sqlite3_stmt** statement,
                       const char** tail) {
    // A negative byte count means the text runs to its terminator, as SQLite reads it; otherwise
    // exactly that many bytes are taken. Example: "SELECT 1;" with -1 records 9 characters.
    const size_t length = !sql ? 0 : bytes < 0 ? std::strlen(sql) : static_cast<size_t>(bytes);
    kzutility::testing::recordSqlCall("sqlite3_prepare_v2", std::string(sql ? sql : "", length));
    return REAL(sqlite3_prepare_v2)(db, sql, bytes, statement, tail);
}

int sqlite3_step(sqlite3_stmt* statement) {
    // sqlite3_sql gives the prepared statement's text, so each step of one statement records the
    // same text.
    const char* sql = REAL(sqlite3_sql)(statement);
    kzutility::testing::recordSqlCall("sqlite3_step", sql ? sql : "");
    return REAL(sqlite3_step)(statement);
}

int sqlite3_reset(sqlite3_stmt* statement) {
    return REAL(sqlite3_reset)(statement);
}

int sqlite3_finalize(sqlite3_stmt* statement) {
    return REAL(sqlite3_finalize)(statement);
}

void sqlite3_free(void* memory) {
    REAL(sqlite3_free)(memory);
}

int sqlite3_bind_text(sqlite3_stmt* statement, int index, const char* text, int bytes,
                      void (*destructor)(void*)) {
    return REAL(sqlite3_bind_text)(statement, index, text, bytes, destructor);
}

int sqlite3_column_count(sqlite3_stmt* statement) {
    return REAL(sqlite3_column_count)(statement);
}

const char* sqlite3_column_name(sqlite3_stmt* statement, int column) {
    return REAL(sqlite3_column_name)(statement, column);
}

const unsigned char* sqlite3_column_text(sqlite3_stmt* statement, int column) {
    return REAL(sqlite3_column_text)(statement, column);
}

int sqlite3_column_bytes(sqlite3_stmt* statement, int column) {
    return REAL(sqlite3_column_bytes)(statement, column);
}

int sqlite3_libversion_number() {
    return REAL(sqlite3_libversion_number)();
}

}  // extern "C"
