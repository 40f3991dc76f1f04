// Pieces every command of the command-line tool shares.
#pragma once

#include "picture/bitmap.h"
#include "lens_info_file.h"
#include "record/panorama_view.h"

#include <string>
#include <vector>

// The folder of the lens information files: beside the program, as beside the dialog library.
std::string LensFolder();

// Finds a lens by file path, or among the shipped lenses by short name, full name or a beginning of
// either that fits only one; several fitting is an error that lists them.
bool FindLens(const std::string& pathOrName, LensInfo& lens, std::string& error);

// The words for a Windows error code from the picture readers and writers.
std::string PictureErrorText(int code);
// The same for the file `path`, telling a folder, a pipe or a device from a plain refusal.
std::string FileErrorText(const std::string& path, int code);

// Loads a picture; false with a message naming the file. `threads` above 1 lets a second thread
// fault in a large JPEG's memory while it is decoded.
bool LoadPicture(const std::string& path, Ref<Bitmap24>& picture, std::string& error, int threads = 1);
// Saves a picture by the extension of `path` (JPEG with comment and quality, BMP, PNG through the
// codec plugin). The old file is replaced only when the new one is complete.
bool SavePicture(Bitmap24& picture, const std::string& path, int quality, std::string& error);

// "360.0°" and the like.
std::string Degrees(double radians);
// One line: size and covered angles of a panorama.
std::string DescribePanorama(const Bitmap24& picture, const PanoramaView& view);

// Prints "ombrina: message" to standard error.
void Complain(const std::string& message);
