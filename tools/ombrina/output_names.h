// Where convert's outputs go: a user's photograph is never written over, and no two outputs of one
// run share a file. Every name is settled before the first conversion starts, so that conversions
// running side by side cannot race for a name.
#pragma once

#include <string>
#include <vector>

// The extension of the file name in `path`, in lower case and without its dot ("jpg"); empty when
// the name has none.
std::string LowerExtension(const std::string& path);
// True for the extensions of the types the tool can write: jpg, jpeg, jpe, bmp, png.
bool IsWritablePictureExtension(const std::string& extension);
// "jpg (with the panorama record), bmp or png", for messages.
const char* WritablePictureTypes();

// The index of the photograph in `photos` that the file `output` already is, reached by any path,
// symbolic link or hard link (same device and inode); -1 when it is none of them or does not exist.
int PhotographAt(const std::string& output, const std::vector<std::string>& photos);

struct BatchOutput {
    std::string path;
    std::string renamedBecause;  // empty when the output has its plain name
};

// One output per photograph in `folder`: NAME-panorama.FORMAT, or NAME-2-panorama.FORMAT,
// NAME-3-… when an earlier photograph of the same name has that one, or when the file of that name
// is one of the photographs itself. The plain names are handed out first, so a photograph only gets
// a number when its own plain name is taken.
std::vector<BatchOutput> BatchOutputNames(const std::vector<std::string>& photos, const std::string& folder,
                                          const std::string& format);
