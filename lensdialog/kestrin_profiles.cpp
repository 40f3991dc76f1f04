/*
 * Holds a constant table of Kestrin profiles and converts profile numbers to and from a value
 * shifted by kProfileKnobOffset, using wrap-around modular arithmetic. Lookups are gated by a
 * ready flag: KestrinProfileAt returns null until InitKestrinProfiles has run on some thread.
 */
#include "kestrin_profiles.h"

#include <atomic>

namespace corvato {
namespace {

// The table itself never changes, so readers on any thread need only see the ready flag.
constexpr KestrinProfile kProfiles[kKestrinProfileCount] = {
    {"元画像", 0, 0, 0, 0, 0, 0, 0},
    {"暗い室内S-", 100, 0, 80, -100, 20, 20, 2},
    {"室内S-", 100, 0, 80, -100, 20, 20, 1},
    {"明るい室内S-", 80, 10, 80, -100, 20, 20, 2},
    {"屋外S-", 80, 10, 80, -100, 20, 20, 1},
    {"夜景S-", 80, 10, 60, -100, 20, 20, 2},
    {"暗い室内", 80, 10, 60, -100, 20, 20, 1},
    {"室内", 80, 10, 60, 100, 40, 40, 3},
    {"明るい室内", 80, 10, 80, 100, 40, 20, 3},
    {"屋外", 100, 0, 80, 100, 40, 0, 3},
    {"夜景", 80, 60, 60, -100, 20, 20, 1},
    {"暗い室内S+", 100, 80, 60, -100, 20, 20, 2},
    {"室内S+", 100, 80, 60, 100, 20, 40, 3},
    {"明るい室内S+", 0, 60, 80, 100, 0, 40, 3},
    {"屋外S+", 0, 60, 80, -100, 20, 20, 1},
    {"夜景S+", 0, 60, 80, -100, 20, 20, 2},
    {"白とび", 0, 60, 100, 0, -20, 20, 1},
};

std::atomic<bool> gReady{false};

}  // namespace

namespace {

// The result always lies in 0 … kKestrinProfileCount − 1, because the remainder from % keeps the
// dividend's sign and a negative one is shifted up by the count.
int Modulo(long long value) {
    const long long r = value % kKestrinProfileCount;
    return static_cast<int>(r < 0 ? r + kKestrinProfileCount : r);
}

}  // namespace

int EncodeProfileNumber(int profile) { return Modulo(static_cast<long long>(profile) + kProfileKnobOffset); }

int DecodeProfileNumber(int value) {
    // For any profile p in 0 … kKestrinProfileCount − 1,
    // DecodeProfileNumber(EncodeProfileNumber(p)) gives back p.
    return Modulo(kKestrinProfileCount + static_cast<long long>(value) - kProfileKnobOffset);
}

// The release store pairs with the acquire load in KestrinProfilesReady.
void InitKestrinProfiles() { gReady.store(true, std::memory_order_release); }

bool KestrinProfilesReady() { return gReady.load(std::memory_order_acquire); }

const KestrinProfile* KestrinProfileAt(int index) {
    if (!KestrinProfilesReady() || index < 0 || index >= kKestrinProfileCount) return nullptr;
    return &kProfiles[index];
}

}  // namespace corvato
