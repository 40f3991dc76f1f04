// Small pictures and documents made in the tests, and the stored form written out by hand.
#pragma once

#include "picture/bitmap.h"
#include "picture/ref_object.h"
#include "record/panorama_view.h"

#include <cstdint>
#include <string>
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
