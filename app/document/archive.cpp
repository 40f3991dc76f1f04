/*
 * Writes and reads the archive's little-endian integers, doubles and length-prefixed strings.
 * ArchiveWriter appends to its own byte vector through WriteUnsigned, while ArchiveReader moves a
 * cursor over a buffer it is given and never changes. A public read that fails leaves the cursor
 * where it was. String reading first looks for the wide mark, then ReadLength climbs through the
 * 1-, 2-, 4- and 8-byte forms, and wide text is turned into UTF-8 by WideToUtf8.
 */
#include "archive.h"

#include <cstring>

namespace {

// A length prefix equal to a form's all-ones value means the next, wider form follows; kWideMark
// is the 16-bit value that marks UTF-16 text instead.
constexpr std::uint64_t kByteMark = 0xFF;
constexpr std::uint64_t kWordMark = 0xFFFF;
constexpr std::uint64_t kWideMark = 0xFFFE;
constexpr std::uint64_t kDwordMark = 0xFFFFFFFF;

// UTF-16LE units to UTF-8; false on an unpaired surrogate.
bool WideToUtf8(const std::uint8_t* data, std::size_t units, std::string& text) {
    std::string out;
    out.reserve(units);
    for (std::size_t i = 0; i < units; ++i) {
        // Units are little-endian: the bytes 0x41 0x00 give 0x41.
        std::uint32_t c = data[2 * i] | (data[2 * i + 1] << 8);
        if (c >= 0xD800 && c < 0xDC00) {
            // A high surrogate in the last unit has no partner to pair with.
            if (i + 1 >= units) return false;
            std::uint32_t low = data[2 * i + 2] | (data[2 * i + 3] << 8);
            if (low < 0xDC00 || low >= 0xE000) return false;
            // Example: 0xD83D followed by 0xDE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600,
            // which takes the four-byte form below.
            c = 0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00);
            ++i;
        } else if (c >= 0xDC00 && c < 0xE000) {
            return false;
        }
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (c < 0x800) {
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            out += static_cast<char>(0xE0 | (c >> 12));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (c >> 18));
            out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    // The caller's text is replaced only after every unit has converted, so a refused string
    // leaves it as it was.
    text = std::move(out);
    return true;
}

}  // namespace

void ArchiveWriter::WriteUnsigned(std::uint64_t value, int size) {
    // Lowest byte first, and bytes above `size` are dropped: 0x1234 with size 2 gives 0x34 0x12.
    for (int i = 0; i < size; ++i) bytes_.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

void ArchiveWriter::WriteInt32(std::int32_t value) { WriteUnsigned(static_cast<std::uint32_t>(value), 4); }

void ArchiveWriter::WriteDouble(double value) {
    std::uint64_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    WriteUnsigned(bits, 8);
}

void ArchiveWriter::WriteBytes(const void* data, std::size_t size) {
    const auto* p = static_cast<const std::uint8_t*>(data);
    bytes_.insert(bytes_.end(), p, p + size);
}

bool ArchiveWriter::WriteString(const std::string& text) {
    const std::uint64_t length = text.size();
    if (length >= kDwordMark) return false;
    if (length < kByteMark) {
        WriteUnsigned(length, 1);
    } else if (length < kWideMark) {
        WriteUnsigned(kByteMark, 1);
        WriteUnsigned(length, 2);
    } else {
        WriteUnsigned(kByteMark, 1);
        WriteUnsigned(kWordMark, 2);
        WriteUnsigned(length, 4);
    }
    WriteBytes(text.data(), text.size());
    return true;
}

bool ArchiveReader::ReadUnsigned(int size, std::uint64_t& value) {
    if (Remaining() < static_cast<std::size_t>(size)) return false;
    std::uint64_t v = 0;
    for (int i = 0; i < size; ++i) v |= static_cast<std::uint64_t>(data_[position_ + i]) << (8 * i);
    position_ += static_cast<std::size_t>(size);
    value = v;
    return true;
}

bool ArchiveReader::ReadInt32(std::int32_t& value) {
    std::uint64_t v;
    if (!ReadUnsigned(4, v)) return false;
    // The value goes through uint32 so the two's-complement pattern comes back: 0xFFFFFFFF gives
    // -1.
    value = static_cast<std::int32_t>(static_cast<std::uint32_t>(v));
    return true;
}

bool ArchiveReader::ReadDouble(double& value) {
    std::uint64_t v;
    if (!ReadUnsigned(8, v)) return false;
    std::memcpy(&value, &v, sizeof value);
    return true;
}

bool ArchiveReader::ReadBytes(std::size_t size, std::vector<std::uint8_t>& bytes) {
    if (Remaining() < size) return false;
    bytes.assign(data_ + position_, data_ + position_ + size);
    position_ += size;
    return true;
}

// The length after the wide mark has been dealt with: byte, word, dword or qword form.
bool ArchiveReader::ReadLength(std::uint64_t& length) {
    std::uint64_t v;
    if (!ReadUnsigned(1, v)) return false;
    // Example: FF 34 12 gives 0x1234 from the 2-byte form, and FF FF FF 10 00 00 00 gives 16 from
    // the 4-byte form.
    if (v < kByteMark) return length = v, true;
    if (!ReadUnsigned(2, v)) return false;
    if (v < kWordMark) return length = v, true;
    if (!ReadUnsigned(4, v)) return false;
    if (v < kDwordMark) return length = v, true;
    if (!ReadUnsigned(8, v)) return false;
    length = v;
    return true;
}

bool ArchiveReader::ReadString(std::string& text) {
    const std::size_t start = position_;
    bool wide = false;
    // The wide mark is 0xFF followed by the 16-bit value 0xFFFE; anything else starts over as a
    // plain length.
    if (Remaining() >= 3 && data_[position_] == 0xFF && data_[position_ + 1] == 0xFE &&
        data_[position_ + 2] == 0xFF) {
        wide = true;
        position_ += 3;
    }
    std::uint64_t length;
    // On any failure the cursor goes back to the string's first byte, wide mark included, so it
    // looks as if nothing was read.
    if (!ReadLength(length)) return position_ = start, false;
    const std::uint64_t unit = wide ? 2 : 1;
    // Dividing what remains, instead of multiplying the length, cannot overflow on a huge stored
    // length. With 5 bytes left, a wide length of 3 (6 bytes) is refused.
    if (length > Remaining() / unit) return position_ = start, false;
    const std::size_t bytes = static_cast<std::size_t>(length * unit);
    if (wide) {
        if (!WideToUtf8(data_ + position_, static_cast<std::size_t>(length), text)) return position_ = start, false;
    } else {
        text.assign(reinterpret_cast<const char*>(data_ + position_), bytes);
    }
    position_ += bytes;
    return true;
}
