// Feeds arbitrary bytes to the BMP decoder, for both picture formats.
#include "files/bmp_file.h"

#include <cstddef>
#include <cstdint>
#include <initializer_list>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    for (int bitCount : {24, 32}) {
        HBITMAP section = nullptr;
        if (DecodeBmp(data, size, bitCount, section) == 0) {
            // Touch the first and last byte, so that a wrong size shows up here.
            volatile std::uint8_t sink = section->bits[0] ^ section->bits[section->byteSize - 1];
            (void)sink;
            DeleteDibSection(section);
        }
    }
    return 0;
}
