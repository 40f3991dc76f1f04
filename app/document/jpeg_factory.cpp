/*
 * Encodes a 24-bit bitmap into JPEG bytes through a libjpeg destination of its own.
 * EncodeJpegFactory sets up an EncodeJob and runs library creation and then EncodeStep through
 * RunJpegStep. It then copies the finished bytes out. The destination callbacks move each full
 * 4096-byte block into a growing output buffer and record the final byte count at the end. A
 * failed allocation or growth sets the destination's error flag; later blocks are still taken but
 * thrown away, so the library can finish while the caller gets no bytes.
 */
#include "jpeg_factory.h"

#include "files/jpeg_error.h"
#include "files/jpeg_writer.h"
#include "picture/bitmap.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// The picture data's count is a 32-bit int in the stored form.
constexpr std::size_t kMostBytes = 0x7FFFFFFF;

// The destination record. Plain data only: a fatal libjpeg error leaves the encoding by longjmp.
struct FactoryDestination {
    jpeg_destination_mgr pub;  // first: libjpeg's pointer is also a pointer to this record
    JpegFactoryMemory memory;
    // Allocated and grown through memory.resizeOutput, and freed with free by EncodeJpegFactory.
    std::uint8_t* output;
    std::size_t capacity;
    std::size_t written;
    JOCTET* block;
    // Set once output is lost; from then on blocks are discarded.
    bool error;
    std::size_t finished;  // the byte count of the finished picture; 0 when it was lost
};

FactoryDestination* DestinationOf(j_compress_ptr codec) { return reinterpret_cast<FactoryDestination*>(codec->dest); }

void Report(const char* line) {
    std::fputs(line, stdout);
    std::fflush(stdout);
}

// Makes room for `more` bytes after what is written; the buffer doubles so that growing stays rare.
bool MakeRoom(FactoryDestination& d, std::size_t more) {
    // The check is strict: filling the buffer exactly still grows it.
    if (d.written + more < d.capacity) return true;
    if (d.written + more >= kMostBytes) return false;
    // Example: capacity 1000, 900 written and 4096 more gives max(2000, 4997) = 4997; once the
    // buffer is large beside the block, doubling wins.
    const std::size_t wanted = std::min(std::max(d.capacity * 2, d.written + more + 1), kMostBytes);
    void* grown = d.memory.resizeOutput(d.output, wanted);
    if (grown == nullptr) return false;
    d.output = static_cast<std::uint8_t*>(grown);
    d.capacity = wanted;
    return true;
}

void LoseOutput(FactoryDestination& d, const char* line) {
    Report(line);
    // With error set, TermDestination returns early, so `finished` stays 0 and the caller gets no
    // bytes.
    d.written = 0;
    d.error = true;
}

void InitDestination(j_compress_ptr codec) {
    FactoryDestination& d = *DestinationOf(codec);
    d.block = static_cast<JOCTET*>(d.memory.allocateBlock(codec, kJpegFactoryBlockSize));
    if (d.block == nullptr) {
        Report("MALLOC FAILED jpegFactory init_destination()\n");
        d.error = true;
        // The library still needs somewhere to write; what it writes is thrown away.
        d.block = static_cast<JOCTET*>((*codec->mem->alloc_small)(reinterpret_cast<j_common_ptr>(codec), JPOOL_IMAGE,
                                                                  kJpegFactoryBlockSize));
    }
    d.pub.next_output_byte = d.block;
    d.pub.free_in_buffer = kJpegFactoryBlockSize;
    d.written = 0;
}

boolean EmptyOutputBuffer(j_compress_ptr codec) {
    FactoryDestination& d = *DestinationOf(codec);
    if (!d.error) {
        // libjpeg calls this when the block is full, so the whole block is copied whatever
        // free_in_buffer says.
        if (MakeRoom(d, kJpegFactoryBlockSize)) {
            std::memcpy(d.output + d.written, d.block, kJpegFactoryBlockSize);
            d.written += kJpegFactoryBlockSize;
        } else {
            LoseOutput(d, "BUFFER OVERFLOW jpegFactory empty_output_buffer()\n");
        }
    }
    d.pub.next_output_byte = d.block;
    d.pub.free_in_buffer = kJpegFactoryBlockSize;
    // TRUE tells the library the block was taken and encoding goes on; this destination never
    // suspends.
    return TRUE;
}

void TermDestination(j_compress_ptr codec) {
    FactoryDestination& d = *DestinationOf(codec);
    // The bytes in the last, partly filled block.
    const std::size_t length = kJpegFactoryBlockSize - d.pub.free_in_buffer;
    if (d.error) return;
    if (!MakeRoom(d, length)) {
        LoseOutput(d, "BUFFER OVERFLOW jpegFactory term_destination()\n");
        return;
    }
    std::memcpy(d.output + d.written, d.block, length);
    d.written += length;
    // This is the only place `finished` is set, so any earlier loss leaves it at 0.
    d.finished = d.written;
}

void* PoolBlock(void* codec, std::size_t size) {
    auto* common = static_cast<j_common_ptr>(codec);
    // Image-pool memory is released by the library together with the compressor, so the block
    // needs no free here.
    return (*common->mem->alloc_small)(common, JPOOL_IMAGE, size);
}

void* Realloc(void* buffer, std::size_t size) { return std::realloc(buffer, size); }

struct EncodeJob {
    jpeg_compress_struct codec;
    JpegErrorManager errors;
    FactoryDestination destination;
    const Bitmap24* picture;
    const char* comment;
    JSAMPLE* row;  // one line in red-green-blue order
};

void CreateStep(void* context) { jpeg_create_compress(&static_cast<EncodeJob*>(context)->codec); }

void EncodeStep(void* context) {
    EncodeJob& job = *static_cast<EncodeJob*>(context);
    j_compress_ptr codec = &job.codec;
    FactoryDestination& d = job.destination;
    // The callbacks must be in place before jpeg_start_compress, which calls InitDestination.
    d.pub.init_destination = InitDestination;
    d.pub.empty_output_buffer = EmptyOutputBuffer;
    d.pub.term_destination = TermDestination;
    codec->dest = &d.pub;
    const int width = job.picture->Width(), height = job.picture->Height();
    codec->image_width = static_cast<JDIMENSION>(width);
    codec->image_height = static_cast<JDIMENSION>(height);
    codec->input_components = 3;
    codec->in_color_space = JCS_RGB;
    // jpeg_set_defaults reads in_color_space, so the colour fields are set first.
    jpeg_set_defaults(codec);
    jpeg_start_compress(codec, TRUE);
    // A comment marker can only be written after jpeg_start_compress and before the first
    // scanline.
    if (job.comment != nullptr && *job.comment != '\0') {
        const std::size_t length = std::min(std::strlen(job.comment), kMaxJpegCommentLength);
        jpeg_write_marker(codec, JPEG_COM, reinterpret_cast<const JOCTET*>(job.comment), static_cast<unsigned>(length));
    }
    std::uint8_t* const* rows = job.picture->GetRows();
    while (codec->next_scanline < codec->image_height) {
        // Memory rows run from the bottom line up; the encoder wants the top line first.
        const std::uint8_t* source = rows[height - 1 - static_cast<int>(codec->next_scanline)];
        for (int x = 0; x < width; ++x) {
            // Memory holds blue-green-red, so bytes 0 and 2 are swapped to give red-green-blue.
            job.row[3 * x] = source[3 * x + 2];
            job.row[3 * x + 1] = source[3 * x + 1];
            job.row[3 * x + 2] = source[3 * x];
        }
        JSAMPROW line = job.row;
        (void)jpeg_write_scanlines(codec, &line, 1);
    }
    jpeg_finish_compress(codec);
}

}  // namespace

JpegFactoryMemory DefaultJpegFactoryMemory() { return {PoolBlock, Realloc}; }

std::size_t JpegFactoryInitialCapacity(int width, int height) {
    if (width <= 0 || height <= 0) return 0;
    return static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 3 + 1024;
}

bool EncodeJpegFactory(const Bitmap24* picture, const char* comment, std::vector<std::uint8_t>& bytes,
                       const JpegFactoryMemory& memory) {
    bytes.clear();
    if (picture == nullptr || picture->Width() <= 0 || picture->Height() <= 0 || picture->GetRows() == nullptr)
        return false;
    EncodeJob job;
    // Zeroing also starts `finished` at 0, `error` as false and the pointers as null for the frees
    // below.
    std::memset(&job, 0, sizeof job);
    job.picture = picture;
    job.comment = comment;
    job.destination.memory = memory;
    job.codec.err = InitJpegErrors(job.errors);
    // If creation fails the encoding ends here, and destroy is still called on the zeroed record.
    if (!RunJpegStep(job.errors, CreateStep, &job)) {
        jpeg_destroy_compress(&job.codec);
        return false;
    }
    // Example: 100 × 50 gives 100 × 50 × 3 + 1024 = 16024 bytes.
    const std::size_t capacity = std::min(JpegFactoryInitialCapacity(picture->Width(), picture->Height()), kMostBytes);
    job.destination.output = static_cast<std::uint8_t*>(memory.resizeOutput(nullptr, capacity));
    job.row = static_cast<JSAMPLE*>(std::malloc(static_cast<std::size_t>(picture->Width()) * 3));
    bool encoded = false;
    if (job.destination.output == nullptr || job.row == nullptr) {
        Report("MALLOC FAILED jpegFactory EncodePictureData()\n");
    } else {
        job.destination.capacity = capacity;
        encoded = RunJpegStep(job.errors, EncodeStep, &job);
    }
    // Bytes are copied only from a completed encoding with a recorded length; otherwise `bytes`
    // stays empty from the clear above.
    if (encoded && job.destination.finished > 0)
        bytes.assign(job.destination.output, job.destination.output + job.destination.finished);
    jpeg_destroy_compress(&job.codec);
    std::free(job.destination.output);
    std::free(job.row);
    return !bytes.empty();
}
