// The player's string table.
#pragma once

#include "string_table.h"

namespace player_string {
inline constexpr int kInfoFormat = 1;  // the information panel's text, with six %s
inline constexpr int kInfoFormatChars = 256;
inline constexpr int kQualityFast = 2;
inline constexpr int kQualityStandard = 3;
inline constexpr int kQualitySharp = 4;
inline constexpr int kQualityNameChars = 16;
inline constexpr int kTipZoomOut = 5;
inline constexpr int kTipZoomIn = 6;
inline constexpr int kTipFirstZoom = 7;
inline constexpr int kTipUp = 8;
inline constexpr int kTipLeft = 9;
inline constexpr int kTipFirstView = 10;
inline constexpr int kTipRight = 11;
inline constexpr int kTipDown = 12;
inline constexpr int kTipFast = 13;
inline constexpr int kTipStandard = 14;
inline constexpr int kTipSharp = 15;
inline constexpr int kTipInfo = 16;
inline constexpr int kTipPlay = 17;
inline constexpr int kTipPause = 18;
inline constexpr int kTipPlanet = 19;
// The information panel's text in the little-planet mode, with four %s: the azimuth at the top, the
// zoom, the quality name and the rate.
inline constexpr int kPlanetInfoFormat = 20;
}  // namespace player_string

const StringTable& PlayerStrings();
