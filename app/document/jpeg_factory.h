// The document keeps its picture as JPEG bytes made here: the libjpeg compressor writes through a
// 4096-byte block into an output buffer that starts at width × height × 3 + 1024 bytes. A small
// picture carrying its record text in the comment encodes larger than that, so the buffer grows
// rather than lose the picture.
// Allocation failures print one diagnostic line on the standard output and give no bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

class Bitmap24;

inline constexpr std::size_t kJpegFactoryBlockSize = 4096;

// Where the destination takes its memory; tests put failing functions here.
struct JpegFactoryMemory {
    // The 4096-byte block the library writes into (by default from the library's image pool,
    // released with the compressor). Null means the allocation failed.
    void* (*allocateBlock)(void* codec, std::size_t size);
    // The output buffer, first allocated and later grown (by default realloc); it is given back
    // with free, so whatever stands in must hand out memory free accepts.
    void* (*resizeOutput)(void* buffer, std::size_t size);
};
JpegFactoryMemory DefaultJpegFactoryMemory();

// The first capacity of the output buffer for a width × height picture.
std::size_t JpegFactoryInitialCapacity(int width, int height);

// Encodes `picture` as a baseline JPEG with the library's default parameters (quality 75), rows from
// the top, red-green-blue; `comment`, when not empty, goes into a COM marker after the tables. False
// (and `bytes` empty) for a missing or empty picture, an encoder failure or a failed allocation.
bool EncodeJpegFactory(const Bitmap24* picture, const char* comment, std::vector<std::uint8_t>& bytes,
                       const JpegFactoryMemory& memory = DefaultJpegFactoryMemory());
