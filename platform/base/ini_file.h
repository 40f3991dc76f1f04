// Reading private profile (.ini) files the way GetPrivateProfileString does: sections and keys
// compared without regard to case, white space around keys and values ignored, one pair of
// surrounding quotes removed, the first occurrence winning.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

class IniFile {
public:
    // Loads the file; false when it cannot be read (the file is then empty and every read gives
    // its default). Files over 1 MiB are refused.
    bool Load(const std::string& path);
    // Takes the text directly (mainly for tests).
    void Parse(const std::string& text);

    // The value of `key` in `section`, cut to `maxLength` bytes, or `fallback` when absent.
    std::string GetString(const std::string& section, const std::string& key, const std::string& fallback,
                          std::size_t maxLength = 63) const;
    bool Has(const std::string& section, const std::string& key) const;

private:
    const std::string* Find(const std::string& section, const std::string& key) const;

    struct Entry {
        std::string section;
        std::string key;
        std::string value;
    };
    std::vector<Entry> entries_;
};
