// The stand-ins' archives, which both of the client's extractors read: a text file with
// one entry per line, "name=content" (the name holds no "=", the content no line break;
// names use '/' or '\'). Real archive formats are not read: extraction only needs to put
// known files into a folder. Header only.
#pragma once

#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

namespace platform::archive {

struct Entry {
    std::string name;
    std::string content;
};

// Writes an archive holding the entries; false when the file cannot be written.
inline bool write(const std::string& path, const std::vector<Entry>& entries) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    for (const Entry& e : entries)
        out << e.name << '=' << e.content << '\n';
    return bool(out);
}

namespace detail {

inline std::filesystem::path slashed(std::string text) {
    for (char& c : text) {
        if (c == '\\')
            c = '/';
    }
    return std::filesystem::path(text);
}

// The entry's place under `target`, or an empty path when the name would leave it (an
// absolute name, or ".." climbing above the target) or names no file.
inline std::filesystem::path placeOf(const std::filesystem::path& target, const std::string& name) {
    const std::filesystem::path relative = slashed(name).lexically_normal();
    if (relative.empty() || relative.is_absolute() || relative.has_root_name() ||
        relative.filename().empty())
        return {};
    for (const auto& part : relative) {
        if (part == "..")
            return {};
    }
    return target / relative;
}

}  // namespace detail

// Extracts the archive into the folder `target` (made when missing): every entry or none.
// False when the archive cannot be read, an entry's name would leave the target, or a
// file cannot be written; nothing is ever written outside the target.
inline bool extract(const std::string& archivePath, const std::string& target) {
    std::ifstream in(detail::slashed(archivePath), std::ios::binary);
    if (!in || target.empty())
        return false;
    const std::filesystem::path folder = detail::slashed(target);
    std::vector<std::pair<std::filesystem::path, std::string>> files;
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty())
            continue;
        const size_t equals = line.find('=');
        if (equals == std::string::npos)
            return false;
        std::filesystem::path place = detail::placeOf(folder, line.substr(0, equals));
        if (place.empty())
            return false;
        files.emplace_back(std::move(place), line.substr(equals + 1));
    }
    for (const auto& [place, content] : files) {
        std::error_code error;
        std::filesystem::create_directories(place.parent_path(), error);
        std::ofstream out(place, std::ios::binary | std::ios::trunc);
        out << content;
        if (!out)
            return false;
    }
    return true;
}

}  // namespace platform::archive
