// ombrina-lens-files FOLDER: writes the shipped lens information files, their defaults files and the
// snapshot library's lens files into FOLDER.
#include "shipped_lenses.h"

#include <cstdio>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: ombrina-lens-files FOLDER\n");
        return 2;
    }
    const std::string folder = argv[1];
    for (const ShippedLens& lens : kShippedLenses) {
        const std::string ivl = folder + "/" + lens.file;
        const std::string ini = ivl.substr(0, ivl.size() - 4) + ".ini";
        if (!WriteLensInformationFile(lens, ivl) || !WriteLensDefaultsFile(lens, ini)) {
            std::fprintf(stderr, "ombrina-lens-files: cannot write %s\n", ivl.c_str());
            return 1;
        }
    }
    if (!WriteSnapshotLensFiles(folder)) {
        std::fprintf(stderr, "ombrina-lens-files: cannot write lens.ivl / LensLock.ini\n");
        return 1;
    }
    return 0;
}
