// Feeds arbitrary bytes to the PNG plugin's decoder, for both picture formats, in reads of varying
// sizes as a file or a stream would deliver them.
#include "png_codec.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace {

struct Source {
    const std::uint8_t* data;
    std::size_t size;
    std::size_t at;
    std::size_t chunk;  // the most one read delivers
};

long long ReadSome(void* context, void* buffer, std::size_t size) {
    auto* source = static_cast<Source*>(context);
    const std::size_t n = std::min({size, source->size - source->at, source->chunk});
    std::memcpy(buffer, source->data + source->at, n);
    source->at += n;
    return static_cast<long long>(n);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    for (int bitCount : {24, 32}) {
        Source source{data, size, 0, bitCount == 24 ? size : 7};
        HBITMAP section = nullptr;
        if (DecodePng(ReadSome, &source, bitCount, section) == 0) {
            volatile std::uint8_t sink = section->bits[0] ^ section->bits[section->byteSize - 1];
            (void)sink;
            DeleteDibSection(section);
        }
    }
    return 0;
}
