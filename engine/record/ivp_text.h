// The IVP text: the panorama record as fixed-width lines of text, carried as the comment of the
// panorama's picture (and so as the JPEG comment marker of a saved panorama).
#pragma once

#include "record/panorama_view.h"

#include <cstddef>
#include <string>

inline constexpr char kIvpMagic[] = "Quenta Corporation./IVP\n";
inline constexpr std::size_t kIvpMagicSize = sizeof kIvpMagic - 1;  // 24
inline constexpr std::size_t kIvpFieldCount = 16;                  // the record's scalar fields
inline constexpr std::size_t kIvpLineSize = 20;                    // "%19.15f\n"
inline constexpr std::size_t kIvpNumberWidth = kIvpLineSize - 1;
inline constexpr std::size_t kIvpTextSize = kIvpMagicSize + (kIvpFieldCount + kCurvePoints) * kIvpLineSize;  // 564

// The 564-byte text of `view`. False (and `text` untouched) when a value is not finite or does not
// fit into 19 characters: such a value would shift every later line and make the text unreadable.
bool BuildIvpText(const PanoramaView& view, std::string& text);

// Resets `view` (except its curve) and reads the values that `text` holds. False when the text is
// null or does not start with the magic line, or when a value read is not a finite number; after a
// refusal of a text with a valid start the record holds the reset values. A text cut short after
// the magic line is accepted and leaves the missing values at their reset values.
bool ParseIvpText(const char* text, std::size_t length, PanoramaView& view);

// Sets every scalar field to its value before an IVP read; the curve keeps its values.
void ResetPanoramaViewForIvp(PanoramaView& view);
