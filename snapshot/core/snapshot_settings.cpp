/*
 * Loads and stores the dialog's layout preferences through a registry-style key, and fits a
 * remembered window rectangle back onto a work area. Loading overwrites only values that are
 * present and acceptable, so `layout` must already hold its defaults. It then forces wide view off
 * for ordinary pictures, fills an unset picture size from the paper, and applies the paper rules
 * last. Saving attempts every value even after one write fails, and reports whether all of them
 * succeeded.
 */
#include "snapshot_settings.h"

#include "layout_rules.h"
#include "paper_table.h"
#include "registry_key.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace snapshot {

namespace {

// A non-zero result from QueryDword counts as found; each read is guarded, so a missing value
// never reaches the layout.
bool ReadDword(CRegistryKey& key, const char* name, std::uint32_t& value) { return key.QueryDword(name, value) != 0; }

bool IsOfferedResolution(std::uint32_t dpi) { return dpi == 72 || dpi == 96 || dpi == 150 || dpi == 300; }

}  // namespace

void LoadLayoutSettings(LayoutSettings& layout, bool plainPicture) {
    CRegistryKey key;
    if (key.Open(kSnapshotKey, CRegistryKey::kRead)) {
        std::uint32_t value = 0;
        // Any stored number is accepted and brought into the table's range rather than rejected.
        if (ReadDword(key, "PaperInfo", value)) layout.paperIndex = SanitisedPaperIndex(value);
        const char* direction = nullptr;
        if (key.QueryString("PaperDirection", direction) && direction != nullptr)
            layout.orientation = std::strcmp(direction, "portrait") == 0 ? kOrientationPortrait : kOrientationLandscape;
        if (ReadDword(key, "ScreenResolution", value) && IsOfferedResolution(value))
            layout.resolution = static_cast<int>(value);
        // The value's name is misspelt in every stored settings file; it must stay so.
        if (ReadDword(key, "DislpayUnit", value) && value <= kUnitPixel) layout.displayUnit = static_cast<int>(value);
        if (ReadDword(key, "Sharpness", value)) layout.sharpen = value != 0;
        if (ReadDword(key, "WideView", value)) layout.wideView = value != 0 && !plainPicture;
        if (ReadDword(key, "FrameZoomed", value)) layout.frameZoomed = value != 0;
        std::uint32_t top = 0, bottom = 0, left = 0, right = 0;
        // Short-circuit reading: the rectangle is taken only when all four values exist, and a
        // partial set leaves hasFrameRect and frameRect as they were.
        if (ReadDword(key, "FrameTop", top) && ReadDword(key, "FrameBottom", bottom) &&
            ReadDword(key, "FrameLeft", left) && ReadDword(key, "FrameRight", right)) {
            layout.hasFrameRect = true;
            // Stored as the bits of signed coordinates: a screen left of the main one is negative.
            layout.frameRect = {static_cast<std::int32_t>(left), static_cast<std::int32_t>(top),
                                static_cast<std::int32_t>(right), static_cast<std::int32_t>(bottom)};
        }
    }
    // Repeated outside the key check so an ordinary picture never opens in wide view, even when
    // the store cannot be opened at all.
    if (plainPicture) layout.wideView = false;
    // A picture that was never laid out covers the printable part of the sheet.
    if (layout.pictureWidth <= 0 || layout.pictureHeight <= 0) {
        const PaperSize paper = PaperSizeInOrientation(layout.paperIndex, layout.orientation);
        layout.pictureWidth = paper.widthUm;
        layout.pictureHeight = paper.heightUm;
    }
    // Runs last so the paper rules see the paper index and orientation just read, along with any
    // picture size filled in above.
    ApplyPaperChange(layout);
}

bool SaveLayoutSettings(const LayoutSettings& layout) {
    CRegistryKey key;
    if (!key.Create(kSnapshotKey)) return false;
    bool ok = key.SetDword("PaperInfo", static_cast<std::uint32_t>(SanitisedPaperIndex(layout.paperIndex))) != 0;
    // Each write is placed before `&& ok` so an earlier failure cannot short-circuit the later
    // writes.
    ok = key.SetString("PaperDirection", layout.orientation == kOrientationPortrait ? "portrait" : "landscape") != 0 && ok;
    ok = key.SetDword("ScreenResolution", static_cast<std::uint32_t>(layout.resolution)) != 0 && ok;
    ok = key.SetDword("DislpayUnit", static_cast<std::uint32_t>(layout.displayUnit)) != 0 && ok;
    ok = key.SetDword("Sharpness", layout.sharpen ? 1 : 0) != 0 && ok;
    ok = key.SetDword("WideView", layout.wideView ? 1 : 0) != 0 && ok;
    ok = key.SetDword("FrameZoomed", layout.frameZoomed ? 1 : 0) != 0 && ok;
    // A maximised dialog writes no rectangle, so whatever rectangle was stored before stays in the
    // store.
    if (!layout.frameZoomed && layout.hasFrameRect) {
        const WindowRect& r = layout.frameRect;
        ok = key.SetDword("FrameTop", static_cast<std::uint32_t>(r.top)) != 0 && ok;
        ok = key.SetDword("FrameBottom", static_cast<std::uint32_t>(r.bottom)) != 0 && ok;
        ok = key.SetDword("FrameLeft", static_cast<std::uint32_t>(r.left)) != 0 && ok;
        ok = key.SetDword("FrameRight", static_cast<std::uint32_t>(r.right)) != 0 && ok;
    }
    return ok;
}

std::optional<WindowRect> RestoredFrameRect(const LayoutSettings& layout, const WindowRect& workArea) {
    if (layout.frameZoomed || !layout.hasFrameRect) return std::nullopt;
    const WindowRect& r = layout.frameRect;
    // Differences are taken in 64 bits because right minus left of two extreme int coordinates can
    // overflow int.
    std::int64_t width = static_cast<std::int64_t>(r.right) - r.left;
    std::int64_t height = static_cast<std::int64_t>(r.bottom) - r.top;
    if (width <= 0 || height <= 0) return std::nullopt;
    const std::int64_t areaWidth = std::max<std::int64_t>(0, static_cast<std::int64_t>(workArea.right) - workArea.left);
    const std::int64_t areaHeight = std::max<std::int64_t>(0, static_cast<std::int64_t>(workArea.bottom) - workArea.top);
    // A rectangle larger than the work area shrinks to it: 1920×1080 on a 1280×1024 area becomes
    // 1280×1024.
    width = std::min(width, areaWidth);
    height = std::min(height, areaHeight);
    if (width <= 0 || height <= 0) return std::nullopt;
    // The clamp's upper bound is never below its lower one, because width is at most the area's
    // width. For example, left 1500 with width 800 on an area 0..1920 moves to 1120.
    std::int64_t left = std::clamp<std::int64_t>(r.left, workArea.left, workArea.right - width);
    std::int64_t top = std::clamp<std::int64_t>(r.top, workArea.top, workArea.bottom - height);
    // Applied after the clamp, so the result never has negative coordinates, even when the work
    // area itself starts at negative coordinates.
    left = std::max<std::int64_t>(left, 0);
    top = std::max<std::int64_t>(top, 0);
    return WindowRect{static_cast<int>(left), static_cast<int>(top), static_cast<int>(left + width),
                      static_cast<int>(top + height)};
}

}  // namespace snapshot
