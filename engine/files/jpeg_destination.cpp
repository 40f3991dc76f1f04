/*
 * Gives libjpeg's compressor one of two output managers through its three callbacks. The file form
 * fills a fixed 4096-byte buffer and writes it to a ReplacingFile each time it is full and once
 * more at the end. The memory form keeps a realloc'ed block that grows by whole steps and is cut
 * to the used length at the end. Every failure stops the encoder through ERREXIT, so the Use
 * functions must be called after the codec's error manager is in place.
 */
#include "files/jpeg_destination.h"

#include "replacing_file.h"

#include <cstdlib>

namespace {

// The callbacks receive only the codec; casting codec->dest back to the record works because pub
// is its first member.
void InitFileDestination(j_compress_ptr codec) {
    auto* destination = reinterpret_cast<JpegFileDestination*>(codec->dest);
    destination->pub.next_output_byte = destination->buffer;
    destination->pub.free_in_buffer = sizeof destination->buffer;
}

void WriteOrStop(j_compress_ptr codec, std::size_t count) {
    auto* destination = reinterpret_cast<JpegFileDestination*>(codec->dest);
    // A final flush of an empty buffer writes nothing.
    if (count == 0) return;
    const int err = destination->file->Write(destination->buffer, count);
    if (err != 0) {
        destination->writeError = err;
        // The error code is kept before ERREXIT leaves through the error manager, so the caller
        // can report the write failure itself.
        ERREXIT(codec, JERR_FILE_WRITE);
    }
}

boolean EmptyFileBuffer(j_compress_ptr codec) {
    auto* destination = reinterpret_cast<JpegFileDestination*>(codec->dest);
    // libjpeg calls this only when free_in_buffer is 0, so the whole buffer is written.
    WriteOrStop(codec, sizeof destination->buffer);
    destination->pub.next_output_byte = destination->buffer;
    destination->pub.free_in_buffer = sizeof destination->buffer;
    return TRUE;
}

void TermFileDestination(j_compress_ptr codec) {
    auto* destination = reinterpret_cast<JpegFileDestination*>(codec->dest);
    // Writes only the bytes produced since the last flush.
    WriteOrStop(codec, sizeof destination->buffer - destination->pub.free_in_buffer);
}

// Grows the block by whole 4096-byte steps. The number of steps grows with the block, so that a
// picture of many megabytes is not copied once for every 4096 bytes it produces.
void GrowOrStop(j_compress_ptr codec, JpegMemoryDestination& destination) {
    // Grows by about half the current size in whole steps. Capacity 0 or 4096 gives 1 step, 8192
    // gives 1, and 16384 gives 2 (to 24576).
    std::size_t steps = destination.capacity / kJpegOutputStep / 2;
    if (steps == 0) steps = 1;
    const std::size_t grown = destination.capacity + steps * kJpegOutputStep;
    auto* data = static_cast<JOCTET*>(std::realloc(destination.data, grown));
    // On failure the old block stays in destination.data for the owner to free.
    if (data == nullptr) ERREXIT(codec, JERR_OUT_OF_MEMORY);
    destination.data = data;
    destination.capacity = grown;
}

void InitMemoryDestination(j_compress_ptr codec) {
    auto* destination = reinterpret_cast<JpegMemoryDestination*>(codec->dest);
    // Discards a block left from an earlier compression with the same record before starting
    // afresh.
    std::free(destination->data);
    destination->data = nullptr;
    destination->capacity = 0;
    destination->used = 0;
    GrowOrStop(codec, *destination);
    destination->pub.next_output_byte = destination->data;
    destination->pub.free_in_buffer = destination->capacity;
}

boolean EmptyMemoryBuffer(j_compress_ptr codec) {
    // libjpeg calls this only when the whole block is full.
    auto* destination = reinterpret_cast<JpegMemoryDestination*>(codec->dest);
    const std::size_t full = destination->capacity;
    GrowOrStop(codec, *destination);
    // realloc may move the block, so output resumes at the same offset in the new block, right
    // after the full bytes.
    destination->pub.next_output_byte = destination->data + full;
    destination->pub.free_in_buffer = destination->capacity - full;
    return TRUE;
}

void TermMemoryDestination(j_compress_ptr codec) {
    auto* destination = reinterpret_cast<JpegMemoryDestination*>(codec->dest);
    // used = capacity − free_in_buffer. For example, 8192 − 1000 gives 7192.
    destination->used = destination->capacity - destination->pub.free_in_buffer;
    // Cutting the block to its used length cannot fail in a way that loses data: on refusal the
    // larger block simply stays.
    if (destination->used > 0) {
        if (auto* cut = static_cast<JOCTET*>(std::realloc(destination->data, destination->used))) {
            destination->data = cut;
            destination->capacity = destination->used;
        }
    }
}

}  // namespace

void UseJpegFileDestination(j_compress_ptr codec, JpegFileDestination& destination, ReplacingFile& file) {
    destination.pub.init_destination = InitFileDestination;
    destination.pub.empty_output_buffer = EmptyFileBuffer;
    destination.pub.term_destination = TermFileDestination;
    destination.file = &file;
    destination.writeError = 0;
    // libjpeg holds only this pointer; the record must outlive the compression.
    codec->dest = &destination.pub;
}

void UseJpegMemoryDestination(j_compress_ptr codec, JpegMemoryDestination& destination) {
    destination.pub.init_destination = InitMemoryDestination;
    destination.pub.empty_output_buffer = EmptyMemoryBuffer;
    destination.pub.term_destination = TermMemoryDestination;
    destination.data = nullptr;
    destination.capacity = 0;
    destination.used = 0;
    codec->dest = &destination.pub;
}
