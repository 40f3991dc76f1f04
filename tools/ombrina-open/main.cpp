// ombrina-open: the lens-file dialog as a program meets it. It opens the dialog (a photograph may be
// named to preselect it), and when the user accepts it prints what the dialog handed back and can
// write the panorama as a JPEG whose comment carries its record.
#include "lens/lens_image.h"
#include "lens/lens_model.h"
#include "lens_settings_store.h"
#include "files/picture_file_type.h"
#include "open_lens_file.h"
#include "photo_sphere_xmp.h"
#include "picture/bitmap.h"
#include "record/panorama.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <sys/stat.h>

namespace {

// These exit codes are the ones the usage text promises.
constexpr int kExitAccepted = 0;
constexpr int kExitCancelled = 1;
constexpr int kExitError = 2;
constexpr int kJpegQuality = 90;
// The same limit is passed as both the largest width and the largest height to the dialog.
constexpr int kSizeLimit = 6000;  // the largest panorama side the main program asks for

const char kUsage[] =
    "usage: ombrina-open [PHOTO] [-o PANORAMA.jpg]\n"
    "\n"
    "Opens the lens-file dialog. PHOTO is preselected in it; without one the dialog opens in the\n"
    "sample folder beside the program. When a photograph is accepted, its path, lens kind, lens\n"
    "name, panorama size and angles are printed, and with -o the panorama is written as a JPEG\n"
    "whose comment carries its panorama record (an ordinary photograph is written as it is).\n"
    "An existing file is replaced only when the new one is complete; the photograph itself is\n"
    "never written over.\n"
    "\n"
    "Exit status: 0 accepted, 1 cancelled, 2 error.\n";

struct Options {
    std::string photo;
    std::string output;
};

void Complain(const std::string& message) { std::fprintf(stderr, "ombrina-open: %s\n", message.c_str()); }

// 0 parsed, 1 help shown, -1 a mistake (reported).
int ParseArguments(int argc, char** argv, Options& options) {
    // Help stops parsing at once, even after other words. A repeated -o keeps the last name given.
    for (int i = 1; i < argc; ++i) {
        const std::string word = argv[i];
        if (word == "--help" || word == "-h") {
            std::fputs(kUsage, stdout);
            return 1;
        }
        if (word == "-o" || word == "--output") {
            // The name after -o must exist and must not be empty, but it may start with '-'. A
            // lone "-" elsewhere counts as an unknown option.
            if (i + 1 >= argc || argv[i + 1][0] == '\0') {
                Complain(word + " needs a file name");
                return -1;
            }
            options.output = argv[++i];
        } else if (!word.empty() && word[0] == '-') {
            Complain("unknown option " + word + "\n" + kUsage);
            return -1;
        } else if (options.photo.empty()) {
            options.photo = word;
        } else {
            Complain("only one photograph can be preselected; " + word + " is a second one");
            return -1;
        }
    }
    return 0;
}

std::string LowerExtension(const std::string& path) {
    // The extension is taken from the file name only, so a dot in a folder name is not read as
    // one. "dir.v2/Photo.JPG" gives "jpg", while "photo" and "photo." both give "".
    const std::string name = QFileInfo(QString::fromStdString(path)).fileName().toStdString();
    const std::size_t dot = name.find_last_of('.');
    if (dot == std::string::npos) return {};
    std::string extension = name.substr(dot + 1);
    // tolower takes an unsigned char value or EOF, so bytes above 127 are cast first to keep them
    // from turning negative.
    for (char& c : extension) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return extension;
}

// What is wrong with `output` as the file to write; empty when nothing is.
std::string OutputProblem(const std::string& output) {
    const std::string extension = LowerExtension(output);
    // Only the name is judged here; what is written is decided later by PictureFileTypeOf.
    if (extension != "jpg" && extension != "jpeg" && extension != "jpe")
        return output + ": give a name ending in .jpg; only a JPEG carries the panorama record";
    struct stat st {};
    // A path that does not exist yet passes, since stat fails. An existing folder, device or other
    // non-regular file is refused before the dialog opens.
    if (::stat(output.c_str(), &st) == 0 && !S_ISREG(st.st_mode))
        return output + " is " + (S_ISDIR(st.st_mode) ? "a folder" : "not a regular file") + "; give a file name";
    return {};
}

// True when both names reach the same file (by any path or link).
bool SameFile(const std::string& a, const std::string& b) {
    // stat follows links, so a symbolic link or hard link to the photograph matches it by device
    // and inode. The result is false when either file does not exist, which is always so for a new
    // output.
    struct stat first {}, second {};
    return ::stat(a.c_str(), &first) == 0 && ::stat(b.c_str(), &second) == 0 && first.st_dev == second.st_dev &&
           first.st_ino == second.st_ino;
}

double Degrees(double radians) { return radians * 180.0 / M_PI; }

void PrintResult(const Corvato::COpenLensFile& record) {
    std::printf("path: %s\n", record.szPathName);
    std::printf("nViewType: %d\n", record.nViewType);
    std::printf("lens: %s\n", corvato::StoredLensType().c_str());
    // Without a panorama or its picture, only the path, view type and lens are printed.
    if (record.pPanorama == nullptr || record.pPanorama->GetPicture() == nullptr) return;
    const Bitmap24& picture = *record.pPanorama->GetPicture();
    const PanoramaView& view = record.pPanorama->GetView();
    if (record.nViewType == 0) {
        std::printf("panorama: none, an ordinary photograph is taken as it is\n");
        return;
    }
    std::printf("panorama: %d×%d\n", picture.Width(), picture.Height());
    std::printf("angles: right %.3f°, left %.3f°, above %.3f°, below %.3f°\n", Degrees(view.dAngleRight),
                Degrees(view.dAngleLeft), Degrees(view.dAngleAbove), Degrees(view.dAngleBelow));
}

bool WriteResult(const Corvato::COpenLensFile& record, const std::string& output) {
    // The check runs before any picture is chosen or written, so the photograph is never touched.
    if (SameFile(output, record.szPathName)) {
        Complain(output + " is the photograph itself; its panorama would replace it. Give another output name");
        return false;
    }
    Bitmap24* picture = nullptr;
    // A view type of 0 with a lens image writes the photograph's own image. Every other case falls
    // back to the panorama's picture, including a type of 0 without a lens image.
    if (record.nViewType == 0 && record.pLensImage != nullptr)
        picture = record.pLensImage->GetImage();
    else if (record.pPanorama != nullptr)
        picture = record.pPanorama->GetPicture();
    if (picture == nullptr) {
        Complain("the dialog handed back no picture to write");
        return false;
    }
    int code = 0;
    std::string sphereNote;
    // In this branch pPanorama is never null: with a nonzero view type, the picture can only have
    // come from it.
    if (record.nViewType != 0 && PictureFileTypeOf(output.c_str()) == PictureFileType::kJpeg) {
        // The record in the comment, and beside it the photo-sphere metadata other 360° viewers read.
        code = SavePanoramaJpeg(*picture, record.pPanorama->GetView(), output, kJpegQuality, sphereNote);
    } else {
        // The picture's own file name is kept and put back after the save. A null name is restored
        // as an empty string.
        const std::string previous = picture->GetFileName() != nullptr ? picture->GetFileName() : "";
        picture->SetQuality(kJpegQuality);
        picture->SetFileName(output.c_str());
        code = picture->Save();  // written beside the target and renamed when complete
        picture->SetFileName(previous.c_str());
    }
    if (code != 0) {
        // The error code from either save is reported as a number.
        Complain(output + ": cannot write the picture (error " + std::to_string(code) + ")");
        return false;
    }
    std::printf("written: %s\n", output.c_str());
    // Only SavePanoramaJpeg fills sphereNote, so the other save path never prints a note.
    if (!sphereNote.empty()) std::printf("note: %s\n", sphereNote.c_str());
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    Options options;
    // A 1 (help shown) becomes exit status 0, and a -1 (a mistake) becomes 2.
    if (const int parsed = ParseArguments(argc, argv, options); parsed != 0) return parsed > 0 ? kExitAccepted : kExitError;
    // The output name is checked before QApplication starts and the dialog opens, so a bad name
    // fails without showing a window.
    if (!options.output.empty()) {
        if (const std::string problem = OutputProblem(options.output); !problem.empty()) {
            Complain(problem);
            return kExitError;
        }
    }
    QApplication application(argc, argv);
    std::string photo, folder;
    if (!options.photo.empty()) {
        // The photograph path is made absolute, and its folder becomes the folder the dialog opens
        // in.
        const QFileInfo info(QString::fromLocal8Bit(options.photo.c_str()));
        if (!info.exists() || info.isDir()) {
            Complain(options.photo + ": no such photograph");
            return kExitError;
        }
        photo = info.absoluteFilePath().toStdString();
        folder = info.absolutePath().toStdString();
    } else {
        // Without a photograph, the dialog opens in the sample folder beside the executable.
        folder = QDir(QCoreApplication::applicationDirPath())
                     .filePath(QString::fromUtf8("サンプル素材/サンプル画像"))
                     .toStdString();
    }
    Corvato::COpenLensFile record;
    // Zeroing makes every pointer and field that the dialog does not set read as null or 0.
    // PrintResult, WriteResult and the releases below rely on this.
    std::memset(&record, 0, sizeof record);
    const int answer = Corvato::DoModalOpenLensFile(nullptr, photo.c_str(), 4, &record, kSizeLimit, kSizeLimit,
                                                    folder.c_str());
    // Any answer other than 1 counts as cancelled, and nothing is printed or written.
    if (answer != 1) return kExitCancelled;
    PrintResult(record);
    // Without -o this is true and nothing is written. Otherwise the exit status follows whether
    // the write worked.
    const bool written = options.output.empty() || WriteResult(record, options.output);
    // The three objects are released whether or not the write worked.
    ReleaseAndClear(record.pLensImage);
    ReleaseAndClear(record.pLens);
    ReleaseAndClear(record.pPanorama);
    return written ? kExitAccepted : kExitError;
}
