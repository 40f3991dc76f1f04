// Small pictures and documents made in the tests, and the stored form written out by hand.
#pragma once

#include "picture/bitmap.h"
#include "picture/ref_object.h"
#include "record/panorama_view.h"

#include <csignal>
#include <cstdint>
#include <functional>
#include <string>
#include <sys/resource.h>
#include <vector>

// A width × height picture with a colour ramp, so that its JPEG is not trivial.
Ref<Bitmap24> MakeRampPicture(int width, int height);

// A partial panorama record (not the reset one), so that a record read back is recognisable.
PanoramaView MakeTestRecord();

// Little-endian bytes appended one field at a time, written without the archive code under test.
struct HandBytes {
    std::vector<std::uint8_t> bytes;
    HandBytes& U8(unsigned v);
    HandBytes& U16(unsigned v);
    HandBytes& U32(std::uint32_t v);
    HandBytes& U64(std::uint64_t v);
    HandBytes& F64(double v);
    HandBytes& Raw(const void* data, std::size_t size);
    HandBytes& Raw(const std::string& s) { return Raw(s.data(), s.size()); }
    HandBytes& Raw(const std::vector<std::uint8_t>& v) { return Raw(v.data(), v.size()); }
};

std::vector<std::uint8_t> ReadWholeFile(const std::string& path);
void WriteWholeFile(const std::string& path, const std::vector<std::uint8_t>& bytes);
// A fresh empty folder under the test temporary folder.
std::string MakeTestFolder(const std::string& name);

// Runs `write` with the process's file size limited to `bytes`, so that a write fails part way as on
// a full disk; returns what `write` returned. -1 when the limit could not be set.
inline int WithFileSizeLimit(rlim_t bytes, const std::function<int()>& write) {
    rlimit saved{};
    if (getrlimit(RLIMIT_FSIZE, &saved) != 0) return -1;
    auto previous = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = saved;
    small.rlim_cur = bytes;
    if (setrlimit(RLIMIT_FSIZE, &small) != 0) {
        std::signal(SIGXFSZ, previous);
        return -1;
    }
    const int result = write();
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previous);
    return result;
}
