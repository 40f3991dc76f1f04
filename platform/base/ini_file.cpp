/*
 * Parses .ini text into a flat list of section, key and value entries kept in file order. Load
 * reads the file and hands its text to Parse, which replaces any earlier entries. Every lookup
 * scans that list for the first entry whose section and key match without regard to case, so a
 * later duplicate is never seen.
 */
#include "ini_file.h"

#include "file.h"

#include <algorithm>
#include <cctype>
#include <sstream>

namespace {

std::string Trim(const std::string& s) {
    std::size_t b = 0, e = s.size();
    while (b < e && std::isspace(static_cast<unsigned char>(s[b]))) ++b;
    while (e > b && std::isspace(static_cast<unsigned char>(s[e - 1]))) --e;
    return s.substr(b, e - b);
}

bool EqualNoCase(const std::string& a, const std::string& b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

}  // namespace

bool IniFile::Load(const std::string& path) {
    std::string text;
    if (ReadWholeFile(path.c_str(), text, std::uint64_t{1} << 20) != 0) {
        // A file that cannot be read still clears the earlier entries, so every lookup then falls
        // back to its default.
        Parse({});
        return false;
    }
    Parse(text);
    return true;
}

void IniFile::Parse(const std::string& text) {
    entries_.clear();
    std::istringstream in(text);
    std::string line, section;
    bool inSection = false;
    while (std::getline(in, line)) {
        std::string t = Trim(line);
        if (t.empty() || t[0] == ';') continue;
        if (t[0] == '[') {
            std::size_t close = t.find(']');
            // Without a closing bracket the rest of the line is the name; "[ Main ]" gives the
            // section name Main.
            section = Trim(t.substr(1, close == std::string::npos ? std::string::npos : close - 1));
            inSection = true;
            continue;
        }
        // Pairs that come before the first section header are dropped.
        if (!inSection) continue;
        std::size_t eq = t.find('=');
        if (eq == std::string::npos) continue;
        std::string value = Trim(t.substr(eq + 1));
        // Only a matching pair of quotes is stripped: 'x' becomes x, while a value opening with '
        // and closing with " keeps both.
        if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
            value = value.substr(1, value.size() - 2);
        entries_.push_back({section, Trim(t.substr(0, eq)), value});
    }
}

const std::string* IniFile::Find(const std::string& section, const std::string& key) const {
    for (const Entry& e : entries_)
        if (EqualNoCase(e.section, section) && EqualNoCase(e.key, key)) return &e.value;
    return nullptr;
}

std::string IniFile::GetString(const std::string& section, const std::string& key, const std::string& fallback,
                               std::size_t maxLength) const {
    const std::string* value = Find(section, key);
    const std::string& chosen = value != nullptr ? *value : fallback;
    // The found value and the fallback are cut the same way, so with the default of 63 a 100-byte
    // value comes back as its first 63 bytes.
    return chosen.substr(0, maxLength);
}

bool IniFile::Has(const std::string& section, const std::string& key) const { return Find(section, key) != nullptr; }
