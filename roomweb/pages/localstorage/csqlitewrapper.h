// The SQLite C API as the storage reaches it: loaded at run time from "sqlite3.DLL" and
// resolved by name, never linked. Each entry holds a fallback until the library gives the
// real function (and again once it is unloaded), so that a function missing from the
// library fails softly instead of calling through null; the entries without a fallback
// stay null then. One per storage; GUI thread only.
#pragma once

#include <windows.h>

#include <sqlite3.h>

namespace lumo::sqlite {
// The encryption key call of SQLite builds that have one; the system's header declares it
// only for those builds.
using KeyFunction = int (*)(sqlite3* db, const void* key, int bytes);
}  // namespace lumo::sqlite

class CSqliteWrapper {
public:
    CSqliteWrapper();
    ~CSqliteWrapper();

    CSqliteWrapper(const CSqliteWrapper&) = delete;
    CSqliteWrapper& operator=(const CSqliteWrapper&) = delete;

    // Loads the library once and resolves every entry; false (with a log line) when the
    // library cannot be loaded.
    bool LoadSqlite();
    // Gives the library back; the entries hold their fallbacks again.
    void UnloadSqlite();

    // The entries, in the order of the table.
    decltype(&::sqlite3_open) sqlite3_open;
    decltype(&::sqlite3_close) sqlite3_close;
    decltype(&::sqlite3_errmsg) sqlite3_errmsg;
    decltype(&::sqlite3_exec) sqlite3_exec;
    decltype(&::sqlite3_get_table) sqlite3_get_table;
    decltype(&::sqlite3_free_table) sqlite3_free_table;
    lumo::sqlite::KeyFunction sqlite3_key;
    decltype(&::sqlite3_prepare_v2) sqlite3_prepare_v2;
    decltype(&::sqlite3_step) sqlite3_step;
    decltype(&::sqlite3_data_count) sqlite3_data_count;
    decltype(&::sqlite3_reset) sqlite3_reset;
    decltype(&::sqlite3_bind_double) sqlite3_bind_double;
    decltype(&::sqlite3_bind_int) sqlite3_bind_int;
    decltype(&::sqlite3_bind_int64) sqlite3_bind_int64;
    decltype(&::sqlite3_bind_null) sqlite3_bind_null;
    decltype(&::sqlite3_bind_text) sqlite3_bind_text;
    decltype(&::sqlite3_bind_text16) sqlite3_bind_text16;
    decltype(&::sqlite3_bind_parameter_count) sqlite3_bind_parameter_count;
    decltype(&::sqlite3_column_blob) sqlite3_column_blob;
    decltype(&::sqlite3_column_bytes) sqlite3_column_bytes;
    decltype(&::sqlite3_column_bytes16) sqlite3_column_bytes16;
    decltype(&::sqlite3_column_double) sqlite3_column_double;
    decltype(&::sqlite3_column_int) sqlite3_column_int;
    decltype(&::sqlite3_column_int64) sqlite3_column_int64;
    decltype(&::sqlite3_column_text) sqlite3_column_text;
    decltype(&::sqlite3_column_text16) sqlite3_column_text16;
    decltype(&::sqlite3_column_type) sqlite3_column_type;
    decltype(&::sqlite3_column_value) sqlite3_column_value;
    decltype(&::sqlite3_finalize) sqlite3_finalize;
    decltype(&::sqlite3_column_name) sqlite3_column_name;
    decltype(&::sqlite3_column_name16) sqlite3_column_name16;
    decltype(&::sqlite3_column_count) sqlite3_column_count;
    decltype(&::sqlite3_open16) sqlite3_open16;
    decltype(&::sqlite3_free) sqlite3_free;
    decltype(&::sqlite3_busy_handler) sqlite3_busy_handler;
    decltype(&::sqlite3_libversion_number) sqlite3_libversion_number;

    HMODULE m_hSqliteLib = nullptr;

private:
    void _setFallbacks();
};
