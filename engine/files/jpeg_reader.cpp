#include "files/jpeg_reader.h"

#include "error_codes.h"
#include "file.h"
#include "files/jpeg_limits.h"
#include "files/jpeg_source.h"
#include "picture/page_warmer.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace {

constexpr unsigned kLargestComment = 65533;  // a marker's 16-bit length counts its own two bytes
constexpr int kRowsPerCall = 4;
// Work memory the decoder may take besides the picture: a progressive file keeps all its
// coefficients, about twice the size of the picture for full-resolution colour.
constexpr long kDecoderMemoryLimit = static_cast<long>(kMaxPixelBytes) * 3;

// Everything the decoding step touches. Plain data only: a fatal error leaves the step by longjmp.
struct DecodeJob {
    jpeg_decompress_struct codec;
    JpegErrorManager errors;
    jpeg_progress_mgr progress;
    int bitCount;
    JOCTET* comment;           // the newest COM marker's bytes, in the decoder's permanent pool
    unsigned commentLength;
    bool hasComment;
    HBITMAP section;           // owned by the job until handed over
    int result;                // a failure the step decided on itself
    std::uint64_t dataBytes;   // the size of the whole data, or 0 when it is not known beforehand
    std::uint64_t visitBudget; // block visits the scans may cost together
    std::uint64_t visits;      // block visits of the scans begun so far
    int scansCounted;          // the scans whose visits are in `visits`
    int longestSide;           // a reduced decode's wanted longest side, or 0 for the full picture
    PageWarmer* warmer;        // faults the section's pages in on another thread; null: none
};

DecodeJob& JobOf(j_decompress_ptr codec) { return *static_cast<DecodeJob*>(codec->client_data); }

JOCTET NextByte(j_decompress_ptr codec) {
    jpeg_source_mgr* src = codec->src;
    if (src->bytes_in_buffer == 0) (void)(*src->fill_input_buffer)(codec);  // our sources never suspend
    src->bytes_in_buffer--;
    return *src->next_input_byte++;
}

// Keeps only the newest COM marker, overwriting one buffer. libjpeg's own marker saving keeps them
// all and costs time quadratic in their number; "the last one wins" needs only the newest.
boolean ReadComment(j_decompress_ptr codec) {
    DecodeJob& job = JobOf(codec);
    unsigned length = static_cast<unsigned>(NextByte(codec)) << 8;
    length |= NextByte(codec);
    length = length >= 2 ? length - 2 : 0;
    if (job.comment == nullptr) {
        job.comment = static_cast<JOCTET*>(
            (*codec->mem->alloc_large)(reinterpret_cast<j_common_ptr>(codec), JPOOL_PERMANENT, kLargestComment));
    }
    jpeg_source_mgr* src = codec->src;
    unsigned copied = 0;
    while (copied < length) {
        if (src->bytes_in_buffer == 0) (void)(*src->fill_input_buffer)(codec);
        const unsigned chunk = static_cast<unsigned>(std::min<std::size_t>(src->bytes_in_buffer, length - copied));
        std::memcpy(job.comment + copied, src->next_input_byte, chunk);
        src->next_input_byte += chunk;
        src->bytes_in_buffer -= chunk;
        copied += chunk;
    }
    job.commentLength = length;
    job.hasComment = true;
    return TRUE;
}

// Called before each piece of work; a new scan is charged in full before the decoder starts on it.
void CheckProgress(j_common_ptr common) {
    auto codec = reinterpret_cast<j_decompress_ptr>(common);
    DecodeJob& job = JobOf(codec);
    if (codec->input_scan_number == job.scansCounted) return;
    job.scansCounted = codec->input_scan_number;
    job.visits += JpegScanBlockCount(*codec);
    if (codec->input_scan_number > kMaxJpegScans || job.visits > job.visitBudget) StopJpeg(common, "too many scans");
}

// A warning once the data has run out (an end marker, whether in the data or made up by our source,
// stopped a scan short) means the decoder would fill the rest of the picture with grey: the data
// was cut short, and decoding on would only cost time. Other warnings are worked around, as
// libjpeg does.
void NoteWarning(j_common_ptr common, int level) {
    if (level >= 0) return;  // trace output
    common->err->num_warnings++;
    auto codec = reinterpret_cast<j_decompress_ptr>(common);
    if (codec->unread_marker == JPEG_EOI || JpegDataCutShort(codec)) StopJpeg(common, "data cut short");
}

void CreateStep(void* context) { jpeg_create_decompress(&static_cast<DecodeJob*>(context)->codec); }

void DecodeStep(void* context) {
    DecodeJob& job = *static_cast<DecodeJob*>(context);
    j_decompress_ptr codec = &job.codec;
    codec->client_data = &job;
    jpeg_set_marker_processor(codec, JPEG_COM, ReadComment);
    job.progress.progress_monitor = CheckProgress;
    codec->progress = &job.progress;
    codec->mem->max_memory_to_use = kDecoderMemoryLimit;

    (void)jpeg_read_header(codec, TRUE);
    // Grey pictures come out as three equal channels; CMYK has no conversion and stops in start.
    codec->out_color_space = JCS_EXT_BGR;
    if (!DibSizeAllowed(codec->image_width, codec->image_height, 24) ||
        !DibSizeAllowed(codec->image_width, codec->image_height, job.bitCount)) {
        job.result = win_error::kNotEnoughMemory;
        return;
    }
    // Arithmetic coding can make a flat picture of any size out of a few bytes, so the size of the
    // data would say nothing about the work it asks for; libjpeg 6b, which the stored pictures were
    // made for, never read it either.
    if (codec->arith_code) {
        job.result = win_error::kInvalidFunction;
        return;
    }
    const std::uint64_t blocks = JpegBlockCount(*codec);
    if (job.dataBytes != 0 && !JpegDataCanHold(blocks, job.dataBytes)) {
        job.result = win_error::kInvalidFunction;  // cut short, or never more than a header
        return;
    }
    job.visitBudget = JpegBlockVisitBudget(blocks);
    if (job.longestSide > 0) {
        codec->scale_num = 1;
        codec->scale_denom = JpegReductionFor(codec->image_width, codec->image_height, job.longestSide);
        // A preview is looked at small: the fast transform and plain chroma replication cost
        // nothing visible there.
        codec->dct_method = JDCT_IFAST;
        codec->do_fancy_upsampling = FALSE;
    }
    (void)jpeg_start_decompress(codec);
    const auto width = static_cast<std::int32_t>(codec->output_width);
    const auto height = static_cast<std::int32_t>(codec->output_height);
    job.section = CreateDibSection(MakeDibHeader(width, height, 24));
    if (job.section == nullptr) {
        job.result = win_error::kNotEnoughMemory;
        return;
    }
    if (job.warmer != nullptr && job.section->mappedSize != 0)
        job.warmer->Start(job.section->bits, job.section->mappedSize);
    // Lines arrive from the top; the section is bottom-up. The section's padding bytes stay zero.
    while (codec->output_scanline < codec->output_height) {
        JSAMPROW rows[kRowsPerCall];
        const JDIMENSION first = codec->output_scanline;
        const int count = static_cast<int>(std::min<JDIMENSION>(kRowsPerCall, codec->output_height - first));
        for (int i = 0; i < count; ++i) rows[i] = DibRow(job.section, height - 1 - static_cast<std::int64_t>(first + i));
        (void)jpeg_read_scanlines(codec, rows, static_cast<JDIMENSION>(count));
    }
    (void)jpeg_finish_decompress(codec);
}

int Decode(DecodeJob& job, DecodedPicture& picture) {
    int result = win_error::kSuccess;
    if (!RunJpegStep(job.errors, DecodeStep, &job)) result = win_error::kInvalidFunction;
    if (result == 0 && job.result != 0) result = job.result;
    if (job.warmer != nullptr) job.warmer->Finish();  // before the section may be deleted

    char* comment = nullptr;
    if (result == 0 && job.hasComment) {
        comment = static_cast<char*>(std::malloc(job.commentLength + 1));
        if (comment == nullptr) {
            result = win_error::kNotEnoughMemory;
        } else {
            std::memcpy(comment, job.comment, job.commentLength);
            comment[job.commentLength] = '\0';
        }
    }
    jpeg_destroy_decompress(&job.codec);

    HBITMAP section = job.section;
    job.section = nullptr;
    if (result == 0 && job.bitCount == 32) {
        HBITMAP converted = nullptr;
        result = ConvertDibSection(section, 32, converted);
        DeleteDibSection(section);
        section = converted;
    }
    if (result != 0) {
        DeleteDibSection(section);
        std::free(comment);
        return result;
    }
    picture.handle = section;
    picture.bits = section->bits;
    picture.header = section->header;
    picture.comment = comment;
    return win_error::kSuccess;
}

// Sets up the job and creates the decompressor; false when libjpeg could not even start.
bool StartJob(DecodeJob& job, int bitCount, std::uint64_t dataBytes, int longestSide = 0) {
    std::memset(&job, 0, sizeof job);
    job.bitCount = bitCount;
    job.longestSide = longestSide;
    job.dataBytes = dataBytes;
    job.codec.err = InitJpegErrors(job.errors);
    job.errors.pub.emit_message = NoteWarning;
    if (RunJpegStep(job.errors, CreateStep, &job)) return true;
    jpeg_destroy_decompress(&job.codec);
    return false;
}

}  // namespace

unsigned JpegReductionFor(unsigned width, unsigned height, int longestSide) {
    const unsigned longest = std::max(width, height);
    unsigned denom = 8;
    while (denom > 1 && (longest + denom - 1) / denom < static_cast<unsigned>(std::max(longestSide, 1))) denom /= 2;
    return denom;
}

namespace {

int ReadFile(const char* fileName, int bitCount, int longestSide, DecodedPicture* picture, int threads) {
    if (fileName == nullptr || *fileName == '\0' || picture == nullptr) return win_error::kFileNotFound;
    if (bitCount != 24 && bitCount != 32) return win_error::kInvalidParameter;
    File file;
    if (int err = file.OpenRead(fileName)) return err;
    // A file that is not a regular one (a pipe) has no size beforehand; it is read as it comes.
    std::uint64_t size = 0;
    if (file.Size(size) != 0) size = 0;
    DecodeJob job;
    if (!StartJob(job, bitCount, size, longestSide)) return win_error::kInvalidFunction;
    JpegFileSource source;
    UseJpegFileSource(&job.codec, source, file);
    PageWarmer warmer;
    if (threads > 1) job.warmer = &warmer;
    return Decode(job, *picture);
}

}  // namespace

int ReadJpegFile(const char* fileName, int bitCount, DecodedPicture* picture, int threads) {
    return ReadFile(fileName, bitCount, 0, picture, threads);
}

int ReadJpegFileReduced(const char* fileName, int longestSide, DecodedPicture* picture) {
    if (longestSide <= 0) return win_error::kInvalidParameter;
    return ReadFile(fileName, 24, longestSide, picture, 1);
}

int ReadJpegMemory(const void* data, std::size_t length, int bitCount, DecodedPicture* picture) {
    if (picture == nullptr) return win_error::kFileNotFound;
    if (bitCount != 24 && bitCount != 32) return win_error::kInvalidParameter;
    DecodeJob job;
    if (!StartJob(job, bitCount, length)) return win_error::kInvalidFunction;
    JpegMemorySource source;
    UseJpegMemorySource(&job.codec, source, data, length);
    return Decode(job, *picture);
}
