#include "save_name.h"

#include "snapshot_strings.h"

#include "picture/file_object.h"

#include <algorithm>
#include <cctype>

namespace snapshot {

namespace {

constexpr int kFileNameTooLong = 206;   // the name does not fit the picture's file-name buffer
constexpr int kInvalidParameter = 87;
constexpr int kSaveNameBufferChars = 259;

std::size_t NameStart(const std::string& path) {
    const std::size_t slash = path.find_last_of("/\\");
    return slash == std::string::npos ? 0 : slash + 1;
}

// The extension of the name part, lower case, without the dot; empty when there is none.
std::string LowerExtension(const std::string& path) {
    const std::size_t start = NameStart(path);
    const std::size_t dot = path.rfind('.');
    if (dot == std::string::npos || dot < start) return {};
    std::string extension = path.substr(dot + 1);
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return extension;
}

}  // namespace

std::string SaveNameWithExtension(const std::string& name, int filterIndex) {
    const std::string extension = LowerExtension(name);
    if (filterIndex == kSaveFilterJpeg) return extension == "jpg" || extension == "jpeg" ? name : name + ".jpg";
    return extension == "bmp" ? name : name + ".bmp";
}

std::string SourceBaseName(const std::string& sourceName) {
    std::string name = sourceName.substr(NameStart(sourceName));
    const std::size_t dot = name.rfind('.');
    if (dot != std::string::npos && dot > 0) name.erase(dot);
    return name;
}

QString DefaultSaveName(const std::string& sourceName) {
    QString text = SnapshotText(snapshot_string::kDefaultSaveName);
    text.replace(QStringLiteral("%s"), QString::fromUtf8(SourceBaseName(sourceName)));
    // The save dialog's name buffer holds this many characters and its terminator.
    return text.left(kSaveNameBufferChars - 1);
}

QString LoadingNoteText(const std::string& sourceName) {
    return SnapshotText(snapshot_string::kLoadingFile)
        .replace(QStringLiteral("%s"), QString::fromUtf8(sourceName.substr(NameStart(sourceName))));
}

QString PrintDocumentName(const std::string& sourceName) {
    return SnapshotText(snapshot_string::kPrintDocumentName)
        .replace(QStringLiteral("%s"), QString::fromUtf8(sourceName.substr(NameStart(sourceName))));
}

int SaveSnapshotPicture(Bitmap24& picture, const std::string& path) {
    if (path.empty() || path.find('\0') != std::string::npos) return kInvalidParameter;
    // A longer name would be cut short by the picture and the file written under another name.
    if (path.size() >= FileObject::kFileNameSize) return kFileNameTooLong;
    picture.SetFileName(path.c_str());
    const std::string extension = LowerExtension(path);
    if (extension == "jpg" || extension == "jpeg") picture.SetQuality(kSavedJpegQuality);
    // The picture layer writes beside the old file and replaces it only when all is written.
    return picture.Save();
}

}  // namespace snapshot
