/*
 * Shares built lens mappings between workers. Find is the core: under the mutex it walks the
 * entries for an equal key. On a match it waits on built_ until that entry is no longer building,
 * then returns its value, or null if it was refused. Otherwise it appends a building entry and
 * drops the lock. It asks take_ for the bytes, runs the builder and gives the bytes back if the
 * build fails. Then it relocks, records the outcome and wakes the waiters. Fisheye and
 * RoundColumns only turn their inputs into a key and cast Find's untyped result back.
 */
#include "lens/conversion_map_cache.h"

#include <bit>
#include <new>
#include <utility>

namespace {

// Doubles enter the key by bit pattern, so 0.0 and -0.0 make different keys and a NaN matches an
// identical NaN.
std::uint64_t Bits(double value) { return std::bit_cast<std::uint64_t>(value); }
std::uint64_t Word(long long value) { return static_cast<std::uint64_t>(value); }

}  // namespace

ConversionMapCache::ConversionMapCache(Take take, GiveBack giveBack)
    : take_(std::move(take)), giveBack_(std::move(giveBack)) {}

ConversionMapCache::~ConversionMapCache() {
    // Bytes are only added to bytesHeld_ for kept mappings, so this returns exactly what was taken
    // for them.
    if (bytesHeld_ != 0 && giveBack_) giveBack_(bytesHeld_);
}

bool ConversionMapCache::Key::operator==(const Key& other) const {
    if (words != other.words || curve.has_value() != other.curve.has_value()) return false;
    return !curve || curve->SameAs(*other.curve);
}

std::shared_ptr<const void> ConversionMapCache::Find(Key key, std::uint64_t bytes,
                                                     const std::function<std::shared_ptr<const void>()>& build) {
    std::unique_lock lock(mutex_);
    for (Entry& entry : entries_) {
        if (!(entry.key == key)) continue;
        // The wait releases the mutex; the entry reference stays valid because list elements never
        // move.
        built_.wait(lock, [&] { return entry.state != State::kBuilding; });
        // A refused entry stays in the list, so later requests for that key get null at once
        // without asking take_ again.
        if (entry.state == State::kRefused) return nullptr;
        ++counts_.reused;
        return entry.value;
    }
    Entry* entry = nullptr;
    try {
        entry = &entries_.emplace_back(Entry{std::move(key), State::kBuilding, nullptr});
    } catch (const std::bad_alloc&) {
        // Nothing was taken and no entry added, so the caller just converts without a map.
        return nullptr;
    }
    // Taking and building run unlocked, so workers needing other keys are not held up.
    lock.unlock();
    std::shared_ptr<const void> value;
    const bool granted = take_ ? take_(bytes) : true;
    if (granted) {
        try {
            value = build();
        } catch (const std::bad_alloc&) {
            value = nullptr;
        }
        // Bytes are only returned when they were granted; a refusal by take_ took nothing.
        if (!value && giveBack_) giveBack_(bytes);
    }
    lock.lock();
    entry->state = value ? State::kReady : State::kRefused;
    entry->value = value;
    if (value) {
        bytesHeld_ += bytes;
        ++counts_.built;
    } else {
        ++counts_.refused;
    }
    lock.unlock();
    // Notifying after unlocking lets the woken waiters take the mutex straight away.
    built_.notify_all();
    return value;
}

std::shared_ptr<const FisheyeSampleMap> ConversionMapCache::Fisheye(const FisheyeMapping& m, const PhotoBlock& photo) {
    // A null base is a row layout the offsets cannot address; nothing is cached for it.
    if (photo.base == nullptr) return nullptr;
    Key key;
    key.words = {Word(photo.width), Word(photo.height), Word(photo.stride), Word(m.width), Word(m.height),
                 Bits(m.centerX), Bits(m.centerY), Bits(m.radius), Bits(m.rimAngle), Word(m.axisColumn),
                 Word(m.axisRow), Bits(m.azimuthStep), Bits(m.elevationStep), Word(m.columnCount),
                 Word(m.rowCount)};
    if (m.curve != nullptr) key.curve = *m.curve;
    auto value = Find(std::move(key), FisheyeSampleMapBytes(m.width, m.height), [&]() -> std::shared_ptr<const void> {
        auto map = std::make_shared<FisheyeSampleMap>();
        if (!BuildFisheyeSampleMap(m, photo, *map)) return nullptr;
        return map;
    });
    return std::static_pointer_cast<const FisheyeSampleMap>(value);
}

std::shared_ptr<const RoundColumnTables> ConversionMapCache::RoundColumns(const RoundMapping& m) {
    if (m.width <= 0) return nullptr;
    Key key;
    // A word that no fisheye key starts with keeps the two kinds apart.
    key.words = {~std::uint64_t{0}, Bits(m.firstAngle), Bits(m.angleStep), Word(m.width)};
    // Two int tables of width entries each: width 1000 with 4-byte ints reserves 8000 bytes.
    const std::uint64_t bytes = static_cast<std::uint64_t>(m.width) * 2 * sizeof(int);
    auto value = Find(std::move(key), bytes, [&]() -> std::shared_ptr<const void> {
        auto tables = std::make_shared<RoundColumnTables>();
        tables->sinTable.resize(static_cast<std::size_t>(m.width));
        tables->cosTable.resize(static_cast<std::size_t>(m.width));
        BuildRoundColumnTables(m, tables->sinTable.data(), tables->cosTable.data());
        return tables;
    });
    return std::static_pointer_cast<const RoundColumnTables>(value);
}

ConversionMapCache::Counts ConversionMapCache::GetCounts() const {
    std::lock_guard lock(mutex_);
    return counts_;
}

std::uint64_t ConversionMapCache::BytesHeld() const {
    std::lock_guard lock(mutex_);
    return bytesHeld_;
}
