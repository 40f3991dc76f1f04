// How much work a JPEG may ask of the decoder, judged from its header and its size, so that a small
// hostile file cannot claim gigabytes of memory or minutes of decoding.
#pragma once

#include "files/jpeg_error.h"

#include <cstdint>

// The 8 × 8 blocks of every component together, as the header describes them (not padded to whole
// MCUs: the least any scan of the picture must code). Valid after jpeg_read_header.
std::uint64_t JpegBlockCount(const jpeg_decompress_struct& codec);

// A Huffman-coded picture spends at least one bit on every block of every component: each block's
// DC difference is a Huffman symbol, and no code is shorter than one bit (a sequential scan adds at
// least one more for the end of block). Data of fewer bytes cannot hold the picture, however flat
// it is, and would only decode into grey.
bool JpegDataCanHold(std::uint64_t blocks, std::uint64_t dataBytes);

// A scan costs the decoder one visit to each block of the components it carries. Encoders send
// every coefficient of every block about five times over (libjpeg's own progressive script: 5.3
// visits a block for 4:2:0 colour, 6 for grey); more than this many visits a block is refinement
// that no encoder sends, only a file that wants to keep the decoder busy. Small pictures keep a
// floor of visits, so that a hand-made script of a few hundred scans still loads.
inline constexpr std::uint64_t kJpegVisitsPerBlock = 16;
inline constexpr std::uint64_t kJpegVisitFloor = std::uint64_t{1} << 20;
std::uint64_t JpegBlockVisitBudget(std::uint64_t blocks);

// The blocks one scan visits: those of the components the current scan carries. Valid while the
// decoder is inside a scan (from its SOS marker on).
std::uint64_t JpegScanBlockCount(const jpeg_decompress_struct& codec);
