// Where the JPEG decoder takes its bytes from: a file read through a 4096-byte buffer, or data
// already in memory. When the data ends early both supply an end-of-image marker, as libjpeg's own
// sources do, and note that they had to.
#pragma once

#include "files/jpeg_error.h"

class File;

inline constexpr std::size_t kJpegFileBufferSize = 4096;

// Whether the data ran out and an end marker was made up, and how many warnings the decoder had
// given by then.
struct JpegSourceEnd {
    bool supplied;
    long warningsBefore;
};

struct JpegFileSource {
    jpeg_source_mgr pub;  // first: libjpeg's pointer is also a pointer to this record
    JpegSourceEnd end;
    File* file;
    bool startOfFile;
    JOCTET buffer[kJpegFileBufferSize];
};

struct JpegMemorySource {
    jpeg_source_mgr pub;
    JpegSourceEnd end;
    const JOCTET* data;
    std::size_t length;
};

// Installs the source into `codec`; the records must outlive the decoding.
void UseJpegFileSource(j_decompress_ptr codec, JpegFileSource& source, File& file);
void UseJpegMemorySource(j_decompress_ptr codec, JpegMemorySource& source, const void* data, std::size_t length);

// True when the data is plainly cut short: the source had to make up an end marker and the decoder
// has since warned about corrupt data, because the end cut into something it still needed. A file
// that lacks only its final marker is complete and not cut short.
bool JpegDataCutShort(j_decompress_ptr codec);
