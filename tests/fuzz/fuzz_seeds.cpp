// fuzz_seeds FOLDER: writes a small seed corpus for every fuzz target into FOLDER/<target>/, made by
// our own writers: the shipped lens files and their defaults, panorama records as IVP text and XML,
// BMP, JPEG and PNG pictures, and .pan documents of a panorama and of an ordinary picture.
#include "files/bmp_file.h"
#include "oskerra_doc.h"
#include "picture/bitmap.h"
#include "png_codec.h"
#include "record/ivp_text.h"
#include "record/panorama.h"
#include "shipped_lenses.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// This flag collects every failure, so one bad seed does not stop the rest; main turns it into
// exit status 1.
bool failed = false;

// The target folder is created on each call. The stream state after writing decides whether the
// seed counts as failed.
void Put(const fs::path& folder, const std::string& name, const std::string& bytes) {
    fs::create_directories(folder);
    std::ofstream out(folder / name, std::ios::binary);
    out << bytes;
    if (!out) failed = true;
}

std::string Slurp(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The rows are filled with a byte pattern of x*5+y*11, truncated to eight bits. The program aborts
// if the picture cannot be made.
Ref<Bitmap24> Picture(int width, int height) {
    auto picture = Ref<Bitmap24>::Adopt(CreateBitmap24());
    if (!picture || !picture->Create(width, height)) std::abort();
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width * 3; ++x) picture->GetRows()[y][x] = static_cast<std::uint8_t>(x * 5 + y * 11);
    return picture;
}

// Each shipped lens is written to a scratch folder by the real writers, and the resulting bytes
// are copied into the lens file and lens defaults corpora.
void LensSeeds(const fs::path& root) {
    const fs::path scratch = root / "scratch";
    fs::create_directories(scratch);
    int i = 0;
    for (const ShippedLens& lens : kShippedLenses) {
        const std::string ivl = (scratch / lens.file).string();
        // The defaults file name is the lens file's path with its last four characters replaced by
        // ".ini". The lens defaults fuzz target derives its path the same way.
        const std::string ini = ivl.substr(0, ivl.size() - 4) + ".ini";
        if (!WriteLensInformationFile(lens, ivl) || !WriteLensDefaultsFile(lens, ini)) failed = true;
        Put(root / "lens_file_fuzz", "shipped-" + std::to_string(i), Slurp(ivl));
        Put(root / "lens_defaults_fuzz", "shipped-" + std::to_string(i), Slurp(ini));
        ++i;
    }
    // The snapshot writer names its files lens.ivl and LensLock.ini in the given folder, and those
    // names are read back below.
    if (!WriteSnapshotLensFiles(scratch.string())) failed = true;
    Put(root / "lens_file_fuzz", "snapshot", Slurp(scratch / "lens.ivl"));
    Put(root / "lens_defaults_fuzz", "snapshot", Slurp(scratch / "LensLock.ini"));
    // The scratch folder is removed so that it does not remain among the corpus folders.
    fs::remove_all(scratch);
}

void RecordSeeds(const fs::path& root) {
    // The angles are in radians. 0.5235987755982988 is π/6 (30°) and -0.7853981633974483 is -π/4
    // (45° down).
    PanoramaView round;  // a ring lens's panorama: a full turn, 30° up to 45° down
    round.dAngleAbove = 0.5235987755982988;
    round.dAngleBelow = -0.7853981633974483;
    PanoramaView fisheye;  // a fisheye's: half a turn, with visible limits and shading
    // The view spans 3π/2 to π/2, a difference of π, which is half a turn.
    fisheye.dAngleRight = 4.71238898038469;
    fisheye.dAngleLeft = 1.5707963267948966;
    fisheye.dVisibleAngleAbove = 1.2;
    fisheye.dVisibleAngleBelow = -1.2;
    fisheye.dRadiusAngle = 1.5707963267948966;
    fisheye.dShadeRatioAbove = 0.2;
    fisheye.dShadeRatioLeft = 0.1;
    fisheye.dViewerZoomRatio = 1.5;
    int i = 0;
    for (const PanoramaView& view : {PanoramaView{}, round, fisheye}) {
        std::string ivp;
        if (!BuildIvpText(view, ivp)) failed = true;
        // Both forms go into the same corpus folder. A leading zero byte marks IVP text and a
        // leading byte 1 marks XML text.
        Put(root / "panorama_record_fuzz", "ivp-" + std::to_string(i), std::string(1, '\0') + ivp);
        Put(root / "panorama_record_fuzz", "xml-" + std::to_string(i), std::string(1, '\1') + FormatPanoramaViewText(view));
        ++i;
    }
}

void PictureSeeds(const fs::path& root) {
    const fs::path scratch = root / "scratch";
    fs::create_directories(scratch);
    struct Size { int width, height; };
    int i = 0;
    // Width 17 gives rows of 51 bytes, which BMP pads to 52, so the row padding is exercised as
    // well as the 1 by 1 minimum.
    for (const Size& size : {Size{1, 1}, Size{17, 9}, Size{64, 48}}) {
        auto picture = Picture(size.width, size.height);
        std::uint32_t length = 0;
        std::uint8_t* jpeg = picture->EncodeJpegToMemory(length);
        if (jpeg == nullptr) failed = true;
        else Put(root / "jpeg_memory_reader_fuzz", "jpeg-" + std::to_string(i), std::string(reinterpret_cast<char*>(jpeg), length));
        // The encoder's buffer is released with std::free, which also accepts the null pointer
        // left by a failed encode.
        std::free(jpeg);
        // Each size reuses one scratch BMP path and one scratch PNG path, overwriting the previous
        // round's files.
        const fs::path bmp = scratch / "seed.bmp";
        if (WriteBmpFile(bmp.c_str(), *picture->GetHeader(), picture->GetBits()) != 0) failed = true;
        Put(root / "bmp_reader_fuzz", "bmp-" + std::to_string(i), Slurp(bmp));
        const fs::path png = scratch / "seed.png";
        if (WritePngFile(png.c_str(), picture->GetHandle()) != 0) failed = true;
        Put(root / "png_codec_fuzz", "png-" + std::to_string(i), Slurp(png));
        ++i;
    }
    fs::remove_all(scratch);
}

void DocumentSeeds(const fs::path& root) {
    PanoramaView round;
    round.dAngleAbove = 0.5235987755982988;
    round.dAngleBelow = -0.7853981633974483;
    // Lens type 0 stores a plain 40 by 30 picture. Type 3 stores a 64 by 16 panorama with the ring
    // view's record.
    for (int lensType : {0, 3}) {
        COskerraDoc document;
        document.SetLensType(lensType);
        auto picture = Picture(lensType == 0 ? 40 : 64, lensType == 0 ? 30 : 16);
        const int result = lensType == 0 ? document.SetPlainPicture(picture.get())
                                         : document.SetLensPanorama(picture.get(), FormatPanoramaViewText(round));
        std::vector<std::uint8_t> bytes;
        // A failed document is counted and skipped, so no empty seed is written for it.
        if (result != 0 || !document.WriteStream(bytes)) {
            failed = true;
            continue;
        }
        Put(root / "pan_document_fuzz", "pan-" + std::to_string(lensType), std::string(bytes.begin(), bytes.end()));
    }
}

}  // namespace

int main(int argc, char** argv) {
    // A missing folder argument exits with status 2, which keeps it apart from status 1 for failed
    // seeds.
    if (argc != 2) {
        std::fprintf(stderr, "usage: fuzz_seeds FOLDER\n");
        return 2;
    }
    const fs::path root = argv[1];
    LensSeeds(root);
    RecordSeeds(root);
    PictureSeeds(root);
    DocumentSeeds(root);
    if (failed) std::fprintf(stderr, "fuzz_seeds: some seeds could not be written\n");
    return failed ? 1 : 0;
}
