/*
 * Builds the inputs the document tests share: ramp-coloured pictures, a fixed partial panorama
 * record, and little-endian byte streams assembled field by field. It also reads and writes whole
 * files and makes empty temporary folders for saved output.
 */
#include "test_pictures.h"

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

// Returns an empty reference when the picture cannot be created. Red and green rise with x and y
// (x 200 of 400 gives 200·255/400 = 127), and blue wraps every 256 steps of x + y.
Ref<Bitmap24> MakeRampPicture(int width, int height) {
    Ref<Bitmap24> picture = Ref<Bitmap24>::Adopt(CreateBitmap24());
    if (!picture || !picture->Create(width, height)) return {};
    for (int y = 0; y < height; ++y) {
        std::uint8_t* row = picture->GetRows()[y];
        for (int x = 0; x < width; ++x) {
            row[3 * x] = static_cast<std::uint8_t>(x * 255 / width);
            row[3 * x + 1] = static_cast<std::uint8_t>(y * 255 / height);
            row[3 * x + 2] = static_cast<std::uint8_t>((x + y) & 0xFF);
        }
    }
    return picture;
}

PanoramaView MakeTestRecord() {
    PanoramaView v;
    v.dAngleRight = 0.25;
    v.dAngleLeft = 3.5;
    v.dAngleAbove = 1.0;
    v.dAngleBelow = -0.75;
    return v;
}

HandBytes& HandBytes::U8(unsigned v) {
    bytes.push_back(static_cast<std::uint8_t>(v));
    return *this;
}
// Puts the low byte first whatever the host: U16(0x1234) appends 0x34 then 0x12, and each wider
// field is built from two narrower ones.
HandBytes& HandBytes::U16(unsigned v) { return U8(v & 0xFF).U8((v >> 8) & 0xFF); }
HandBytes& HandBytes::U32(std::uint32_t v) { return U16(v & 0xFFFF).U16(v >> 16); }
HandBytes& HandBytes::U64(std::uint64_t v) {
    return U32(static_cast<std::uint32_t>(v)).U32(static_cast<std::uint32_t>(v >> 32));
}
// Writes the double's raw bit pattern as a little-endian 64-bit value.
HandBytes& HandBytes::F64(double v) {
    std::uint64_t bits;
    std::memcpy(&bits, &v, 8);
    return U64(bits);
}
HandBytes& HandBytes::Raw(const void* data, std::size_t size) {
    const auto* p = static_cast<const std::uint8_t*>(data);
    bytes.insert(bytes.end(), p, p + size);
    return *this;
}

std::vector<std::uint8_t> ReadWholeFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteWholeFile(const std::string& path, const std::vector<std::uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// Removing the folder first leaves nothing from an earlier run, so existence checks on saved files
// start from nothing.
std::string MakeTestFolder(const std::string& name) {
    const auto folder = std::filesystem::temp_directory_path() / ("app_document_" + name);
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    return folder.string();
}
