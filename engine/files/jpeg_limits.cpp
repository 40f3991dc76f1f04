/*
 * Sums the 8 × 8 blocks of all components or of the current scan, and turns the totals into
 * data-size and scan-work limits.
 */
#include "files/jpeg_limits.h"

#include <algorithm>

namespace {

std::uint64_t BlocksOf(const jpeg_component_info& component) {
    // Multiplied in 64 bits so that large dimensions cannot overflow.
    return std::uint64_t{component.width_in_blocks} * component.height_in_blocks;
}

}  // namespace

std::uint64_t JpegBlockCount(const jpeg_decompress_struct& codec) {
    std::uint64_t blocks = 0;
    for (int i = 0; i < codec.num_components; ++i) blocks += BlocksOf(codec.comp_info[i]);
    return blocks;
}

// One bit a block, rounded up: 1000 blocks need at least 125 bytes, and 1001 need 126.
bool JpegDataCanHold(std::uint64_t blocks, std::uint64_t dataBytes) { return dataBytes >= (blocks + 7) / 8; }

std::uint64_t JpegBlockVisitBudget(std::uint64_t blocks) {
    // 10000 blocks give 160000 visits, below the floor, so the budget is 1048576.
    return std::max(kJpegVisitFloor, blocks * kJpegVisitsPerBlock);
}

std::uint64_t JpegScanBlockCount(const jpeg_decompress_struct& codec) {
    std::uint64_t blocks = 0;
    // Bounded by MAX_COMPS_IN_SCAN, with null entries skipped.
    for (int i = 0; i < codec.comps_in_scan && i < MAX_COMPS_IN_SCAN; ++i)
        if (codec.cur_comp_info[i] != nullptr) blocks += BlocksOf(*codec.cur_comp_info[i]);
    return blocks;
}
