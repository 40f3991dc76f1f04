#include "frame_placement.h"

#include "registry_key.h"

#include <cstdint>

namespace corvato {

namespace {

constexpr const char* kFrameTop = "FrameTop";
constexpr const char* kFrameBottom = "FrameBottom";
constexpr const char* kFrameLeft = "FrameLeft";
constexpr const char* kFrameRight = "FrameRight";

// Screen coordinates left of or above the primary screen are negative; they are kept as the
// DWORD of the same bits.
bool ReadCoordinate(CRegistryKey& key, const char* name, int& value) {
    std::uint32_t stored = 0;
    if (key.QueryDword(name, stored) == 0) return false;
    value = static_cast<std::int32_t>(stored);
    return true;
}

bool WriteCoordinate(CRegistryKey& key, const char* name, int value) {
    return key.SetDword(name, static_cast<std::uint32_t>(value)) != 0;
}

}  // namespace

std::optional<FrameRect> LoadFramePlacement() {
    CRegistryKey key;
    if (key.Open(kCorvatoKey, CRegistryKey::kRead) == 0) return std::nullopt;
    FrameRect frame;
    if (!ReadCoordinate(key, kFrameTop, frame.top) || !ReadCoordinate(key, kFrameBottom, frame.bottom) ||
        !ReadCoordinate(key, kFrameLeft, frame.left) || !ReadCoordinate(key, kFrameRight, frame.right))
        return std::nullopt;
    return frame;
}

bool SaveFramePlacement(const FrameRect& frame) {
    CRegistryKey key;
    if (key.Create(kCorvatoKey) == 0) return false;
    return WriteCoordinate(key, kFrameTop, frame.top) && WriteCoordinate(key, kFrameBottom, frame.bottom) &&
           WriteCoordinate(key, kFrameLeft, frame.left) && WriteCoordinate(key, kFrameRight, frame.right);
}

namespace {

// One direction of the fit: the start and length of the frame against the area's start and end.
void FitSpan(int& start, int& length, int areaStart, int areaEnd) {
    const int areaLength = areaEnd - areaStart;
    if (length > areaLength) {
        // Cut to the area and placed on it: a frame as wide as the area fits nowhere else.
        length = areaLength;
        start = areaStart;
    } else if (start + length > areaEnd) {
        start = areaEnd - length;
    }
    if (start < areaStart) start = areaStart;
}

}  // namespace

FrameRect FitFrame(const std::optional<FrameRect>& saved, int currentLeft, int currentTop, const FrameRect& workArea) {
    if (saved && saved->Width() > 0 && saved->Height() > 0) {
        int left = saved->left, width = saved->Width();
        int top = saved->top, height = saved->Height();
        FitSpan(left, width, workArea.left, workArea.right);
        FitSpan(top, height, workArea.top, workArea.bottom);
        return {left, top, left + width, top + height};
    }
    int top = currentTop;
    if (top + kDefaultFrameHeight > workArea.bottom) top = workArea.top;
    return {currentLeft, top, currentLeft + kDefaultFrameWidth, top + kDefaultFrameHeight};
}

}  // namespace corvato
