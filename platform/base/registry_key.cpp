/*
 * Keeps registry-style keys as folders under the user's config folder, each holding its values in
 * one escaped text file. Create and Open turn a key path into a folder and remember it with its
 * access rights. Every later call checks the handle through Usable, and Fail or Succeed set
 * lastError_ and give 0 or 1. A query reads and parses the whole values file each time, while a
 * set or delete holds KeyLock across the read, the change and a full rewrite through WriteValues.
 * Any fault in the file makes it read as empty.
 */
#include "registry_key.h"

#include "error_codes.h"
#include "file.h"

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <map>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

// Both names begin with '.', which SplitKeyPath refuses as a key name, so no sub-key folder can
// take either name.
constexpr char kValuesFile[] = ".values";
constexpr char kLockFile[] = ".lock";
// ParseValues requires the file to begin with exactly these bytes, line break included.
constexpr char kHeader[] = "QuentaSettings 1\n";
constexpr char kDword = 'd';
constexpr char kString = 's';
constexpr char kBinary = 'b';

// Values maps each name to one StoredValue; std::map keeps names unique and sorted, so
// FormatValues writes them in byte order of name.
struct StoredValue {
    char type;
    std::string data;  // a DWORD as 4 little-endian bytes, a text as its bytes, binary as is
};
using Values = std::map<std::string, StoredValue>;

// A lead byte announces 1 to 3 continuation bytes; overlong forms, code points above 0x10FFFF and
// surrogates fail. For example C3 A9 decodes to 0xE9 and passes, while C0 80 decodes to 0, below
// 0x80, and fails.
bool IsValidUtf8(const std::string& s) {
    std::size_t i = 0;
    while (i < s.size()) {
        const auto c = static_cast<unsigned char>(s[i]);
        std::size_t extra = 0;
        std::uint32_t code = 0;
        if (c < 0x80) { ++i; continue; }
        if ((c & 0xE0) == 0xC0) { extra = 1; code = c & 0x1F; }
        else if ((c & 0xF0) == 0xE0) { extra = 2; code = c & 0x0F; }
        else if ((c & 0xF8) == 0xF0) { extra = 3; code = c & 0x07; }
        else return false;
        // The last continuation byte, at i + extra, must lie inside the string; a lead byte at the
        // very end fails here.
        if (i + extra >= s.size()) return false;
        for (std::size_t k = 1; k <= extra; ++k) {
            const auto t = static_cast<unsigned char>(s[i + k]);
            if ((t & 0xC0) != 0x80) return false;
            code = (code << 6) | (t & 0x3F);
        }
        // The smallest code point each length may carry; anything smaller is an overlong encoding.
        static constexpr std::uint32_t kSmallest[] = {0, 0x80, 0x800, 0x10000};
        if (code < kSmallest[extra] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return false;
        i += extra + 1;
    }
    return true;
}

bool IsValidValueName(const char* name) {
    const std::string s = name;
    return s.find('/') == std::string::npos && IsValidUtf8(s);
}

// Splits "A\B\C" into its names, refusing any that could leave the folder or clash with the
// values file.
bool SplitKeyPath(const char* path, std::vector<std::string>& names) {
    names.clear();
    const std::string s = path;
    if (!IsValidUtf8(s) || s.find('/') != std::string::npos) return false;
    std::size_t start = 0;
    while (true) {
        const std::size_t end = s.find('\\', start);
        std::string name = s.substr(start, end == std::string::npos ? std::string::npos : end - start);
        // An empty name comes from a leading, trailing or doubled backslash; a leading '.' covers
        // "." and ".." and the values and lock file names. "A\B" gives {A, B}.
        if (name.empty() || name[0] == '.') return false;
        names.push_back(std::move(name));
        if (end == std::string::npos) return true;
        start = end + 1;
    }
}

bool EqualsIgnoringCase(const std::string& a, const char* b) {
    if (a.size() != std::strlen(b)) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        const auto x = static_cast<unsigned char>(a[i]);
        const auto y = static_cast<unsigned char>(b[i]);
        if (std::tolower(x) != std::tolower(y)) return false;
    }
    return true;
}

// The folder that holds "Quenta": XDG_CONFIG_HOME when it names an absolute folder, else ~/.config.
bool ConfigFolder(std::string& folder) {
    // A relative or empty XDG_CONFIG_HOME is skipped; HOME is tried next, then the password entry
    // of the real user.
    const char* xdg = std::getenv("XDG_CONFIG_HOME");
    if (xdg && xdg[0] == '/') { folder = xdg; return true; }
    const char* home = std::getenv("HOME");
    if (!home || home[0] != '/') {
        const passwd* entry = ::getpwuid(::getuid());
        home = entry ? entry->pw_dir : nullptr;
    }
    if (!home || home[0] != '/') return false;
    folder = std::string(home) + "/.config";
    return true;
}

// Maps "Software\Quenta\..." to its folder; 87 for a path outside the Quenta keys.
int FolderOfKey(const char* keyPath, std::vector<std::string>& below, std::string& folder) {
    std::vector<std::string> names;
    if (!SplitKeyPath(keyPath, names) || names.size() < 2 || !EqualsIgnoringCase(names[0], "Software") ||
        !EqualsIgnoringCase(names[1], "Quenta"))
        return win_error::kInvalidParameter;
    if (!ConfigFolder(folder)) return win_error::kPathNotFound;
    // below keeps only the names after Software\Quenta: for Software\Quenta\A\B it is {A, B}, and
    // for Software\Quenta alone it is empty.
    below.assign(names.begin() + 2, names.end());
    return win_error::kSuccess;
}

bool IsFolder(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

int MakeFolder(const std::string& path) {
    // An existing folder counts as made; IsFolder uses stat, so a link to a folder counts too.
    if (::mkdir(path.c_str(), 0700) == 0 || (errno == EEXIST && IsFolder(path))) return win_error::kSuccess;
    return errno == EEXIST ? win_error::kAccessDenied : WinErrorFromErrno(errno);
}

// Backslash becomes two backslashes and control bytes become \xHH, so a tab (0x09) is written \x09
// and no line holds a raw tab or line break; bytes from 0x80 up pass unchanged.
void AppendEscaped(std::string& out, const std::string& text) {
    static constexpr char kHex[] = "0123456789abcdef";
    for (char ch : text) {
        const auto c = static_cast<unsigned char>(ch);
        if (c == '\\') {
            out += "\\\\";
        } else if (c < 0x20 || c == 0x7F) {
            out += "\\x";
            out += kHex[c >> 4];
            out += kHex[c & 15];
        } else {
            out += ch;
        }
    }
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

// Refuses anything AppendEscaped would not produce: a raw control byte, a lone backslash,
// uppercase or non-hex digits, or an escaped printable byte such as \x41. Each text therefore has
// a single spelling.
bool Unescape(const std::string& in, std::string& out) {
    out.clear();
    for (std::size_t i = 0; i < in.size(); ++i) {
        const auto c = static_cast<unsigned char>(in[i]);
        if (c < 0x20 || c == 0x7F) return false;
        if (c != '\\') { out += in[i]; continue; }
        if (i + 1 < in.size() && in[i + 1] == '\\') { out += '\\'; ++i; continue; }
        // The two hex digits after \x must both lie inside the string.
        if (i + 3 >= in.size()) return false;
        if (in[i + 1] != 'x') return false;
        const int hi = HexDigit(in[i + 2]), lo = HexDigit(in[i + 3]);
        if (hi < 0 || lo < 0) return false;
        const int byte = hi * 16 + lo;
        if (byte >= 0x20 && byte != 0x7F) return false;  // only what the writer escapes
        out += static_cast<char>(byte);
        i += 3;
    }
    return true;
}

std::string FormatValues(const Values& values) {
    static constexpr char kHex[] = "0123456789abcdef";
    std::string out = kHeader;
    for (const auto& [name, value] : values) {
        if (value.type == kDword) {
            std::uint32_t n = 0;
            // SetDword and ParseDword both store exactly 4 bytes, so the copy always has 4 bytes
            // to read.
            std::memcpy(&n, value.data.data(), 4);
            out += "dword\t";
            AppendEscaped(out, name);
            out += '\t';
            out += std::to_string(n);
        } else if (value.type == kString) {
            out += "sz\t";
            AppendEscaped(out, name);
            out += '\t';
            AppendEscaped(out, value.data);
        } else {
            out += "binary\t";
            AppendEscaped(out, name);
            out += '\t';
            // Each byte becomes two lowercase hex digits, so 0x0A is written 0a; an empty value
            // leaves the field empty.
            for (char ch : value.data) {
                const auto c = static_cast<unsigned char>(ch);
                out += kHex[c >> 4];
                out += kHex[c & 15];
            }
        }
        out += '\n';
    }
    return out;
}

// Only the canonical decimal form is accepted: no sign, and no leading zero except in "0" itself.
// Ten digits cannot overflow 64 bits, so 4294967295 passes and 4294967296 is caught by the range
// check instead of wrapping.
bool ParseDword(const std::string& text, std::string& data) {
    if (text.empty() || text.size() > 10 || (text.size() > 1 && text[0] == '0')) return false;
    std::uint64_t n = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
        n = n * 10 + static_cast<std::uint64_t>(c - '0');
    }
    if (n > 0xFFFFFFFFu) return false;
    const auto v = static_cast<std::uint32_t>(n);
    data.assign(reinterpret_cast<const char*>(&v), 4);
    return true;
}

bool ParseBinary(const std::string& text, std::string& data) {
    // An odd length or any uppercase or non-hex digit fails; "ff" gives the single byte 0xFF.
    if (text.size() % 2) return false;
    data.clear();
    for (std::size_t i = 0; i < text.size(); i += 2) {
        const int hi = HexDigit(text[i]), lo = HexDigit(text[i + 1]);
        if (hi < 0 || lo < 0) return false;
        data += static_cast<char>(hi * 16 + lo);
    }
    return true;
}

// Any fault anywhere makes the whole file count as holding nothing: a half-trusted file would
// hand out values that were never written.
bool ParseValues(const std::string& text, Values& values) {
    values.clear();
    // sizeof includes the terminating zero, which the file does not contain.
    const std::size_t headerSize = sizeof(kHeader) - 1;
    if (text.compare(0, headerSize, kHeader) != 0) return false;
    std::size_t pos = headerSize;
    while (pos < text.size()) {
        const std::size_t end = text.find('\n', pos);
        if (end == std::string::npos) return false;  // cut off in the middle of a line
        const std::string line = text.substr(pos, end - pos);
        pos = end + 1;
        const std::size_t tab1 = line.find('\t');
        const std::size_t tab2 = tab1 == std::string::npos ? tab1 : line.find('\t', tab1 + 1);
        // Exactly two tabs are required; escaping keeps tabs out of names and texts, so a third
        // tab means damage.
        if (tab2 == std::string::npos || line.find('\t', tab2 + 1) != std::string::npos) return false;
        const std::string type = line.substr(0, tab1);
        std::string name;
        // A name that decodes to hold a zero byte could never be asked for through a C string, so
        // it is refused.
        if (!Unescape(line.substr(tab1 + 1, tab2 - tab1 - 1), name) || !IsValidValueName(name.c_str()) ||
            name.find('\0') != std::string::npos)
            return false;
        const std::string field = line.substr(tab2 + 1);
        StoredValue value{};
        if (type == "dword") {
            value.type = kDword;
            if (!ParseDword(field, value.data)) return false;
        } else if (type == "sz") {
            value.type = kString;
            if (!Unescape(field, value.data) || value.data.find('\0') != std::string::npos) return false;
        } else if (type == "binary") {
            value.type = kBinary;
            if (!ParseBinary(field, value.data)) return false;
        } else {
            return false;
        }
        // A second line with the same name fails the whole file rather than picking one of them.
        if (!values.emplace(std::move(name), std::move(value)).second) return false;
    }
    return true;
}

// A missing or damaged file holds no values.
Values ReadValues(const std::string& folder) {
    Values values;
    std::string text;
    const std::string path = folder + "/" + kValuesFile;
    // A missing file also makes ReadWholeFile fail; clearing drops whatever a parse that failed
    // partway had already added.
    if (ReadWholeFile(path.c_str(), text, CRegistryKey::kMaxStoreBytes) != 0 || !ParseValues(text, values))
        values.clear();
    return values;
}

// Held around each read-change-write of a values file, so that two programs (or two threads)
// writing different values of one key do not lose one another's. Without the lock file (a
// read-only folder) the write goes ahead unguarded, as it would fail there anyway.
class KeyLock {
public:
    explicit KeyLock(const std::string& folder) {
        const std::string path = folder + "/" + kLockFile;
        // O_CREAT makes the lock file on first use, and O_NOFOLLOW refuses a symbolic link in its
        // place. flock is retried only when a signal interrupts it, and the lock lasts until the
        // destructor closes the descriptor.
        fd_ = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (fd_ >= 0)
            while (::flock(fd_, LOCK_EX) != 0 && errno == EINTR) {
            }
    }
    ~KeyLock() {
        if (fd_ >= 0) ::close(fd_);
    }
    KeyLock(const KeyLock&) = delete;
    KeyLock& operator=(const KeyLock&) = delete;

private:
    int fd_ = -1;
};

int WriteValues(const std::string& folder, const Values& values) {
    const std::string text = FormatValues(values);
    // The check counts the formatted text, escapes and hex included: a 600000-byte binary value
    // formats to over 1200000 bytes, above 1048576, and is refused.
    if (text.size() > CRegistryKey::kMaxStoreBytes) return win_error::kInvalidParameter;
    const std::string path = folder + "/" + kValuesFile;
    return WriteFileAtomically(path.c_str(), text.data(), text.size());
}

// True when the folder holds any sub-folder, links to folders included. error is set only when the
// folder cannot be opened.
bool HasSubFolder(const std::string& folder, int& error) {
    error = win_error::kSuccess;
    DIR* dir = ::opendir(folder.c_str());
    if (!dir) { error = WinErrorFromErrno(errno); return false; }
    bool found = false;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        if (name == "." || name == "..") continue;
        if (IsFolder(folder + "/" + name)) { found = true; break; }
    }
    ::closedir(dir);
    return found;
}

}  // namespace

int CRegistryKey::Fail(int error) {
    lastError_ = error;
    return 0;
}

int CRegistryKey::Succeed() {
    lastError_ = win_error::kSuccess;
    return 1;
}

// A right of 0 checks only that the key is open, since access_ & 0 is always 0.
bool CRegistryKey::Usable(unsigned right) {
    if (!IsOpen()) { lastError_ = win_error::kInvalidHandle; return false; }
    if ((access_ & right) != right) { lastError_ = win_error::kAccessDenied; return false; }
    return true;
}

int CRegistryKey::Create(const char* keyPath) {
    if (!keyPath) return Fail(win_error::kInvalidParameter);
    std::vector<std::string> below;
    std::string folder;
    if (int err = FolderOfKey(keyPath, below, folder)) return Fail(err);
    // A fresh account may have no config folder yet, nor the folders above one a user named.
    for (std::size_t slash = folder.find('/', 1); !IsFolder(folder); slash = folder.find('/', slash + 1)) {
        if (int err = MakeFolder(folder.substr(0, slash))) return Fail(err);
        if (slash == std::string::npos) break;
    }
    folder += "/Quenta";
    if (int err = MakeFolder(folder)) return Fail(err);
    for (const std::string& name : below) {
        folder += "/" + name;
        if (int err = MakeFolder(folder)) return Fail(err);
    }
    // The old key is closed only after every folder exists, so a Create that fails leaves an open
    // key open.
    Close();
    folder_ = folder;
    access_ = kAllAccess;
    return Succeed();
}

int CRegistryKey::Open(const char* keyPath, unsigned access) {
    if (!keyPath) return Fail(win_error::kInvalidParameter);
    std::vector<std::string> below;
    std::string folder;
    if (int err = FolderOfKey(keyPath, below, folder)) return Fail(err);
    folder += "/Quenta";
    for (const std::string& name : below) folder += "/" + name;
    // Nothing is created here; the rights are stored as given and checked later by Usable.
    if (!IsFolder(folder)) return Fail(win_error::kFileNotFound);
    Close();
    folder_ = folder;
    access_ = access;
    return Succeed();
}

int CRegistryKey::Close() {
    const bool wasOpen = IsOpen();
    folder_.clear();
    access_ = 0;
    std::string().swap(stringBuffer_);
    std::string().swap(binaryBuffer_);
    // Closing a key that is already closed still resets everything, but reports 6.
    return wasOpen ? Succeed() : Fail(win_error::kInvalidHandle);
}

int CRegistryKey::DeleteSubKey(const char* subKey) {
    // Deleting needs only an open key, not any particular right.
    if (!Usable(0)) return 0;
    std::vector<std::string> names;
    if (!subKey) return Fail(win_error::kInvalidParameter);
    if (!SplitKeyPath(subKey, names)) return Fail(win_error::kInvalidParameter);
    std::string folder = folder_;
    for (const std::string& name : names) folder += "/" + name;
    if (!IsFolder(folder)) return Fail(win_error::kFileNotFound);
    int err = 0;
    // A sub-key that has sub-keys of its own is refused with 5 before anything is removed.
    if (HasSubFolder(folder, err)) return Fail(win_error::kAccessDenied);
    if (err) return Fail(err);
    // The folder holds the values file and perhaps a temporary file a killed writer left.
    DIR* dir = ::opendir(folder.c_str());
    if (!dir) return Fail(WinErrorFromErrno(errno));
    std::vector<std::string> files;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        if (name != "." && name != "..") files.push_back(folder + "/" + name);
    }
    ::closedir(dir);
    // Unlink results are not checked; a file that stays makes rmdir fail, and that error is
    // returned.
    for (const std::string& file : files) ::unlink(file.c_str());
    if (::rmdir(folder.c_str()) != 0) return Fail(WinErrorFromErrno(errno));
    return Succeed();
}

int CRegistryKey::QueryTyped(const char* name, char type, std::string& data) {
    if (!Usable(kQueryValue)) return 0;
    if (!name) return Fail(win_error::kInvalidParameter);
    if (!IsValidValueName(name)) return Fail(win_error::kInvalidParameter);
    // Each query reads the file afresh without the lock; writes replace the file by rename, so a
    // reader sees either the old values or the new.
    Values values = ReadValues(folder_);
    const auto it = values.find(name);
    if (it == values.end()) return Fail(win_error::kFileNotFound);
    // A value stored under another type is reported as 1630, not converted.
    if (it->second.type != type) return Fail(win_error::kUnsupportedType);
    data = std::move(it->second.data);
    return Succeed();
}

int CRegistryKey::SetTyped(const char* name, char type, std::string data) {
    if (!Usable(kSetValue)) return 0;
    if (!IsValidValueName(name)) return Fail(win_error::kInvalidParameter);
    // The lock spans the read, the change and the write, so two writers of different names in one
    // key both keep their value.
    KeyLock lock(folder_);
    Values values = ReadValues(folder_);
    // operator[] adds the name or replaces its old type and data; every other value is written
    // back unchanged.
    values[name] = StoredValue{type, std::move(data)};
    if (int err = WriteValues(folder_, values)) return Fail(err);
    return Succeed();
}

int CRegistryKey::QueryString(const char* name, const char*& text) {
    std::string data;
    if (!QueryTyped(name, kString, data)) return 0;
    stringBuffer_ = std::move(data);
    // text points into stringBuffer_, so the next QueryString or Close leaves it dangling.
    text = stringBuffer_.c_str();
    return 1;
}

int CRegistryKey::SetString(const char* name, const char* text) {
    // A null argument gives 6 on a closed key and 87 on an open one.
    if (!name || !text) return Usable(0) ? Fail(win_error::kInvalidParameter) : 0;
    return SetTyped(name, kString, text);
}

int CRegistryKey::QueryDword(const char* name, std::uint32_t& value) {
    std::string data;
    if (!QueryTyped(name, kDword, data)) return 0;
    std::memcpy(&value, data.data(), 4);
    return 1;
}

int CRegistryKey::SetDword(const char* name, std::uint32_t value) {
    if (!name) return Usable(0) ? Fail(win_error::kInvalidParameter) : 0;
    return SetTyped(name, kDword, std::string(reinterpret_cast<const char*>(&value), 4));
}

int CRegistryKey::QueryBinary(const char* name, const void*& data, std::size_t& size) {
    std::string bytes;
    if (!QueryTyped(name, kBinary, bytes)) return 0;
    binaryBuffer_ = std::move(bytes);
    data = binaryBuffer_.data();
    size = binaryBuffer_.size();
    return 1;
}

int CRegistryKey::SetBinary(const char* name, const void* data, std::size_t size) {
    if (!name || (!data && size)) return Usable(0) ? Fail(win_error::kInvalidParameter) : 0;
    // Refused before copying; below this size the hex form can still exceed the limit, and
    // WriteValues then refuses with 87.
    if (size > kMaxStoreBytes) return Usable(0) ? Fail(win_error::kInvalidParameter) : 0;
    return SetTyped(name, kBinary, size ? std::string(static_cast<const char*>(data), size) : std::string());
}

int CRegistryKey::DeleteValue(const char* name) {
    if (!Usable(kSetValue)) return 0;
    if (!name || !IsValidValueName(name)) return Fail(win_error::kInvalidParameter);
    KeyLock lock(folder_);
    Values values = ReadValues(folder_);
    // A missing name fails with 2 and leaves the file untouched.
    if (values.erase(name) == 0) return Fail(win_error::kFileNotFound);
    if (int err = WriteValues(folder_, values)) return Fail(err);
    return Succeed();
}

int CRegistryKey::HasNoSubKeys() {
    if (!Usable(kEnumerateSubKeys)) return 0;
    int err = 0;
    const bool any = HasSubFolder(folder_, err);
    if (err) return Fail(err);
    // Sub-keys give 0 with LastError 0, so a caller tells "has sub-keys" apart from a real failure
    // by LastError.
    return any ? Fail(win_error::kSuccess) : Succeed();
}
