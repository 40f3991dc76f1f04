/*
 * Turns a DocumentStream into archive bytes field by field in the stored order, and reads them
 * back while refusing values a document cannot have.
 */
#include "document_stream.h"

#include "archive.h"

#include <cmath>

bool WriteDocumentStream(const DocumentStream& stream, std::vector<std::uint8_t>& bytes) {
    ArchiveWriter out;
    out.WriteDouble(stream.zoomFactorX);
    out.WriteDouble(stream.zoomFactorY);
    out.WriteInt32(stream.extentCx);
    out.WriteInt32(stream.extentCy);
    out.WriteDouble(stream.pan);
    out.WriteDouble(stream.tilt);
    out.WriteDouble(stream.zoom);
    if (!out.WriteString(stream.viewText)) return false;
    out.WriteInt32(stream.wideMode);
    // The count is a 32-bit int in the stored form; larger pictures cannot be stored.
    if (stream.picture.size() > 0x7FFFFFFF) return false;
    out.WriteInt32(static_cast<std::int32_t>(stream.picture.size()));
    out.WriteBytes(stream.picture.data(), stream.picture.size());
    // `bytes` is assigned only here, so a refused stream leaves the caller's vector as it was.
    bytes = out.Bytes();
    return true;
}

bool ReadDocumentStream(const std::uint8_t* data, std::size_t size, DocumentStream& stream) {
    // A null buffer is accepted only with size 0, and that read then fails at the first field.
    if (!data && size) return false;
    ArchiveReader in(data, size);
    // The fields are read into a local, so `stream` is replaced only after every check passes.
    DocumentStream s;
    std::int32_t count = 0;
    if (!in.ReadDouble(s.zoomFactorX) || !in.ReadDouble(s.zoomFactorY) || !in.ReadInt32(s.extentCx) ||
        !in.ReadInt32(s.extentCy) || !in.ReadDouble(s.pan) || !in.ReadDouble(s.tilt) ||
        !in.ReadDouble(s.zoom) || !in.ReadString(s.viewText) || !in.ReadInt32(s.wideMode) ||
        !in.ReadInt32(count))
        return false;
    // A count of 0 or less reads no bytes and leaves the picture empty.
    if (count > 0 && !in.ReadBytes(static_cast<std::size_t>(count), s.picture)) return false;
    for (double v : {s.zoomFactorX, s.zoomFactorY, s.pan, s.tilt, s.zoom})
        if (!std::isfinite(v)) return false;
    if (s.zoomFactorX <= 0 || s.zoomFactorY <= 0 || s.extentCx < 0 || s.extentCy < 0) return false;
    stream = std::move(s);
    return true;
}
