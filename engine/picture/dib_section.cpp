#include "picture/dib_section.h"

#include "error_codes.h"

#include <cstdlib>
#include <cstring>
#include <new>
#include <sys/mman.h>

namespace {
constexpr std::size_t kPageBytes = 4096;
constexpr std::size_t kMappedSectionBytes = std::size_t{4} << 20;
}  // namespace

bool DibSizeAllowed(std::int64_t width, std::int64_t height, int bitCount) {
    if (width <= 0 || height <= 0 || bitCount <= 0) return false;
    if (width > 0x7fffffff || height > 0x7fffffff) return false;
    return static_cast<std::uint64_t>(DibStride(width, bitCount)) * static_cast<std::uint64_t>(height) <=
           kMaxPixelBytes;
}

BITMAPV4HEADER MakeDibHeader(std::int32_t width, std::int32_t height, int bitCount) {
    BITMAPV4HEADER h{};
    h.bV4Size = sizeof(BITMAPV4HEADER);
    h.bV4Width = width;
    h.bV4Height = height;
    h.bV4Planes = 1;
    h.bV4BitCount = static_cast<WORD>(bitCount);
    if (bitCount == 32) {
        h.bV4V4Compression = BI_BITFIELDS;
        h.bV4AlphaMask = 0xFF000000u;
    } else {
        h.bV4V4Compression = BI_RGB;
    }
    h.bV4RedMask = 0x00FF0000u;
    h.bV4GreenMask = 0x0000FF00u;
    h.bV4BlueMask = 0x000000FFu;
    return h;
}

HBITMAP CreateDibSection(const BITMAPV4HEADER& header) {
    const int bitCount = header.bV4BitCount;
    if (bitCount != 24 && bitCount != 32) return nullptr;
    const std::int64_t width = header.bV4Width;
    const std::int64_t height = header.bV4Height < 0 ? -std::int64_t{header.bV4Height} : header.bV4Height;
    if (!DibSizeAllowed(width, height, bitCount)) return nullptr;
    auto* section = new (std::nothrow) DibSection{};
    if (section == nullptr) return nullptr;
    section->header = header;
    section->stride = DibStride(width, bitCount);
    section->byteSize = section->stride * static_cast<std::size_t>(height);
    if (section->byteSize >= kMappedSectionBytes) {
        // Photographs and panoramas: fresh pages come zeroed, so nothing is cleared by hand. They
        // are kept on normal pages, even where the system would give huge ones: a conversion runs
        // in a fresh process, and there the kernel clearing (and compacting memory for) fresh huge
        // pages cost more than the page faults they save. A cold 4000 × 4000 fisheye conversion took
        // 0.68× the CPU time and 0.52× the wall time on normal pages (medians of 6 alternated runs);
        // only loops that reuse warm memory gain from huge pages.
        const std::size_t mapSize = (section->byteSize + kPageBytes - 1) & ~(kPageBytes - 1);
        void* pages = ::mmap(nullptr, mapSize, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (pages == MAP_FAILED) {
            delete section;
            return nullptr;
        }
        ::madvise(pages, mapSize, MADV_NOHUGEPAGE);
        section->bits = static_cast<std::uint8_t*>(pages);
        section->mappedSize = mapSize;
        return section;
    }
    // 64-byte alignment lets row kernels use wide loads; the size is rounded up to match.
    const std::size_t allocSize = (section->byteSize + 63) & ~std::size_t{63};
    section->bits = static_cast<std::uint8_t*>(std::aligned_alloc(64, allocSize));
    if (section->bits == nullptr) {
        delete section;
        return nullptr;
    }
    std::memset(section->bits, 0, allocSize);
    return section;
}

void DeleteDibSection(HBITMAP section) {
    if (section == nullptr) return;
    if (section->mappedSize != 0)
        ::munmap(section->bits, section->mappedSize);
    else
        std::free(section->bits);
    delete section;
}

int ConvertDibSection(HBITMAP source, int bitCount, HBITMAP& result) {
    result = nullptr;
    if (source == nullptr || (bitCount != 24 && bitCount != 32)) return win_error::kInvalidParameter;
    const int sourceBits = source->header.bV4BitCount;
    if (sourceBits != 24 && sourceBits != 32) return win_error::kInvalidParameter;
    const std::int32_t width = source->header.bV4Width;
    const std::int32_t signedHeight = source->header.bV4Height;
    const std::int32_t height = signedHeight < 0 ? -signedHeight : signedHeight;
    HBITMAP target = CreateDibSection(MakeDibHeader(width, height, bitCount));
    if (target == nullptr) return win_error::kNotEnoughMemory;
    const int inStep = sourceBits / 8;
    const int outStep = bitCount / 8;
    for (std::int32_t row = 0; row < height; ++row) {
        // A top-down source is flipped into the bottom-up target.
        const std::int32_t sourceRow = signedHeight < 0 ? height - 1 - row : row;
        const std::uint8_t* in = DibRow(source, sourceRow);
        std::uint8_t* out = DibRow(target, row);
        if (inStep == outStep) {
            std::memcpy(out, in, static_cast<std::size_t>(width) * outStep);
            continue;
        }
        for (std::int32_t x = 0; x < width; ++x, in += inStep, out += outStep) {
            out[0] = in[0];
            out[1] = in[1];
            out[2] = in[2];
            if (outStep == 4) out[3] = 0;
        }
    }
    result = target;
    return win_error::kSuccess;
}
