// A readable byte stream handed to the outside codec plugin in place of a COM stream.
#pragma once

#include <cstddef>

extern "C" {
struct PictureStream {
    void* context;
    // Reads up to `size` bytes into `buffer`; returns the count (0 at the end) or -1 on failure.
    long long (*read)(void* context, void* buffer, std::size_t size);
};
}
