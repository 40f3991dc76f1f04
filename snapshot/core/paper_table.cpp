/*
 * Holds the paper table and reads it only through SanitisedPaperIndex, so lookups stay inside the
 * ten entries. Each record's first field is the string id of the sheet's name, followed by the
 * portrait width and height in micrometres.
 */
#include "paper_table.h"

#include "snapshot_strings.h"

namespace snapshot {

const std::array<PaperRecord, 10> kPaperTable{{
    {101, 297000, 420000, 8},
    {105, 250000, 354000, 12},
    {102, 210000, 297000, 9},
    {106, 182000, 257000, 13},
    {103, 148000, 210000, 11},
    {107, 128000, 182000, 88},
    {104, 105000, 148000, 70},
    {108, 100000, 148000, 43},
    {109, 215900, 279400, 1},
    {110, 215900, 355600, 5},
}};

int SanitisedPaperIndex(long long index) {
    return index >= 0 && index < kPaperCount ? static_cast<int>(index) : 0;
}

PaperSize PaperSizeInOrientation(int paperIndex, int orientation) {
    const PaperRecord& paper = kPaperTable[static_cast<std::size_t>(SanitisedPaperIndex(paperIndex))];
    if (orientation == kOrientationPortrait) return {paper.widthUm, paper.heightUm};
    return {paper.heightUm, paper.widthUm};
}

QString PaperName(int paperIndex) {
    return SnapshotText(kPaperTable[static_cast<std::size_t>(SanitisedPaperIndex(paperIndex))].stringId);
}

QString PreviewScaleText(int scale, int automaticScale) {
    // For example, an automatic scale of 734 tenths passes 73 to string 201's format, and a fixed
    // scale of 250 shows " 25%".
    if (scale == 0) return QString::asprintf(SnapshotText(snapshot_string::kPreviewScaleAutomatic).toUtf8().constData(), (automaticScale + 5) / 10);
    return QString::asprintf("%3d%%", scale / 10);
}

}  // namespace snapshot
