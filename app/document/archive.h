// The document's stored form is the byte layout of a little-endian framework archive. This is our
// own writer and reader of exactly the pieces the document uses.
//
// Bytes written:
//   int32   4 bytes, little-endian two's complement
//   double  8 bytes, IEEE 754 binary64, little-endian
//   string  a length prefix, then the bytes of the text (no terminator):
//             length < 0xFF             : 1 byte  length
//             length < 0xFFFE           : 0xFF, then 2 bytes length
//             length < 0xFFFFFFFF       : 0xFF, 0xFF 0xFF, then 4 bytes length
//           (0xFFFE as a 16-bit length is the archive's mark of a wide-character string, so the
//           16-bit form stops one below it and 0xFFFE itself takes the 32-bit form.)
//
// Strings accepted when reading, in addition to the three forms above:
//   0xFF 0xFFFF 0xFFFFFFFF + 8-byte length  (the 64-bit form)
//   0xFF 0xFFFE + any of the length forms above, counting 16-bit UTF-16LE units, which are turned
//   into UTF-8 (an unpaired surrogate is refused)
// Every length is checked against the bytes that remain before anything is allocated, so a cut or
// hostile stream is refused without a large allocation.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class ArchiveWriter {
public:
    void WriteInt32(std::int32_t value);
    void WriteDouble(double value);
    void WriteBytes(const void* data, std::size_t size);
    // Texts of 0xFFFFFFFF bytes or more cannot be stored: false, nothing written.
    [[nodiscard]] bool WriteString(const std::string& text);

    const std::vector<std::uint8_t>& Bytes() const { return bytes_; }

private:
    void WriteUnsigned(std::uint64_t value, int size);
    std::vector<std::uint8_t> bytes_;
};

class ArchiveReader {
public:
    ArchiveReader(const void* data, std::size_t size)
        : data_(static_cast<const std::uint8_t*>(data)), size_(size) {}

    // Each read is false (and the value untouched) when the stream does not hold it whole.
    [[nodiscard]] bool ReadInt32(std::int32_t& value);
    [[nodiscard]] bool ReadDouble(double& value);
    [[nodiscard]] bool ReadBytes(std::size_t size, std::vector<std::uint8_t>& bytes);
    [[nodiscard]] bool ReadString(std::string& text);

    std::size_t Remaining() const { return size_ - position_; }

private:
    bool ReadUnsigned(int size, std::uint64_t& value);
    bool ReadLength(std::uint64_t& length);

    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t position_ = 0;
};
