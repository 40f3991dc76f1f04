/*
 * Encodes a 24- or 32-bit section as JPEG, either in one pass straight into a file or memory
 * destination, or, when PlanJpegParts splits the picture into several horizontal parts, as
 * separate JPEGs in memory that are then joined. Joining takes the head from the first part,
 * rewritten for the full height and a restart interval, then each part's scan data followed by a
 * restart marker, with an end marker after the last. EncodeJob carries every step's state, because
 * RunJpegStep leaves a step by longjmp when libjpeg fails. StartJob must come before PartsOf and
 * encoding, and each path destroys the compressor it started.
 */
#include "files/jpeg_writer.h"

#include "error_codes.h"
#include "files/jpeg_destination.h"
#include "files/jpeg_part_layout.h"
#include "replacing_file.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <system_error>
#include <thread>
#include <vector>

namespace {

// How many row pointers go to jpeg_write_scanlines at once; the pointer array lives on the stack.
constexpr int kRowsPerCall = 8;

// Everything the encoding step touches. Plain data only: a fatal error leaves the step by longjmp.
struct EncodeJob {
    jpeg_compress_struct codec;
    JpegErrorManager errors;
    HBITMAP picture;
    const char* comment;
    int quality;
    const char* xmp;
    std::size_t xmpLength;
    std::int64_t firstLine;  // the picture line (counted from the top) this encoding starts with
    std::int64_t lineCount;  // how many lines it encodes
};

// The name that opens an XMP segment, its terminating zero included.
constexpr char kXmpNamespace[] = "http://ns.adobe.com/xap/1.0/";
// The name has 28 characters plus its zero, which is why the header allows 65533 - 29 bytes of
// packet.
constexpr std::size_t kXmpNamespaceSize = sizeof kXmpNamespace;

bool Encodable(HBITMAP bitmap) {
    if (bitmap == nullptr || bitmap->bits == nullptr) return false;
    const int bits = bitmap->header.bV4BitCount;
    // A negative height is a top-down section and is accepted; only zero is refused.
    return (bits == 24 || bits == 32) && bitmap->header.bV4Width > 0 && bitmap->header.bV4Height != 0;
}

std::int64_t PictureHeight(HBITMAP bitmap) {
    const std::int64_t height = bitmap->header.bV4Height;
    return height < 0 ? -height : height;
}

void CreateStep(void* context) { jpeg_create_compress(&static_cast<EncodeJob*>(context)->codec); }

// Every encoding, whole or a part, sets the same parameters; only the height differs.
void ParameterStep(void* context) {
    EncodeJob& job = *static_cast<EncodeJob*>(context);
    j_compress_ptr codec = &job.codec;
    const BITMAPV4HEADER& header = job.picture->header;
    codec->image_width = static_cast<JDIMENSION>(header.bV4Width);
    // The line count of this job, not of the picture: for a part, only its band's height.
    codec->image_height = static_cast<JDIMENSION>(job.lineCount);
    // The encoder reads our blue-green-red memory as it is: the same colour conversion as from
    // red-green-blue lines, without a copy of the picture or a swap per line.
    const bool fourBytes = header.bV4BitCount == 32;
    codec->input_components = fourBytes ? 4 : 3;
    codec->in_color_space = fourBytes ? JCS_EXT_BGRX : JCS_EXT_BGR;
    // The defaults follow in_color_space, so they can only be set once the input layout is known.
    jpeg_set_defaults(codec);
    // Out-of-range qualities are pulled in, e.g. 150 becomes 100 and -5 becomes 0.
    jpeg_set_quality(codec, std::clamp(job.quality, 0, 100), FALSE);
}

void EncodeStep(void* context) {
    EncodeJob& job = *static_cast<EncodeJob*>(context);
    j_compress_ptr codec = &job.codec;
    // libjpeg accepts extra markers only between jpeg_start_compress and the first scanline, so
    // the COM and APP1 segments are written here.
    jpeg_start_compress(codec, TRUE);
    if (job.comment != nullptr && *job.comment != '\0') {
        // A marker's 16-bit length also counts its own two bytes, so 65535 - 2 = 65533 bytes of
        // text fit.
        const std::size_t length = std::min(std::strlen(job.comment), kMaxJpegCommentLength);
        jpeg_write_marker(codec, JPEG_COM, reinterpret_cast<const JOCTET*>(job.comment), static_cast<unsigned>(length));
    }
    if (job.xmpLength > 0) {
        // APP1 length covers the namespace name with its zero plus the packet; WriteJpegFile
        // refuses packets that would overflow it.
        jpeg_write_m_header(codec, JPEG_APP0 + 1, static_cast<unsigned>(kXmpNamespaceSize + job.xmpLength));
        for (std::size_t i = 0; i < kXmpNamespaceSize; ++i)
            jpeg_write_m_byte(codec, static_cast<unsigned char>(kXmpNamespace[i]));
        for (std::size_t i = 0; i < job.xmpLength; ++i) jpeg_write_m_byte(codec, static_cast<unsigned char>(job.xmp[i]));
    }
    // The picture's top line comes first: the last memory row of a bottom-up section.
    const bool topDown = job.picture->header.bV4Height < 0;
    const std::int64_t height = PictureHeight(job.picture);
    while (codec->next_scanline < codec->image_height) {
        JSAMPROW rows[kRowsPerCall];
        const JDIMENSION first = codec->next_scanline;
        const int count = static_cast<int>(std::min<JDIMENSION>(kRowsPerCall, codec->image_height - first));
        for (int i = 0; i < count; ++i) {
            const std::int64_t line = job.firstLine + first + i;
            rows[i] = DibRow(job.picture, topDown ? line : height - 1 - line);
        }
        (void)jpeg_write_scanlines(codec, rows, static_cast<JDIMENSION>(count));
    }
    jpeg_finish_compress(codec);
}

// Creates the compressor for lines [firstLine, firstLine + lineCount) and sets its parameters;
// false when libjpeg could not even start.
bool StartJob(EncodeJob& job, HBITMAP bitmap, const char* comment, int quality, std::string_view xmp,
              std::int64_t firstLine, std::int64_t lineCount) {
    // Zero-filled first so that destroying the compressor after a failed create sees no stray
    // pointers.
    std::memset(&job, 0, sizeof job);
    job.picture = bitmap;
    job.comment = comment;
    job.quality = quality;
    job.xmp = xmp.data();
    job.xmpLength = xmp.size();
    job.firstLine = firstLine;
    job.lineCount = lineCount;
    // The error manager must be in place before jpeg_create_compress, which can already fail.
    job.codec.err = InitJpegErrors(job.errors);
    if (!RunJpegStep(job.errors, CreateStep, &job)) {
        jpeg_destroy_compress(&job.codec);
        return false;
    }
    if (RunJpegStep(job.errors, ParameterStep, &job)) return true;
    jpeg_destroy_compress(&job.codec);
    return false;
}

// The parts of the picture `job` encodes whole, judged by the MCU its parameters give.
JpegPartLayout PartsOf(const EncodeJob& job) {
    int horizontal = 1, vertical = 1;
    for (int i = 0; i < job.codec.num_components; ++i) {
        // The MCU spans the largest sampling factors times eight; libjpeg's defaults sample
        // luminance 2×2, giving 16×16.
        horizontal = std::max(horizontal, job.codec.comp_info[i].h_samp_factor);
        vertical = std::max(vertical, job.codec.comp_info[i].v_samp_factor);
    }
    return PlanJpegParts(static_cast<int>(job.codec.image_width), static_cast<int>(job.codec.image_height),
                         horizontal * DCTSIZE, vertical * DCTSIZE);
}

// The Windows error code of an encoding libjpeg stopped.
int EncodeFailure(const EncodeJob& job) {
    // Only an out-of-memory stop maps to its own code; every other libjpeg failure is an invalid
    // function.
    return job.errors.pub.msg_code == JERR_OUT_OF_MEMORY ? win_error::kNotEnoughMemory : win_error::kInvalidFunction;
}

// One part's encoding, as a complete JPEG of its own in memory.
struct EncodedPart {
    JpegMemoryDestination destination{};
    JpegScanPlace place;
    // Starts as a failure, so a part whose compressor never started still counts as failed.
    int result = win_error::kInvalidFunction;

    EncodedPart() = default;
    EncodedPart(const EncodedPart&) = delete;
    EncodedPart& operator=(const EncodedPart&) = delete;
    // Each part owns its malloc'ed bytes; copying is deleted so that no block is freed twice.
    ~EncodedPart() { std::free(destination.data); }
};

void EncodePart(HBITMAP bitmap, const char* comment, int quality, std::string_view xmp, std::int64_t firstLine,
                std::int64_t lineCount, EncodedPart& part) {
    EncodeJob job;
    if (!StartJob(job, bitmap, comment, quality, xmp, firstLine, lineCount)) return;
    UseJpegMemoryDestination(&job.codec, part.destination);
    const bool encoded = RunJpegStep(job.errors, EncodeStep, &job);
    jpeg_destroy_compress(&job.codec);
    if (!encoded) {
        part.result = EncodeFailure(job);
        return;
    }
    // The part is usable only if its entropy-coded scan can be located within its own bytes.
    part.result = FindJpegScan(part.destination.data, part.destination.used, part.place) ? win_error::kSuccess
                                                                                          : win_error::kInvalidFunction;
}

// The picture encoded in `layout`'s parts on up to `threads` threads, the calling one among them.
// The comment and the XMP packet go into the first part, which gives the joined file its markers.
class PartedJpeg {
public:
    PartedJpeg(const JpegPartLayout& layout, HBITMAP bitmap, const char* comment, int quality, std::string_view xmp,
               int threads)
        : layout_(layout), parts_(static_cast<std::size_t>(layout.partCount)) {
        const std::int64_t height = PictureHeight(bitmap);
        std::atomic<int> next{0};
        auto work = [&] {
            // The atomic counter hands out each part index exactly once, whichever thread claims
            // it.
            for (int i = next++; i < layout_.partCount; i = next++) {
                const std::int64_t first = std::int64_t{i} * layout_.partLines;
                const std::int64_t lines = std::min<std::int64_t>(layout_.partLines, height - first);
                // Only part 0 carries the comment and XMP, since the joined file's head comes from
                // it.
                EncodePart(bitmap, i == 0 ? comment : nullptr, quality, i == 0 ? xmp : std::string_view(), first,
                           lines, parts_[static_cast<std::size_t>(i)]);
            }
        };
        std::vector<std::thread> helpers;
        // At most threads - 1 helpers, and no more than one per remaining part, because the
        // calling thread also works.
        for (int t = 1; t < std::min(threads, layout_.partCount); ++t) {
            try {
                helpers.emplace_back(work);
            } catch (const std::system_error&) {
                break;  // fewer threads encode the same bytes, only later
            }
        }
        work();
        // All helpers are joined before any part's result is read.
        for (std::thread& helper : helpers) helper.join();
        // The first failing part in order decides the result.
        for (const EncodedPart& part : parts_)
            if (part.result != win_error::kSuccess) {
                result_ = part.result;
                return;
            }
        const EncodedPart& first = parts_.front();
        // The head is rebuilt with the whole height and the restart interval, so a decoder reads
        // every part as a run of restart intervals.
        head_ = JoinedJpegHead(first.destination.data, first.place, static_cast<int>(height), layout_.restartInterval);
        result_ = win_error::kSuccess;
    }

    int Result() const { return result_; }

    // Hands the joined file to put(bytes, size) piece by piece; put's first non-zero answer is the result.
    template <class Put>
    int Emit(Put&& put) const {
        if (const int err = put(head_.data(), head_.size())) return err;
        for (int i = 0; i < layout_.partCount; ++i) {
            const EncodedPart& part = parts_[static_cast<std::size_t>(i)];
            // Only each part's scan data is copied; its own headers and end marker are left out.
            if (const int err = put(part.destination.data + part.place.data, part.place.dataEnd - part.place.data))
                return err;
            const bool last = i + 1 == layout_.partCount;
            const std::uint8_t marker[2] = {0xFF, last ? std::uint8_t{JPEG_EOI} : RestartMarkerAfterPart(i)};
            if (const int err = put(marker, sizeof marker)) return err;
        }
        return win_error::kSuccess;
    }

    std::size_t Size() const {
        std::size_t size = head_.size();
        // Two bytes per part for the restart or end marker that Emit writes after it, so Size
        // matches Emit exactly.
        for (const EncodedPart& part : parts_) size += part.place.dataEnd - part.place.data + 2;
        return size;
    }

private:
    JpegPartLayout layout_;
    std::vector<EncodedPart> parts_;
    std::vector<std::uint8_t> head_;
    int result_ = win_error::kInvalidFunction;
};

}  // namespace

int WriteJpegFile(const char* fileName, HBITMAP bitmap, const char* comment, int quality, std::string_view xmpPacket,
                  int threads) {
    if (fileName == nullptr || *fileName == '\0' || !Encodable(bitmap) || xmpPacket.size() > kMaxJpegXmpLength)
        return win_error::kInvalidParameter;
    EncodeJob job;
    // The whole-picture job is set up first to learn the layout; the parted path discards it and
    // each part starts its own.
    if (!StartJob(job, bitmap, comment, quality, xmpPacket, 0, PictureHeight(bitmap))) return win_error::kInvalidFunction;
    const JpegPartLayout layout = PartsOf(job);
    ReplacingFile file;
    int result = file.Create(fileName);
    if (result == 0 && layout.partCount > 1) {
        // Encoded in memory before anything is written: a part's failure then leaves no half file.
        jpeg_destroy_compress(&job.codec);
        const PartedJpeg parted(layout, bitmap, comment, quality, xmpPacket, threads);
        result = parted.Result();
        // Emit stops at the first failed write; the file is committed only when every piece went
        // in.
        if (result == 0) result = parted.Emit([&](const void* bytes, std::size_t size) { return file.Write(bytes, size); });
        if (result == 0) result = file.Commit();
        return result;
    }
    if (result == 0) {
        JpegFileDestination destination;
        UseJpegFileDestination(&job.codec, destination, file);
        if (!RunJpegStep(job.errors, EncodeStep, &job))
            result = destination.writeError != 0 ? destination.writeError : win_error::kInvalidFunction;
    }
    // Reached also when the file could not be created, so the compressor is destroyed on that path
    // too.
    jpeg_destroy_compress(&job.codec);
    if (result == 0) result = file.Commit();
    return result;
}

JpegMemoryWriter::~JpegMemoryWriter() { std::free(data_); }

int JpegMemoryWriter::Write(HBITMAP bitmap, const char* comment, int quality, std::uint8_t* output,
                            std::uint32_t& length) {
    // Encoding happens only while no data is kept; later calls ignore bitmap, comment and quality
    // and reuse the kept data.
    if (data_ == nullptr) {
        if (!Encodable(bitmap)) return win_error::kInvalidParameter;
        EncodeJob job;
        if (!StartJob(job, bitmap, comment, quality, {}, 0, PictureHeight(bitmap))) return win_error::kInvalidFunction;
        const JpegPartLayout layout = PartsOf(job);
        if (layout.partCount > 1) {
            jpeg_destroy_compress(&job.codec);
            const PartedJpeg parted(layout, bitmap, comment, quality, {}, threads_);
            if (const int err = parted.Result()) return err;
            // The size must fit the 32-bit length the caller receives.
            if (parted.Size() > UINT32_MAX) return win_error::kInvalidFunction;
            auto* data = static_cast<std::uint8_t*>(std::malloc(parted.Size()));
            if (data == nullptr) return win_error::kNotEnoughMemory;
            std::size_t used = 0;
            (void)parted.Emit([&](const void* bytes, std::size_t size) {
                std::memcpy(data + used, bytes, size);
                used += size;
                return 0;
            });
            data_ = data;
            size_ = used;
        } else {
            JpegMemoryDestination destination;
            UseJpegMemoryDestination(&job.codec, destination);
            const bool encoded = RunJpegStep(job.errors, EncodeStep, &job);
            jpeg_destroy_compress(&job.codec);
            if (!encoded || destination.used > UINT32_MAX) {
                std::free(destination.data);
                return EncodeFailure(job);
            }
            data_ = destination.data;
            size_ = destination.used;
        }
    }
    if (output != nullptr) {
        // Too small a buffer leaves both `length` and the kept data unchanged.
        if (length < size_) return win_error::kInvalidParameter;
        std::memcpy(output, data_, size_);
    }
    length = static_cast<std::uint32_t>(size_);
    return win_error::kSuccess;
}

std::uint8_t* JpegMemoryWriter::TakeData(std::uint32_t& length) {
    // Ownership passes to the caller, who frees the block; the next Write encodes afresh.
    length = static_cast<std::uint32_t>(size_);
    size_ = 0;
    std::uint8_t* data = data_;
    data_ = nullptr;
    return data;
}
