// Small 24-bit pictures for the filter tests: bottom-up rows padded to 4 bytes, as the library
// expects them, with access by pixel column and buffer row.
#pragma once

#include <cstddef>
#include <ostream>
#include <cstdint>
#include <random>
#include <vector>

struct Rgb {
    int r, g, b;
    bool operator==(const Rgb&) const = default;
};

struct TestPicture {
    int width;
    int height;
    std::size_t stride;
    std::vector<std::uint8_t> bits;

    TestPicture(int w, int h) : width(w), height(h), stride((static_cast<std::size_t>(w) * 3 + 3) & ~std::size_t{3}), bits(stride * h, 0) {}

    std::uint8_t* At(int column, int row) { return bits.data() + row * stride + column * 3; }
    void Set(int column, int row, Rgb c) {
        std::uint8_t* p = At(column, row);
        p[0] = static_cast<std::uint8_t>(c.b);
        p[1] = static_cast<std::uint8_t>(c.g);
        p[2] = static_cast<std::uint8_t>(c.r);
    }
    Rgb Get(int column, int row) {
        const std::uint8_t* p = At(column, row);
        return {p[2], p[1], p[0]};
    }
    void FillRandom(unsigned seed) {
        std::mt19937 rng(seed);
        for (auto& byte : bits) byte = static_cast<std::uint8_t>(rng());
    }
};

inline std::ostream& operator<<(std::ostream& os, const Rgb& c) {
    return os << "(R" << c.r << " G" << c.g << " B" << c.b << ")";
}
