#include "kzbase/nameid.h"

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "kzbase/testing.h"

namespace {

struct NameTable {
    std::mutex mutex;
    std::map<std::wstring, NAME_ID> ids;
    // Index id - 1; each name is allocated once and never moves, so query_name's
    // pointers stay valid.
    std::vector<std::unique_ptr<std::wstring>> names;
    int insertCalls = 0;
};

NameTable& table() {
    static NameTable* t = new NameTable;  // used by other libraries' static initialisers
    return *t;
}

}  // namespace

// Partly emulated: names are never dropped; past 65535 names the id is 0.
NAME_ID insert_name_id(const wchar_t* name) {
    NameTable& t = table();
    std::lock_guard<std::mutex> lock(t.mutex);
    ++t.insertCalls;
    if (!name)
        return 0;
    auto it = t.ids.find(name);
    if (it != t.ids.end())
        return it->second;
    if (t.names.size() >= 0xFFFF)
        return 0;
    t.names.push_back(std::make_unique<std::wstring>(name));
    NAME_ID id = static_cast<NAME_ID>(t.names.size());
    t.ids.emplace(name, id);
    return id;
}

const wchar_t* query_name(NAME_ID id) {
    NameTable& t = table();
    std::lock_guard<std::mutex> lock(t.mutex);
    if (id == 0 || id > t.names.size())
        return nullptr;
    return t.names[id - 1]->c_str();
}

namespace kzbase::testing {

int insertNameIdCalls() {
    NameTable& t = table();
    std::lock_guard<std::mutex> lock(t.mutex);
    return t.insertCalls;
}

}  // namespace kzbase::testing
