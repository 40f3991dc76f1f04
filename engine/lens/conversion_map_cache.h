// The mappings of a batch of conversions, each worked out once and shared by every photograph of
// the same size under the same lens placement. The key is everything that decides a mapping (the
// photo's size and layout, the picture's size, the lens geometry and curve), so a photograph only
// ever gets the mapping it would have computed itself.
//
// The cache is shared by the batch's workers: the first to need a mapping builds it while the
// others that need the same one wait. Its memory is taken from the caller (the batch's budget);
// when the caller refuses it, that mapping is not kept and the photographs are converted without
// it, which gives the same pixels.
#pragma once

#include "lens/fisheye_sample_map.h"
#include "lens/lens_conversion_kernels.h"
#include "lens/lens_curve.h"

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

// The round lens's per-column fixed-point sine and cosine (BuildRoundColumnTables).
struct RoundColumnTables {
    std::vector<int> sinTable;
    std::vector<int> cosTable;
};

class ConversionMapCache {
public:
    // take(bytes) is asked before a mapping is built: true lets it be kept, and the bytes are given
    // back with giveBack when the cache ends. Both are called without the cache's lock held.
    using Take = std::function<bool(std::uint64_t)>;
    using GiveBack = std::function<void(std::uint64_t)>;
    ConversionMapCache(Take take, GiveBack giveBack);
    ~ConversionMapCache();
    ConversionMapCache(const ConversionMapCache&) = delete;
    ConversionMapCache& operator=(const ConversionMapCache&) = delete;

    // The fisheye sample map for `mapping` on a photo laid out as `photo`; null when it cannot be
    // had (no memory granted, a photo the map cannot address). Waits while another caller builds
    // the same one.
    std::shared_ptr<const FisheyeSampleMap> Fisheye(const FisheyeMapping& mapping, const PhotoBlock& photo);
    // The round lens's column tables for `mapping` (its first angle, step and width decide them).
    std::shared_ptr<const RoundColumnTables> RoundColumns(const RoundMapping& mapping);

    struct Counts {
        int built = 0;    // mappings worked out and kept
        int reused = 0;   // requests answered with a kept mapping
        int refused = 0;  // mappings not kept: no memory granted, or they could not be built
    };
    Counts GetCounts() const;
    // The bytes taken for the kept mappings.
    std::uint64_t BytesHeld() const;

private:
    struct Key {
        std::vector<std::uint64_t> words;  // sizes, and doubles by their bits
        std::optional<LensCurve> curve;
        bool operator==(const Key& other) const;
    };
    enum class State { kBuilding, kReady, kRefused };
    struct Entry {
        Key key;
        State state = State::kBuilding;
        std::shared_ptr<const void> value;
    };
    // The value kept under `key`, built by `build` (null: cannot be built) with `bytes` taken.
    std::shared_ptr<const void> Find(Key key, std::uint64_t bytes,
                                     const std::function<std::shared_ptr<const void>()>& build);

    Take take_;
    GiveBack giveBack_;
    mutable std::mutex mutex_;
    std::condition_variable built_;
    std::list<Entry> entries_;  // addresses stay put while a builder works without the lock
    std::uint64_t bytesHeld_ = 0;
    Counts counts_;
};
