// The photo-sphere (GPano) XMP metadata that lets other 360° viewers show our panorama JPEGs,
// serialised and read through Exiv2. The engine stays free of the library: it only carries the
// serialised packet into the file beside the comment that holds the panorama record.
#pragma once

#include <string>
#include <utility>
#include <vector>

class Bitmap24;
struct PanoramaView;
struct PhotoSphereLayout;

// The XMP packet for `layout`; empty (with `error` saying why) when Exiv2 cannot build it.
std::string PhotoSphereXmpPacket(const PhotoSphereLayout& layout, std::string& error);

// Writes `picture` (its comment, the panorama record, as it is) as the JPEG file `path` with the
// photo-sphere metadata of `view`, written beside the target and renamed when complete, as every
// picture file is. A record no sphere can describe is written without the metadata, and `note`
// says so; it stays empty otherwise. `threads` may encode a large picture at once; the file is the
// same for any number. Windows error code of the file writer (0 on success).
[[nodiscard]] int SavePanoramaJpeg(const Bitmap24& picture, const PanoramaView& view, const std::string& path,
                                   int quality, std::string& note, int threads = 1);

// The photo-sphere values of the picture file `path`, as (property name, value) in file order; an
// empty list when there are none. False, with `error`, when the file's metadata cannot be read:
// damaged or hostile metadata is reported, never followed.
bool ReadPhotoSphereXmp(const std::string& path, std::vector<std::pair<std::string, std::string>>& values,
                        std::string& error);
