#include "layout_rules.h"

#include "paper_table.h"

#include <algorithm>

namespace snapshot {

int MarginForPaper(int paperIndex) {
    const PaperRecord& paper = kPaperTable[static_cast<std::size_t>(SanitisedPaperIndex(paperIndex))];
    return std::min(paper.widthUm, paper.heightUm) * 3 / 100;
}

namespace {

// Keeps one axis of the picture on the sheet: the size within the printable length (at least
// 3 cm), the position so that the picture starts at or after the first margin and, where it fits,
// ends before the second.
void FitAxis(int& position, int& size, int paperLength, int margin) {
    const int printable = paperLength - 2 * margin;
    size = std::max(std::min(size, printable), kMinimumPictureUm);
    const int last = paperLength - margin - size;
    position = std::max(margin, std::min(position, last));
}

}  // namespace

void ApplyPaperChange(LayoutSettings& layout) {
    layout.paperIndex = SanitisedPaperIndex(layout.paperIndex);
    if (layout.orientation != kOrientationPortrait) layout.orientation = kOrientationLandscape;
    const int margin = MarginForPaper(layout.paperIndex);
    layout.marginLeft = layout.marginTop = layout.marginRight = layout.marginBottom = margin;
    const PaperSize paper = PaperSizeInOrientation(layout.paperIndex, layout.orientation);
    FitAxis(layout.pictureX, layout.pictureWidth, paper.widthUm, margin);
    FitAxis(layout.pictureY, layout.pictureHeight, paper.heightUm, margin);
}

LayoutSettings DefaultLayout() {
    LayoutSettings layout;
    const PaperSize paper = PaperSizeInOrientation(layout.paperIndex, layout.orientation);
    layout.pictureWidth = paper.widthUm;
    layout.pictureHeight = paper.heightUm;
    ApplyPaperChange(layout);
    return layout;
}

}  // namespace snapshot
