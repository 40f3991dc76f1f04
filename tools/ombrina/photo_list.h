// Photographs named in a list file, one path a line: how a batch of thousands gets past the
// command line's length limit, and how a job array hands each machine its share.
#pragma once

#include <string>
#include <vector>

// Appends the paths of the list at `path` ("-": standard input) to `photos`. Lines are taken as
// they are, spaces included; a carriage return before the line end is dropped and empty lines are
// skipped. False with `error` set when the list cannot be read, names no photograph, or holds a
// line that cannot be a path (a NUL byte, or longer than a path can be).
bool ReadPhotoList(const std::string& path, std::vector<std::string>& photos, std::string& error);
