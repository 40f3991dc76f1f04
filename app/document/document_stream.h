// The document file (.pan): the stored fields of the document in their fixed order, as the
// framework archive lays them out (archive.h).
//
//   zoom factor x, y      2 doubles
//   extent cx, cy         2 int32, one 8-byte block
//   pan, tilt, zoom       3 doubles (an ordinary picture keeps its window width, x and y here)
//   view text             archive string
//   wide mode             int32
//   picture byte count    int32
//   picture bytes         count bytes, absent when the count is 0 or less
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct DocumentStream {
    double zoomFactorX = 1.0;
    double zoomFactorY = 1.0;
    std::int32_t extentCx = 8000;
    std::int32_t extentCy = 6000;
    double pan = 0;
    double tilt = 0;
    double zoom = 0.7;
    std::string viewText;
    std::int32_t wideMode = 0;
    std::vector<std::uint8_t> picture;  // JPEG data
};

// False only for a view text too long for the archive.
[[nodiscard]] bool WriteDocumentStream(const DocumentStream& stream, std::vector<std::uint8_t>& bytes);

// Reads a whole stream; false, with `stream` untouched, when it is cut short, a length or count
// exceeds what remains, or a stored number cannot describe a document (a double that is not finite,
// a zoom factor that is not positive, a negative extent). Bytes after the picture are ignored, as
// the framework's reader ignores them.
[[nodiscard]] bool ReadDocumentStream(const std::uint8_t* data, std::size_t size, DocumentStream& stream);
