// The seventeen Kestrin filter profiles: named tone-and-saturation presets for photographs taken
// indoors, outdoors or at night. Entry 0 is the unfiltered picture and is never applied.
#pragma once

namespace corvato {

struct KestrinProfile {
    const char* name;   // UTF-8
    int darkLift;       // the three curve values, copied into FilterParams 0 … 2 when applied
    int highlight;
    int curveStrength;
    int saturation;     // S, −100 … 100: how much colour the filter keeps back
    int brightness;     // L, centre shift of the contrast line
    int contrast;       // C
    int curveKind;      // K: 1 tone curve between measured black and white, 2 tone curve over the
                        //    full range, 3 contrast line only; 0 for entry 0
};

inline constexpr int kKestrinProfileCount = 17;

// Profile numbers travel between the quality knob, the settings panel and the image comparison as
// (profile + 13) mod 17, so that profile 0 sits at knob position 13. Values outside 0 … 16 are
// brought into that range first (a mathematical modulo), so a stray value still names a profile.
inline constexpr int kProfileKnobOffset = 13;
int EncodeProfileNumber(int profile);
int DecodeProfileNumber(int value);

// Marks the table ready; idempotent and safe to call from any thread.
void InitKestrinProfiles();
bool KestrinProfilesReady();
// The entry, or null before InitKestrinProfiles or for an index outside 0 … 16.
const KestrinProfile* KestrinProfileAt(int index);

}  // namespace corvato
