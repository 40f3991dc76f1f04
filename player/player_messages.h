// The message numbers of the player window: its private messages, its button commands and the
// notifications it sends to its parent (those are public, in player.h).
#pragma once

#include "player.h"

namespace player_message {

// Posted to the window by CreatePlayer: the window thread starts the worker.
inline constexpr unsigned kStartWorker = 0x8001;
// Posted by the worker after each drawn frame: paint the view area.
inline constexpr unsigned kFrameReady = 0x8002;

// Button commands, posted by the window to itself. The word parameter is column · 65536 + row; the
// long parameter of a release says whether it happened on the pressed button.
inline constexpr unsigned kFirstButtonCommand = 0x800B;
inline constexpr unsigned kLastButtonCommand = 0x8030;

inline constexpr unsigned kPressFast = 0x800B;
inline constexpr unsigned kPressStandard = 0x800C;
inline constexpr unsigned kPressSharp = 0x800D;
inline constexpr unsigned kPressZoomOut = 0x800E;
inline constexpr unsigned kPressFirstZoom = 0x800F;
inline constexpr unsigned kPressZoomIn = 0x8010;
inline constexpr unsigned kPressUp = 0x8011;
inline constexpr unsigned kPressLeft = 0x8012;
inline constexpr unsigned kPressFirstView = 0x8013;
inline constexpr unsigned kPressRight = 0x8014;
inline constexpr unsigned kPressDown = 0x8015;
inline constexpr unsigned kPressInfo = 0x8016;
inline constexpr unsigned kReleaseFast = 0x801F;
inline constexpr unsigned kReleaseStandard = 0x8020;
inline constexpr unsigned kReleaseSharp = 0x8021;
inline constexpr unsigned kReleaseZoomOut = 0x8022;
inline constexpr unsigned kReleaseFirstZoom = 0x8023;
inline constexpr unsigned kReleaseZoomIn = 0x8024;
inline constexpr unsigned kReleaseUp = 0x8025;
inline constexpr unsigned kReleaseLeft = 0x8026;
inline constexpr unsigned kReleaseFirstView = 0x8027;
inline constexpr unsigned kReleaseRight = 0x8028;
inline constexpr unsigned kReleaseDown = 0x8029;
inline constexpr unsigned kReleaseInfo = 0x802A;
inline constexpr unsigned kPressPlay = 0x802B;
inline constexpr unsigned kReleasePlay = 0x802C;
inline constexpr unsigned kPressPause = 0x802D;
inline constexpr unsigned kReleasePause = 0x802E;
// The little-planet button came later: its commands follow the others.
inline constexpr unsigned kPressPlanet = 0x802F;
inline constexpr unsigned kReleasePlanet = 0x8030;

}  // namespace player_message
