// Profile files read whole, changed line by line and written back. Lines keep their
// text; only the ones changed are made anew, with Windows line ends.
#include <windows.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "errors.h"
#include "wide.h"

namespace {

std::string trim(const std::string& s) {
    const size_t first = s.find_first_not_of(" \t");
    if (first == std::string::npos)
        return std::string();
    return s.substr(first, s.find_last_not_of(" \t") - first + 1);
}

bool sameName(const std::string& a, const std::string& b) {
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [](unsigned char x, unsigned char y) {
               return std::tolower(x) == std::tolower(y);
           });
}

// The section a line opens ("[name]" with blanks around), or false.
bool sectionOf(const std::string& line, std::string& name) {
    const std::string t = trim(line);
    if (t.empty() || t.front() != '[')
        return false;
    const size_t close = t.find(']');
    name = trim(t.substr(1, close == std::string::npos ? std::string::npos : close - 1));
    return true;
}

bool keyIs(const std::string& line, const std::string& key) {
    const size_t eq = line.find('=');
    return eq != std::string::npos && sameName(trim(line.substr(0, eq)), key);
}

std::vector<std::string> readLines(const std::string& content) {
    std::vector<std::string> lines;
    std::istringstream in(content);
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        lines.push_back(line);
    }
    return lines;
}

}  // namespace

extern "C" {

// Partly emulated: texts are UTF-8, case is folded for ASCII letters only, and a bare file
// name is taken from the current folder instead of the Windows folder.
BOOL WritePrivateProfileStringW(LPCWSTR appName, LPCWSTR keyName, LPCWSTR value, LPCWSTR fileName) {
    if (!fileName) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // Without a section the call only flushes, and nothing is cached here.
    if (!appName)
        return TRUE;
    std::string path = win32::detail::toUtf8(fileName);
    std::replace(path.begin(), path.end(), '\\', '/');
    struct stat st {};
    const bool exists = stat(path.c_str(), &st) == 0;
    if (exists && S_ISDIR(st.st_mode)) {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    std::string content;
    if (exists) {
        std::ifstream in(path, std::ios::binary);
        content.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    std::vector<std::string> lines = readLines(content);
    const std::string section = win32::detail::toUtf8(appName);

    // The section's header line and the end of its lines.
    size_t begin = lines.size();
    size_t end = lines.size();
    for (size_t i = 0; i < lines.size(); ++i) {
        std::string name;
        if (!sectionOf(lines[i], name))
            continue;
        if (begin != lines.size()) {
            end = i;
            break;
        }
        if (sameName(name, section))
            begin = i;
    }

    if (!keyName) {
        if (begin == lines.size())
            return TRUE;
        lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(begin),
                    lines.begin() + static_cast<std::ptrdiff_t>(end));
    } else {
        const std::string key = win32::detail::toUtf8(keyName);
        size_t at = begin == lines.size() ? lines.size() : begin + 1;
        for (; at < end && !keyIs(lines[at], key); ++at) {
        }
        if (!value) {
            if (at >= end)
                return TRUE;
            lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(at));
        } else {
            const std::string entry = key + "=" + win32::detail::toUtf8(value);
            if (begin == lines.size()) {
                lines.push_back("[" + section + "]");
                lines.push_back(entry);
            } else if (at < end) {
                lines[at] = entry;
            } else {
                // After the section's last line that is not blank.
                size_t last = end;
                while (last > begin + 1 && trim(lines[last - 1]).empty())
                    --last;
                lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(last), entry);
            }
        }
    }

    std::string out;
    for (const std::string& line : lines)
        out += line + "\r\n";
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
        SetLastError(win32::detail::errorOfMaking(errno));
        return FALSE;
    }
    size_t done = 0;
    while (done < out.size()) {
        const ssize_t n = write(fd, out.data() + done, out.size() - done);
        if (n < 0) {
            const int error = errno;
            close(fd);
            SetLastError(win32::detail::errorOfMaking(error));
            return FALSE;
        }
        done += static_cast<size_t>(n);
    }
    close(fd);
    return TRUE;
}

}  // extern "C"
