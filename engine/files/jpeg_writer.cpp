#include "files/jpeg_writer.h"

#include "error_codes.h"
#include "files/jpeg_destination.h"
#include "replacing_file.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace {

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
};

// The name that opens an XMP segment, its terminating zero included.
constexpr char kXmpNamespace[] = "http://ns.adobe.com/xap/1.0/";
constexpr std::size_t kXmpNamespaceSize = sizeof kXmpNamespace;

bool Encodable(HBITMAP bitmap) {
    if (bitmap == nullptr || bitmap->bits == nullptr) return false;
    const int bits = bitmap->header.bV4BitCount;
    return (bits == 24 || bits == 32) && bitmap->header.bV4Width > 0 && bitmap->header.bV4Height != 0;
}

void CreateStep(void* context) { jpeg_create_compress(&static_cast<EncodeJob*>(context)->codec); }

void EncodeStep(void* context) {
    EncodeJob& job = *static_cast<EncodeJob*>(context);
    j_compress_ptr codec = &job.codec;
    const BITMAPV4HEADER& header = job.picture->header;
    const std::int64_t height = header.bV4Height < 0 ? -std::int64_t{header.bV4Height} : header.bV4Height;
    codec->image_width = static_cast<JDIMENSION>(header.bV4Width);
    codec->image_height = static_cast<JDIMENSION>(height);
    // The encoder reads our blue-green-red memory as it is: the same colour conversion as from
    // red-green-blue lines, without a copy of the picture or a swap per line.
    const bool fourBytes = header.bV4BitCount == 32;
    codec->input_components = fourBytes ? 4 : 3;
    codec->in_color_space = fourBytes ? JCS_EXT_BGRX : JCS_EXT_BGR;
    jpeg_set_defaults(codec);
    jpeg_set_quality(codec, std::clamp(job.quality, 0, 100), FALSE);
    jpeg_start_compress(codec, TRUE);
    if (job.comment != nullptr && *job.comment != '\0') {
        const std::size_t length = std::min(std::strlen(job.comment), kMaxJpegCommentLength);
        jpeg_write_marker(codec, JPEG_COM, reinterpret_cast<const JOCTET*>(job.comment), static_cast<unsigned>(length));
    }
    if (job.xmpLength > 0) {
        jpeg_write_m_header(codec, JPEG_APP0 + 1, static_cast<unsigned>(kXmpNamespaceSize + job.xmpLength));
        for (std::size_t i = 0; i < kXmpNamespaceSize; ++i)
            jpeg_write_m_byte(codec, static_cast<unsigned char>(kXmpNamespace[i]));
        for (std::size_t i = 0; i < job.xmpLength; ++i) jpeg_write_m_byte(codec, static_cast<unsigned char>(job.xmp[i]));
    }
    // The picture's top line comes first: the last memory row of a bottom-up section.
    const bool topDown = header.bV4Height < 0;
    while (codec->next_scanline < codec->image_height) {
        JSAMPROW rows[kRowsPerCall];
        const JDIMENSION first = codec->next_scanline;
        const int count = static_cast<int>(std::min<JDIMENSION>(kRowsPerCall, codec->image_height - first));
        for (int i = 0; i < count; ++i) {
            const std::int64_t line = static_cast<std::int64_t>(first) + i;
            rows[i] = DibRow(job.picture, topDown ? line : height - 1 - line);
        }
        (void)jpeg_write_scanlines(codec, rows, static_cast<JDIMENSION>(count));
    }
    jpeg_finish_compress(codec);
}

// Creates the compressor; false when libjpeg could not even start.
bool StartJob(EncodeJob& job, HBITMAP bitmap, const char* comment, int quality) {
    std::memset(&job, 0, sizeof job);
    job.picture = bitmap;
    job.comment = comment;
    job.quality = quality;
    job.codec.err = InitJpegErrors(job.errors);
    if (RunJpegStep(job.errors, CreateStep, &job)) return true;
    jpeg_destroy_compress(&job.codec);
    return false;
}

}  // namespace

int WriteJpegFile(const char* fileName, HBITMAP bitmap, const char* comment, int quality,
                  std::string_view xmpPacket) {
    if (fileName == nullptr || *fileName == '\0' || !Encodable(bitmap) || xmpPacket.size() > kMaxJpegXmpLength)
        return win_error::kInvalidParameter;
    EncodeJob job;
    if (!StartJob(job, bitmap, comment, quality)) return win_error::kInvalidFunction;
    job.xmp = xmpPacket.data();
    job.xmpLength = xmpPacket.size();
    ReplacingFile file;
    int result = file.Create(fileName);
    if (result == 0) {
        JpegFileDestination destination;
        UseJpegFileDestination(&job.codec, destination, file);
        if (!RunJpegStep(job.errors, EncodeStep, &job))
            result = destination.writeError != 0 ? destination.writeError : win_error::kInvalidFunction;
    }
    jpeg_destroy_compress(&job.codec);
    if (result == 0) result = file.Commit();
    return result;
}

JpegMemoryWriter::~JpegMemoryWriter() { std::free(data_); }

int JpegMemoryWriter::Write(HBITMAP bitmap, const char* comment, int quality, std::uint8_t* output,
                            std::uint32_t& length) {
    if (data_ == nullptr) {
        if (!Encodable(bitmap)) return win_error::kInvalidParameter;
        EncodeJob job;
        if (!StartJob(job, bitmap, comment, quality)) return win_error::kInvalidFunction;
        JpegMemoryDestination destination;
        UseJpegMemoryDestination(&job.codec, destination);
        const bool encoded = RunJpegStep(job.errors, EncodeStep, &job);
        jpeg_destroy_compress(&job.codec);
        if (!encoded || destination.used > UINT32_MAX) {
            std::free(destination.data);
            return job.errors.pub.msg_code == JERR_OUT_OF_MEMORY ? win_error::kNotEnoughMemory
                                                                 : win_error::kInvalidFunction;
        }
        data_ = destination.data;
        size_ = destination.used;
    }
    if (output != nullptr) {
        if (length < size_) return win_error::kInvalidParameter;
        std::memcpy(output, data_, size_);
    }
    length = static_cast<std::uint32_t>(size_);
    return win_error::kSuccess;
}

std::uint8_t* JpegMemoryWriter::TakeData(std::uint32_t& length) {
    length = static_cast<std::uint32_t>(size_);
    size_ = 0;
    std::uint8_t* data = data_;
    data_ = nullptr;
    return data;
}
