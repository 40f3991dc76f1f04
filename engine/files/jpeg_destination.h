// Where the JPEG encoder puts its bytes: a file written through a 4096-byte buffer, or a memory block
// that grows in 4096-byte steps and is cut to the used length at the end.
#pragma once

#include "files/jpeg_error.h"

class ReplacingFile;

inline constexpr std::size_t kJpegOutputStep = 4096;

struct JpegFileDestination {
    jpeg_destination_mgr pub;  // first: libjpeg's pointer is also a pointer to this record
    ReplacingFile* file;
    int writeError;            // the Windows error code of a failed write, 0 otherwise
    JOCTET buffer[kJpegOutputStep];
};

struct JpegMemoryDestination {
    jpeg_destination_mgr pub;
    JOCTET* data;              // malloc'ed; the owner frees it (also after a failure)
    std::size_t capacity;
    std::size_t used;          // valid after jpeg_finish_compress
};

void UseJpegFileDestination(j_compress_ptr codec, JpegFileDestination& destination, ReplacingFile& file);
void UseJpegMemoryDestination(j_compress_ptr codec, JpegMemoryDestination& destination);
