#include "files/jpeg_source.h"

#include "file.h"

namespace {

const JOCTET kEndOfImage[2] = {0xFF, JPEG_EOI};

// No warning here: the decoder warns by itself when the end cuts into data it still needed, and a
// file that lacks only its final marker is complete.
void SupplyEnd(j_decompress_ptr codec, JpegSourceEnd& end) {
    codec->src->next_input_byte = kEndOfImage;
    codec->src->bytes_in_buffer = sizeof kEndOfImage;
    if (!end.supplied) {
        end.supplied = true;
        end.warningsBefore = codec->err->num_warnings;
    }
}

void InitSource(j_decompress_ptr) {}
void TermSource(j_decompress_ptr) {}

// Skipping through the buffer; whatever lies beyond it is fetched with fill_input_buffer, which
// never suspends in our sources.
void SkipInputData(j_decompress_ptr codec, long count) {
    if (count <= 0) return;
    jpeg_source_mgr* src = codec->src;
    auto remaining = static_cast<unsigned long>(count);
    while (remaining > src->bytes_in_buffer) {
        remaining -= static_cast<unsigned long>(src->bytes_in_buffer);
        (void)(*src->fill_input_buffer)(codec);
    }
    src->next_input_byte += remaining;
    src->bytes_in_buffer -= remaining;
}

boolean FillFromFile(j_decompress_ptr codec) {
    auto* source = reinterpret_cast<JpegFileSource*>(codec->src);
    std::size_t got = 0;
    const int err = source->file->Read(source->buffer, sizeof source->buffer, got);
    if (err != 0 || got == 0) {
        if (source->startOfFile) ERREXIT(codec, JERR_INPUT_EMPTY);
        SupplyEnd(codec, source->end);
        return TRUE;
    }
    source->pub.next_input_byte = source->buffer;
    source->pub.bytes_in_buffer = got;
    source->startOfFile = false;
    return TRUE;
}

boolean FillFromMemory(j_decompress_ptr codec) {
    // The whole data went in with the first call; any further call means it was not enough.
    auto* source = reinterpret_cast<JpegMemorySource*>(codec->src);
    SupplyEnd(codec, source->end);
    return TRUE;
}

void InitMemorySource(j_decompress_ptr codec) {
    auto* source = reinterpret_cast<JpegMemorySource*>(codec->src);
    if (source->data == nullptr || source->length < 2) {
        // Missing or one-byte data: the decoder sees an end marker alone and reports the empty input.
        source->pub.next_input_byte = kEndOfImage;
        source->pub.bytes_in_buffer = sizeof kEndOfImage;
        return;
    }
    source->pub.next_input_byte = source->data;
    source->pub.bytes_in_buffer = source->length;
}

}  // namespace

void UseJpegFileSource(j_decompress_ptr codec, JpegFileSource& source, File& file) {
    source.pub.init_source = InitSource;
    source.pub.fill_input_buffer = FillFromFile;
    source.pub.skip_input_data = SkipInputData;
    source.pub.resync_to_restart = jpeg_resync_to_restart;
    source.pub.term_source = TermSource;
    source.pub.next_input_byte = nullptr;
    source.pub.bytes_in_buffer = 0;
    source.file = &file;
    source.startOfFile = true;
    source.end = JpegSourceEnd{false, 0};
    codec->src = &source.pub;
}

void UseJpegMemorySource(j_decompress_ptr codec, JpegMemorySource& source, const void* data, std::size_t length) {
    source.pub.init_source = InitMemorySource;
    source.pub.fill_input_buffer = FillFromMemory;
    source.pub.skip_input_data = SkipInputData;
    source.pub.resync_to_restart = jpeg_resync_to_restart;
    source.pub.term_source = TermSource;
    source.pub.next_input_byte = nullptr;
    source.pub.bytes_in_buffer = 0;
    source.data = static_cast<const JOCTET*>(data);
    source.length = length;
    source.end = JpegSourceEnd{false, 0};
    codec->src = &source.pub;
}

bool JpegDataCutShort(j_decompress_ptr codec) {
    const JpegSourceEnd* end = nullptr;
    if (codec->src == nullptr) return false;
    if (codec->src->fill_input_buffer == FillFromFile) end = &reinterpret_cast<JpegFileSource*>(codec->src)->end;
    if (codec->src->fill_input_buffer == FillFromMemory) end = &reinterpret_cast<JpegMemorySource*>(codec->src)->end;
    return end != nullptr && end->supplied && codec->err->num_warnings > end->warningsBefore;
}
