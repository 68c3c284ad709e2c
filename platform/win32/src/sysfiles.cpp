/*
 * Reads machine files such as those under /proc, which tests may replace with a table of paths and
 * contents. While a table is set, every read goes to it, after an optional hook that gets the
 * path, and the file system is not touched; otherwise the reads go to the machine. On top of these
 * reads sit the listing of process ids from /proc, the parsing of "key: value" text and of
 * /proc/<pid>/stat lines, and the boot time. setSystemFiles and resetSystemFiles switch between
 * the two sources.
 */
#include "sysfiles.h"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <mutex>
#include <set>

#include "resets.h"
#include "win32/testing.h"

namespace {

struct Table {
    std::mutex mutex;
    bool set = false;
    // An ordered map keeps all the entries below a folder next to each other, after the folder's
    // own name.
    std::map<std::string, std::string, std::less<>> files;
    std::function<void(const std::string&)> hook;
};

Table& table() {
    static auto* t = new Table;
    return *t;
}

// Runs `fn(files)` under the table's lock when a table is set, after the hook; false
// without a table, so that the caller reads the machine.
template <typename Fn>
bool withTable(const std::string& path, Fn fn) {
    Table& t = table();
    // The hook is copied under the lock and called without it, so a hook may itself read files or
    // change the table without deadlocking on the non-recursive mutex.
    std::function<void(const std::string&)> hook;
    {
        std::lock_guard<std::mutex> lock(t.mutex);
        if (!t.set)
            return false;
        hook = t.hook;
    }
    if (hook)
        hook(path);
    std::lock_guard<std::mutex> lock(t.mutex);
    fn(t.files);
    return true;
}

// The table's files at or below `path` (a folder holds what lies below it).
bool tableHas(const std::map<std::string, std::string, std::less<>>& files,
              const std::string& path) {
    // lower_bound gives the path itself or the first key after it. For "/proc/1", the key
    // "/proc/1/stat" counts, but "/proc/12" does not, because the next character is not '/'.
    auto it = files.lower_bound(path);
    if (it == files.end())
        return false;
    return it->first == path ||
           (it->first.size() > path.size() && it->first.compare(0, path.size(), path) == 0 &&
            it->first[path.size()] == '/');
}

}  // namespace

namespace win32::detail {

// With a table, at most `size` bytes of the content are copied: a 10-byte entry read with a size
// of 4 returns 4. The result is -1 when the file cannot be opened or read.
long readSystemFile(const char* path, char* buffer, size_t size) {
    bool fromTable;
    {
        Table& t = table();
        std::lock_guard<std::mutex> lock(t.mutex);
        fromTable = t.set;
    }
    if (fromTable) {
        std::string content;
        if (!readSystemFile(std::string(path), content))
            return -1;
        const size_t n = std::min(size, content.size());
        std::memcpy(buffer, content.data(), n);
        return static_cast<long>(n);
    }
    const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return -1;
    size_t done = 0;
    bool failed = false;
    while (done < size) {
        const ssize_t n = ::read(fd, buffer + done, size - done);
        // A read of 0 is the end of the file, which returns the bytes read so far rather than an
        // error.
        if (n <= 0) {
            failed = n < 0;
            break;
        }
        done += static_cast<size_t>(n);
    }
    ::close(fd);
    return failed ? -1 : static_cast<long>(done);
}

// With a table, a path it lacks gives false without touching the machine. `content` is left as it
// was whenever false is returned before any read.
bool readSystemFile(const std::string& path, std::string& content) {
    bool found = false;
    if (withTable(path, [&](const auto& files) {
            auto it = files.find(path);
            if (it != files.end()) {
                content = it->second;
                found = true;
            }
        }))
        return found;
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    content.clear();
    char buffer[4096];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0) {
            ::close(fd);
            return false;
        }
        if (n == 0)
            break;
        content.append(buffer, static_cast<size_t>(n));
    }
    ::close(fd);
    return true;
}

// A table's content stands for the link's target. The result is empty when the link is missing or
// cannot be read, and at most 4096 bytes come back from the machine.
std::string readSystemLink(const std::string& path) {
    std::string target;
    if (withTable(path, [&](const auto& files) {
            auto it = files.find(path);
            if (it != files.end())
                target = it->second;
        }))
        return target;
    char buffer[4096];
    const ssize_t n = ::readlink(path.c_str(), buffer, sizeof buffer);
    return n > 0 ? std::string(buffer, static_cast<size_t>(n)) : std::string();
}

bool systemPathExists(const std::string& path) {
    bool found = false;
    // In a table, a path exists when it is a listed file or a folder above one.
    if (withTable(path, [&](const auto& files) { found = tableHas(files, path); }))
        return found;
    return ::access(path.c_str(), F_OK) == 0;
}

std::vector<std::string> listSystemFolder(const std::string& folder) {
    std::set<std::string> names;
    const std::string prefix = folder + '/';
    // With a table, each name is the first part after "folder/". "/proc/12/stat" and
    // "/proc/12/status" both give "12", once, through the set. "/proc/uptime" gives "uptime",
    // because npos makes substr run to the end.
    if (!withTable(folder, [&](const auto& files) {
            for (auto it = files.lower_bound(prefix);
                 it != files.end() && it->first.compare(0, prefix.size(), prefix) == 0; ++it) {
                const size_t end = it->first.find('/', prefix.size());
                names.insert(it->first.substr(prefix.size(), end - prefix.size()));
            }
        })) {
        DIR* dir = ::opendir(folder.c_str());
        if (!dir)
            return {};
        // "." and ".." are left out. A folder that cannot be opened gives an empty list.
        while (dirent* entry = ::readdir(dir)) {
            if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0)
                names.insert(entry->d_name);
        }
        ::closedir(dir);
    }
    return {names.begin(), names.end()};
}

std::vector<DWORD> systemProcessIds() {
    std::vector<DWORD> ids;
    for (const std::string& name : listSystemFolder("/proc")) {
        // Only names of all digits, up to 10 of them, are kept, so strtoull cannot overflow. The
        // range check then drops 0 and values above a DWORD.
        if (name.empty() || name.size() > 10 ||
            !std::all_of(name.begin(), name.end(), [](char c) { return c >= '0' && c <= '9'; }))
            continue;
        const unsigned long long id = std::strtoull(name.c_str(), nullptr, 10);
        if (id > 0 && id <= 0xFFFFFFFFull)
            ids.push_back(static_cast<DWORD>(id));
    }
    // The set sorts the names as strings ("10" before "9"), so the ids are sorted again as
    // numbers.
    std::sort(ids.begin(), ids.end());
    return ids;
}

// Finds the first line at or after *from whose name before ':' equals `key` once blanks before the
// colon are dropped; blanks at the start of a line are not dropped. The value is trimmed of blanks
// and '\r'. *from then points past that line, or to the end when nothing matched. Example:
// "Name:\tbash\n" with "Name" gives "bash".
bool fieldOf(const std::string& text, const char* key, std::string& value, size_t* from) {
    const size_t keyLength = std::strlen(key);
    size_t at = from ? *from : 0;
    while (at < text.size()) {
        size_t end = text.find('\n', at);
        if (end == std::string::npos)
            end = text.size();
        const size_t colon = text.find(':', at);
        // A colon found only on a later line lies past `end`, so this line is skipped.
        if (colon < end) {
            size_t nameEnd = colon;
            while (nameEnd > at && (text[nameEnd - 1] == ' ' || text[nameEnd - 1] == '\t'))
                --nameEnd;
            if (nameEnd - at == keyLength && text.compare(at, keyLength, key) == 0) {
                size_t first = colon + 1;
                while (first < end && (text[first] == ' ' || text[first] == '\t'))
                    ++first;
                size_t last = end;
                while (last > first &&
                       (text[last - 1] == ' ' || text[last - 1] == '\t' || text[last - 1] == '\r'))
                    --last;
                value.assign(text, first, last - first);
                if (from)
                    *from = end + 1;
                return true;
            }
        }
        at = end + 1;
    }
    if (from)
        *from = text.size();
    return false;
}

bool statFields(const std::string& text, std::string* name,
                std::vector<unsigned long long>& fields) {
    // The name runs from the first '(' to the last ')', so a name holding spaces or parentheses
    // stays whole. "12 (a b) S 1 -2" gives the name "a b" and the fields {'S', 1, -2}.
    const size_t open = text.find('(');
    const size_t close = text.rfind(')');
    if (open == std::string::npos || close == std::string::npos || close < open)
        return false;
    if (name)
        name->assign(text, open + 1, close - open - 1);
    fields.clear();
    const char* p = text.c_str() + close + 1;
    const char* end = text.c_str() + text.size();
    // The state is a letter; every field after it is a number.
    while (p < end && *p == ' ')
        ++p;
    if (p >= end)
        return false;
    fields.push_back(static_cast<unsigned char>(*p++));
    while (p < end) {
        while (p < end && *p == ' ')
            ++p;
        if (p >= end || *p == '\n')
            break;
        char* next = nullptr;
        // Negative numbers are parsed as signed values and stored in their unsigned form.
        const long long value = std::strtoll(p, &next, 10);
        if (next == p)
            return false;
        fields.push_back(static_cast<unsigned long long>(value));
        p = next;
    }
    return true;
}

unsigned long long clockTicksPerSecond() {
    static const long ticks = ::sysconf(_SC_CLK_TCK);
    // When sysconf fails, 100 ticks per second are assumed.
    return ticks > 0 ? static_cast<unsigned long long>(ticks) : 100;
}

namespace {

unsigned long long readBootTime() {
    std::string stat;
    if (!readSystemFile("/proc/stat", stat))
        return 0;
    // The leading newline keeps "btime" from matching in the middle of a line. The 7 skips
    // "\nbtime ". 0 means that no boot time was found.
    const size_t at = stat.find("\nbtime ");
    return at == std::string::npos ? 0 : std::strtoull(stat.c_str() + at + 7, nullptr, 10);
}

}  // namespace

// The machine's boot time does not change: it is read once (a table is read every time).
unsigned long long bootTime() {
    bool fromTable;
    {
        Table& t = table();
        std::lock_guard<std::mutex> lock(t.mutex);
        fromTable = t.set;
    }
    if (fromTable)
        return readBootTime();
    static const unsigned long long machine = readBootTime();
    return machine;
}

void resetSystemFiles() {
    std::function<void(const std::string&)> hook;  // released outside the lock
    Table& t = table();
    std::lock_guard<std::mutex> lock(t.mutex);
    t.set = false;
    t.files.clear();
    // The old hook moves into the local, which is destroyed after the lock_guard releases the
    // lock.
    hook.swap(t.hook);
}

}  // namespace win32::detail

namespace win32::testing {

void setSystemFiles(std::map<std::string, std::string> files) {
    Table& t = table();
    std::lock_guard<std::mutex> lock(t.mutex);
    // An empty map turns the table off and reads go back to the machine. With entries, any path
    // that is not listed is absent.
    t.set = !files.empty();
    t.files.clear();
    for (auto& [path, content] : files)
        t.files.emplace(path, std::move(content));
}

void setSystemFileHook(std::function<void(const std::string& path)> hook) {
    Table& t = table();
    std::lock_guard<std::mutex> lock(t.mutex);
    // The old hook ends up in the parameter and is destroyed on return, after the lock is
    // released. An empty function removes the hook.
    hook.swap(t.hook);
}

}  // namespace win32::testing
