/*
 * Resolves a fixed set of SQLite C API functions from sqlite3.DLL at run time into
 * function-pointer members of the same names. The constructor fills every member with a fallback
 * first, so calls made before LoadSqlite, after a failed load or after UnloadSqlite reach stubs
 * instead of the library. LoadSqlite loads the library once and overwrites each member the library
 * exports; UnloadSqlite puts the fallbacks back before freeing it, and the destructor unloads. The
 * entry list is matched to members by name, so a new entry needs a member of the same name.
 */
#include "roomweb/pages/localstorage/csqlitewrapper.h"

#include "kzutility/system.h"
#include "roomweb/core/logrecord.h"

static const char* const kTag = "LumoAdo";

// Every entry, in the order of the table.
#define LUMO_SQLITE_ENTRIES(X)      \
    X(sqlite3_open)                 \
    X(sqlite3_close)                \
    X(sqlite3_errmsg)               \
    X(sqlite3_exec)                 \
    X(sqlite3_get_table)            \
    X(sqlite3_free_table)           \
    X(sqlite3_key)                  \
    X(sqlite3_prepare_v2)           \
    X(sqlite3_step)                 \
    X(sqlite3_data_count)           \
    X(sqlite3_reset)                \
    X(sqlite3_bind_double)          \
    X(sqlite3_bind_int)             \
    X(sqlite3_bind_int64)           \
    X(sqlite3_bind_null)            \
    X(sqlite3_bind_text)            \
    X(sqlite3_bind_text16)          \
    X(sqlite3_bind_parameter_count) \
    X(sqlite3_column_blob)          \
    X(sqlite3_column_bytes)         \
    X(sqlite3_column_bytes16)       \
    X(sqlite3_column_double)        \
    X(sqlite3_column_int)           \
    X(sqlite3_column_int64)         \
    X(sqlite3_column_text)          \
    X(sqlite3_column_text16)        \
    X(sqlite3_column_type)          \
    X(sqlite3_column_value)         \
    X(sqlite3_finalize)             \
    X(sqlite3_column_name)          \
    X(sqlite3_column_name16)        \
    X(sqlite3_column_count)         \
    X(sqlite3_open16)               \
    X(sqlite3_free)                 \
    X(sqlite3_busy_handler)         \
    X(sqlite3_libversion_number)

CSqliteWrapper::CSqliteWrapper() {
    _setFallbacks();
}

CSqliteWrapper::~CSqliteWrapper() {
    UnloadSqlite();
}

// Captureless lambdas convert to plain function pointers. Most stubs report 1, which SQLite
// defines as SQLITE_ERROR, so open, prepare and step fail instead of giving a row or done, and the
// text, name and value getters return null. bind_parameter_count, column_text, busy_handler and
// libversion_number are set to null, so without a loaded library a caller has to check them before
// calling.
void CSqliteWrapper::_setFallbacks() {
    sqlite3_open = [](const char*, sqlite3**) { return 1; };
    sqlite3_close = [](sqlite3*) { return 1; };
    sqlite3_errmsg = [](sqlite3*) -> const char* { return nullptr; };
    sqlite3_exec = [](sqlite3*, const char*, int (*)(void*, int, char**, char**), void*, char**) {
        return 1;
    };
    sqlite3_get_table = [](sqlite3*, const char*, char***, int*, int*, char**) { return 1; };
    sqlite3_free_table = [](char**) {};
    sqlite3_key = [](sqlite3*, const void*, int) { return 1; };
    sqlite3_prepare_v2 = [](sqlite3*, const char*, int, sqlite3_stmt**, const char**) { return 1; };
    sqlite3_step = [](sqlite3_stmt*) { return 1; };
    sqlite3_data_count = [](sqlite3_stmt*) { return 0; };
    sqlite3_reset = [](sqlite3_stmt*) { return 1; };
    sqlite3_bind_double = [](sqlite3_stmt*, int, double) { return 1; };
    sqlite3_bind_int = [](sqlite3_stmt*, int, int) { return 1; };
    sqlite3_bind_int64 = [](sqlite3_stmt*, int, sqlite3_int64) { return 1; };
    sqlite3_bind_null = [](sqlite3_stmt*, int) { return 1; };
    sqlite3_bind_text = [](sqlite3_stmt*, int, const char*, int, void (*)(void*)) { return 1; };
    sqlite3_bind_text16 = [](sqlite3_stmt*, int, const void*, int, void (*)(void*)) { return 1; };
    sqlite3_bind_parameter_count = nullptr;
    sqlite3_column_blob = [](sqlite3_stmt*, int) -> const void* { return nullptr; };
    sqlite3_column_bytes = [](sqlite3_stmt*, int) { return 1; };
    sqlite3_column_bytes16 = [](sqlite3_stmt*, int) { return 1; };
    sqlite3_column_double = [](sqlite3_stmt*, int) { return 1.0; };
    sqlite3_column_int = [](sqlite3_stmt*, int) { return 1; };
    sqlite3_column_int64 = [](sqlite3_stmt*, int) -> sqlite3_int64 { return 1; };
    sqlite3_column_text = nullptr;
    sqlite3_column_text16 = [](sqlite3_stmt*, int) -> const void* { return nullptr; };
    sqlite3_column_type = [](sqlite3_stmt*, int) { return 1; };
    sqlite3_column_value = [](sqlite3_stmt*, int) -> sqlite3_value* { return nullptr; };
    sqlite3_finalize = [](sqlite3_stmt*) { return 1; };
    sqlite3_column_name = [](sqlite3_stmt*, int) -> const char* { return nullptr; };
    sqlite3_column_name16 = [](sqlite3_stmt*, int) -> const void* { return nullptr; };
    sqlite3_column_count = [](sqlite3_stmt*) { return 1; };
    sqlite3_open16 = [](const void*, sqlite3**) { return 1; };
    sqlite3_free = [](void*) {};
    sqlite3_busy_handler = nullptr;
    sqlite3_libversion_number = nullptr;
}

// Loaded without the current folder in the search, so that a "sqlite3.DLL" lying in
// whatever folder the process was started from is never taken.
bool CSqliteWrapper::LoadSqlite() {
    // A second call with the library loaded returns true without loading or resolving again.
    if (m_hSqliteLib)
        return true;
    m_hSqliteLib =
        kzutility::system::loadLibraryEx(L"sqlite3.DLL", LOAD_LIBRARY_SEARCH_DEFAULT_DIRS);
    // On failure the fallbacks stay in place.
    if (!m_hSqliteLib) {
        LUMO_LOG(kTag, 1) << "m_hSqliteLib load fail";
        return false;
    }
#define LUMO_SQLITE_RESOLVE(name)                              \
    if (FARPROC address = GetProcAddress(m_hSqliteLib, #name)) \
        name = reinterpret_cast<decltype(name)>(reinterpret_cast<void*>(address));
    // Each member is looked up by its own name; an export the library lacks keeps its stub or
    // null, and LoadSqlite still returns true. The cast goes through void* to turn FARPROC into
    // the member's pointer type.
    LUMO_SQLITE_ENTRIES(LUMO_SQLITE_RESOLVE)
#undef LUMO_SQLITE_RESOLVE
    return true;
}

void CSqliteWrapper::UnloadSqlite() {
    if (!m_hSqliteLib)
        return;
    // The fallbacks are restored before FreeLibrary, so no member points into the module once it
    // is unloaded.
    _setFallbacks();
    FreeLibrary(m_hSqliteLib);
    // Clearing the handle lets a later LoadSqlite load the library again.
    m_hSqliteLib = nullptr;
}
