#include "photo_sphere_xmp.h"

#include "files/jpeg_writer.h"
#include "picture/bitmap.h"
#include "record/panorama_view.h"
#include "record/photo_sphere.h"

// Exiv2 0.27 hands its images out in std::auto_ptr, which C++20 marks deprecated; the warning is
// about the library's interface, not about anything this file could do differently.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
#include <exiv2/exiv2.hpp>

#include <cctype>
#include <exception>
#include <mutex>

namespace {

constexpr char kPanoramaNamespace[] = "http://ns.google.com/photos/1.0/panorama/";
constexpr char kPanoramaPrefix[] = "GPano";
// A value from a file is printed, not trusted: longer ones are cut.
constexpr std::size_t kLongestShownValue = 80;

// Exiv2's XMP toolkit is not safe to enter from two threads at once, and the converter writes
// several panoramas side by side: every use of the library here holds this lock. On first use it
// also registers the namespace where an older Exiv2 does not know it, and silences the library's
// own warnings, which this module reports in its own words.
std::unique_lock<std::mutex> LockExiv2() {
    static std::mutex mutex;
    static std::once_flag once;
    std::unique_lock<std::mutex> lock(mutex);
    std::call_once(once, [] {
        Exiv2::LogMsg::setLevel(Exiv2::LogMsg::mute);
        Exiv2::XmpParser::initialize();
        if (Exiv2::XmpProperties::prefix(kPanoramaNamespace).empty())
            Exiv2::XmpProperties::registerNs(kPanoramaNamespace, kPanoramaPrefix);
    });
    return lock;
}

void Set(Exiv2::XmpData& xmp, const char* property, const std::string& value) {
    xmp[std::string("Xmp.GPano.") + property] = value;
}

std::string Shown(const std::string& value) {
    std::string shown = value.substr(0, kLongestShownValue);
    for (char& c : shown)
        if (std::iscntrl(static_cast<unsigned char>(c))) c = '?';
    if (value.size() > kLongestShownValue) shown += "…";
    return shown;
}

}  // namespace

std::string PhotoSphereXmpPacket(const PhotoSphereLayout& layout, std::string& error) {
    try {
        const auto lock = LockExiv2();
        Exiv2::XmpData xmp;
        Set(xmp, "ProjectionType", "equirectangular");
        Set(xmp, "UsePanoramaViewer", "True");
        Set(xmp, "CroppedAreaImageWidthPixels", std::to_string(layout.croppedWidth));
        Set(xmp, "CroppedAreaImageHeightPixels", std::to_string(layout.croppedHeight));
        Set(xmp, "FullPanoWidthPixels", std::to_string(layout.fullWidth));
        Set(xmp, "FullPanoHeightPixels", std::to_string(layout.fullHeight));
        Set(xmp, "CroppedAreaLeftPixels", std::to_string(layout.croppedLeft));
        Set(xmp, "CroppedAreaTopPixels", std::to_string(layout.croppedTop));
        Set(xmp, "InitialViewHeadingDegrees", std::to_string(layout.headingDegrees));
        if (layout.hasPitch) Set(xmp, "InitialViewPitchDegrees", std::to_string(layout.pitchDegrees));
        std::string packet;
        if (Exiv2::XmpParser::encode(packet, xmp, Exiv2::XmpParser::useCompactFormat) != 0 || packet.empty()) {
            error = "Exiv2 could not serialise the photo-sphere metadata";
            return {};
        }
        return packet;
    } catch (const std::exception& e) {
        error = std::string("Exiv2 could not serialise the photo-sphere metadata: ") + e.what();
    }
    return {};
}

int SavePanoramaJpeg(const Bitmap24& picture, const PanoramaView& view, const std::string& path, int quality,
                     std::string& note, int threads) {
    note.clear();
    std::string packet;
    PhotoSphereLayout layout;
    if (!DescribePhotoSphere(view, picture.Width(), picture.Height(), layout)) {
        note = "its angles describe no part of a sphere, so it carries no photo-sphere metadata for other viewers";
    } else {
        std::string error;
        packet = PhotoSphereXmpPacket(layout, error);
        if (packet.empty()) note = error + "; written without it";
    }
    return WriteJpegFile(path.c_str(), picture.GetHandle(), picture.GetComment(), quality, packet, threads);
}

bool ReadPhotoSphereXmp(const std::string& path, std::vector<std::pair<std::string, std::string>>& values,
                        std::string& error) {
    values.clear();
    try {
        const auto lock = LockExiv2();
        // A FileIo of our own: given a bare name, Exiv2 would take "http://…" for a remote address.
        Exiv2::BasicIo::AutoPtr io(new Exiv2::FileIo(path));
        Exiv2::Image::AutoPtr image = Exiv2::ImageFactory::open(io);
        if (image.get() == nullptr) {
            error = "Exiv2 does not know this kind of file";
            return false;
        }
        image->readMetadata();
        const Exiv2::XmpData& xmp = image->xmpData();
        if (xmp.empty() && !image->xmpPacket().empty()) {
            error = "the file's XMP metadata cannot be read (damaged or not XMP)";
            return false;
        }
        for (const Exiv2::Xmpdatum& datum : xmp)
            if (datum.groupName() == kPanoramaPrefix) values.emplace_back(datum.tagName(), Shown(datum.toString()));
        return true;
    } catch (const std::exception& e) {
        error = std::string("the file's metadata cannot be read: ") + e.what();
    } catch (...) {
        error = "the file's metadata cannot be read";
    }
    values.clear();
    return false;
}

#pragma GCC diagnostic pop
