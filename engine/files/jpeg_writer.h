// Encoding a 24- or 32-bit section as a baseline JPEG file or as JPEG data in memory, with an
// optional COM marker right after the start of the data. A large picture is encoded in horizontal
// parts joined by restart markers (files/jpeg_part_layout.h), on as many threads as the caller
// gives; the bytes are the same for any number of threads.
#pragma once

#include "picture/dib_section.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

// Longest comment a COM marker holds; longer texts are cut to it.
inline constexpr std::size_t kMaxJpegCommentLength = 65533;

// Longest XMP packet an APP1 segment holds beside its namespace name.
inline constexpr std::size_t kMaxJpegXmpLength = 65533 - 29;

// Writes `bitmap` as a JPEG file. 0; 87 for an empty name or a missing picture, or an XMP packet
// longer than one segment holds; 1 when the encoder cannot be set up; the system error code when the
// file cannot be created or written (1 when there is none). An existing file stays intact on failure.
// A non-empty `xmpPacket` (serialised by the caller's metadata library) goes into its standard APP1
// segment right after the comment, so the comment's bytes and place stay as they are without it.
// `threads` (1 or more) is how many threads may encode a large picture's parts at once.
[[nodiscard]] int WriteJpegFile(const char* fileName, HBITMAP bitmap, const char* comment, int quality,
                                std::string_view xmpPacket = {}, int threads = 1);

// The two-call memory writer: the first call (no output buffer) encodes and keeps the data, the
// second copies the kept data out without encoding again.
class JpegMemoryWriter {
public:
    // `threads`: how many threads may encode a large picture's parts at once.
    explicit JpegMemoryWriter(int threads = 1) : threads_(threads) {}
    ~JpegMemoryWriter();
    JpegMemoryWriter(const JpegMemoryWriter&) = delete;
    JpegMemoryWriter& operator=(const JpegMemoryWriter&) = delete;

    // With `output` null: encodes `bitmap` and sets `length` to the size of the data. With `output`:
    // copies the kept data (encoding first if there is none yet) into it, `length` being its
    // capacity on entry (87 if too small) and the size of the data on return. Windows error code.
    [[nodiscard]] int Write(HBITMAP bitmap, const char* comment, int quality, std::uint8_t* output,
                            std::uint32_t& length);

    // Hands the kept data over as a malloc'ed block; the writer keeps nothing afterwards.
    std::uint8_t* TakeData(std::uint32_t& length);

private:
    std::uint8_t* data_ = nullptr;
    std::size_t size_ = 0;
    int threads_ = 1;
};
