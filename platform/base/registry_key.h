// The settings store the programs share, shaped like a registry key under HKEY_CURRENT_USER.
//
// Where it lives: a key path "Software\Quenta\A\B" is the folder
// "$XDG_CONFIG_HOME/Quenta/A/B" ("~/.config" when XDG_CONFIG_HOME is unset, empty or not absolute).
// Each key is one folder; its sub-keys are its sub-folders, and its values are in one file of the
// folder named ".values". Key names may not start with '.', so no key can take that name. A test
// points the store elsewhere by setting XDG_CONFIG_HOME.
//
// The ".values" file is UTF-8 text:
//     QuentaSettings 1\n
//     <type>\t<name>\t<data>\n      one line a value, any order, no name twice
// where <type> is "dword" (data: decimal 0..4294967295, no sign, no leading zeros), "sz" (data: the
// text) or "binary" (data: two lowercase hex digits a byte, empty for no bytes). In names and texts
// a backslash is written "\\" and every byte below 0x20 and 0x7F as "\xHH" (two lowercase hex
// digits), so a line never holds a raw tab or line break. An empty name is the key's default value.
// A file that breaks any of this, or is larger than kMaxStoreBytes, is read as holding no values;
// the next write to that key replaces it with a sound file. Every write rewrites the whole file
// through WriteFileAtomically, so a write that fails leaves the old values as they were.
// Writers take an flock on the folder's ".lock" file while they read, change and write ".values".
//
// Names (key names and value names) are UTF-8; a name with '/', invalid UTF-8, or a key name that is
// empty, "..", or starts with '.', is refused with 87. Key paths must begin "Software\Quenta".
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

class CRegistryKey {
public:
    // Access rights as the registry names them; a key opened without a right refuses the
    // operations that need it with 5.
    static constexpr unsigned kQueryValue = 0x0001;
    static constexpr unsigned kSetValue = 0x0002;
    static constexpr unsigned kCreateSubKey = 0x0004;
    static constexpr unsigned kEnumerateSubKeys = 0x0008;
    static constexpr unsigned kRead = 0x20019;
    static constexpr unsigned kWrite = 0x20006;
    static constexpr unsigned kAllAccess = 0xF003F;

    // A values file larger than this is damaged; a write that would make it larger is refused (87).
    static constexpr std::size_t kMaxStoreBytes = 1u << 20;

    CRegistryKey() = default;
    ~CRegistryKey() = default;
    CRegistryKey(const CRegistryKey&) = delete;
    CRegistryKey& operator=(const CRegistryKey&) = delete;

    // Every operation returns non-zero for success and 0 for failure; LastError() then tells the
    // Windows error code: 2 a missing key or value, 5 no right or a key that still has sub-keys,
    // 6 the key is not open, 87 a null or refused argument, 1630 a value of another type.

    // Opens the key, creating it and the keys above it when missing, with all access.
    int Create(const char* keyPath);
    // Opens an existing key with the given access rights; a missing key fails with 2.
    int Open(const char* keyPath, unsigned access);
    int Close();
    bool IsOpen() const { return !folder_.empty(); }

    // Deletes a sub-key (a relative path "A\B") and its values; one with sub-keys is refused with 5.
    int DeleteSubKey(const char* subKey);
    // The text stays in this object's buffer until the next string read or Close.
    int QueryString(const char* name, const char*& text);
    int SetString(const char* name, const char* text);
    int QueryDword(const char* name, std::uint32_t& value);
    int SetDword(const char* name, std::uint32_t value);
    // The bytes stay in this object's buffer until the next binary read or Close.
    int QueryBinary(const char* name, const void*& data, std::size_t& size);
    int SetBinary(const char* name, const void* data, std::size_t size);
    int DeleteValue(const char* name);
    // Non-zero when the key has no sub-keys.
    int HasNoSubKeys();

    int LastError() const { return lastError_; }

private:
    int Fail(int error);
    int Succeed();
    bool Usable(unsigned right);
    int QueryTyped(const char* name, char type, std::string& data);
    int SetTyped(const char* name, char type, std::string data);

    std::string folder_;  // empty while closed
    unsigned access_ = 0;
    std::string stringBuffer_;
    std::string binaryBuffer_;
    int lastError_ = 0;
};
