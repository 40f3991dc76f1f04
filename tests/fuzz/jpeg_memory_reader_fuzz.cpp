// Feeds arbitrary bytes to the JPEG memory reader.
#include "files/jpeg_reader.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    DecodedPicture picture{};
    if (ReadJpegMemory(data, size, 24, &picture) == 0) {
        // Reading the last byte checks that byteSize matches the decoded buffer. The comment field
        // is released with std::free.
        volatile std::uint8_t sink = picture.handle->bits[picture.handle->byteSize - 1];
        (void)sink;
        DeleteDibSection(picture.handle);
        std::free(picture.comment);
    }
    return 0;
}
