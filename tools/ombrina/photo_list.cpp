#include "photo_list.h"

#include <climits>
#include <cstdio>
#include <memory>

namespace {

// Reads one line into `line` without its end; a line longer than PATH_MAX stops the read there, so
// that a list that is not a list (a picture given by mistake, a file of one huge line) costs no
// more memory than one path. False at the end of the file.
bool ReadLine(std::FILE* file, std::string& line, bool& tooLong) {
    line.clear();
    tooLong = false;
    int c;
    bool any = false;
    while ((c = std::fgetc(file)) != EOF) {
        any = true;
        if (c == '\n') return true;
        if (line.size() >= PATH_MAX) {
            tooLong = true;
            return true;
        }
        line.push_back(static_cast<char>(c));
    }
    return any;
}

}  // namespace

bool ReadPhotoList(const std::string& path, std::vector<std::string>& photos, std::string& error) {
    const bool fromInput = path == "-";
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(fromInput ? stdin : std::fopen(path.c_str(), "rb"),
                                                        fromInput ? [](std::FILE*) { return 0; } : &std::fclose);
    const std::string name = fromInput ? std::string("the list on standard input") : "the list " + path;
    if (!file) {
        error = "cannot read " + name;
        return false;
    }
    const std::size_t before = photos.size();
    std::string line;
    bool tooLong = false;
    for (long number = 1; ReadLine(file.get(), line, tooLong); ++number) {
        if (tooLong) {
            error = name + ", line " + std::to_string(number) + ": longer than a path can be; is it a list of paths?";
            return false;
        }
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty()) continue;
        if (line.find('\0') != std::string::npos) {
            error = name + ", line " + std::to_string(number) + ": holds a NUL byte; is it a list of paths?";
            return false;
        }
        photos.push_back(line);
    }
    if (std::ferror(file.get())) {
        error = "cannot read " + name;
        return false;
    }
    if (photos.size() == before) {
        error = name + " names no photograph";
        return false;
    }
    return true;
}
