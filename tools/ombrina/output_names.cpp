/*
 * Settles convert's output paths before any conversion runs. Files are compared by device and
 * inode, so a photograph reached through another path, a symbolic link or a hard link is still
 * recognised. BatchOutputNames works in two passes: first every photograph whose plain
 * NAME-panorama name is free gets it, then the others, in input order, get the lowest numbered
 * name not yet handed out and not a photograph. PhotographAt serves the single-output case by
 * telling which input, if any, the output path already is.
 */
#include "output_names.h"

#include <algorithm>
#include <cctype>
#include <set>
#include <sys/stat.h>

namespace {

// Two paths name the same file exactly when both fields match; comparing path strings would miss
// links.
struct FileIdentity {
    dev_t device = 0;
    ino_t inode = 0;
    bool operator==(const FileIdentity&) const = default;
};

// Follows symbolic links: a link to a photograph is that photograph.
bool Identify(const std::string& path, FileIdentity& id) {
    struct stat st {};
    // A path that cannot be stat'ed, such as one that does not exist yet, has no identity and so
    // is never taken for a photograph.
    if (::stat(path.c_str(), &st) != 0) return false;
    id = {st.st_dev, st.st_ino};
    return true;
}

std::string BaseName(const std::string& path) {
    const std::size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The photograph's name without its extension; a name that is all extension (".jpg") stays whole.
std::string Stem(const std::string& photo) {
    std::string base = BaseName(photo);
    // For example, "a/IMG.1.JPG" gives "IMG.1". The dot > 0 test keeps ".jpg" whole, so its output
    // becomes ".jpg-panorama.jpg".
    if (const std::size_t dot = base.find_last_of('.'); dot != std::string::npos && dot > 0) base.resize(dot);
    return base;
}

std::string Joined(const std::string& folder, const std::string& name) {
    // An empty folder leaves the bare name, which is relative to the working directory.
    if (folder.empty()) return name;
    return folder.back() == '/' ? folder + name : folder + "/" + name;
}

}  // namespace

std::string LowerExtension(const std::string& path) {
    // Taken from the base name, so a dot in a folder, as in "a.b/c", does not count as an
    // extension.
    const std::string base = BaseName(path);
    const std::size_t dot = base.find_last_of('.');
    if (dot == std::string::npos) return {};
    std::string ext = base.substr(dot + 1);
    for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return ext;
}

bool IsWritablePictureExtension(const std::string& extension) {
    return extension == "jpg" || extension == "jpeg" || extension == "jpe" || extension == "bmp" || extension == "png";
}

const char* WritablePictureTypes() { return ".jpg (which carries the panorama record), .bmp or .png"; }

int PhotographAt(const std::string& output, const std::vector<std::string>& photos) {
    FileIdentity target;
    // An output that does not exist yet cannot be any photograph.
    if (!Identify(output, target)) return -1;
    for (std::size_t i = 0; i < photos.size(); ++i)
        if (FileIdentity photo; Identify(photos[i], photo) && photo == target) return static_cast<int>(i);
    return -1;
}

std::vector<BatchOutput> BatchOutputNames(const std::vector<std::string>& photos, const std::string& folder,
                                          const std::string& format) {
    // Photographs that cannot be stat'ed are left out: they have no identity for an output to
    // collide with.
    std::vector<FileIdentity> inputs;
    for (const std::string& photo : photos)
        if (FileIdentity id; Identify(photo, id)) inputs.push_back(id);
    auto isPhotograph = [&](const std::string& path) {
        FileIdentity id;
        return Identify(path, id) && std::find(inputs.begin(), inputs.end(), id) != inputs.end();
    };

    std::vector<BatchOutput> outputs(photos.size());
    std::set<std::string> taken;
    std::vector<std::size_t> waiting;
    for (std::size_t i = 0; i < photos.size(); ++i) {
        const std::string name = Stem(photos[i]) + "-panorama." + format;
        const std::string path = Joined(folder, name);
        // taken compares bare names, because every output goes to the one folder; isPhotograph
        // checks the real file at that path.
        if (!taken.count(name) && !isPhotograph(path)) {
            taken.insert(name);
            outputs[i].path = path;
        } else {
            // isPhotograph is checked again to say which rule took the name; the photograph case
            // wins the message when both hold.
            outputs[i].renamedBecause = isPhotograph(path) ? name + " is one of the photographs"
                                                           : name + " is taken by another photograph of the same name";
            waiting.push_back(i);
        }
    }
    // Worked example: "a/x.jpg" and "b/x.jpg" give "x-panorama.jpg" and then "x-2-panorama.jpg". A
    // third "x" would get "x-3-panorama.jpg".
    for (const std::size_t i : waiting) {
        // The loop ends because taken and the photographs are finite, so some n is always free.
        for (unsigned long n = 2;; ++n) {
            const std::string name = Stem(photos[i]) + "-" + std::to_string(n) + "-panorama." + format;
            const std::string path = Joined(folder, name);
            if (taken.count(name) || isPhotograph(path)) continue;
            taken.insert(name);
            outputs[i].path = path;
            break;
        }
    }
    return outputs;
}
