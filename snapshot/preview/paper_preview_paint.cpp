// Painting the paper preview: the desk with its rulers, the sheet with its shadow, dimension lines
// and margins (kept in a base picture until the layout changes), then the framed view, the frame,
// its handles and, while dragging, the frame-info box, into the paint buffer.
#include "desk_art.h"
#include "frame_info.h"
#include "paper_preview.h"

#include <QPainter>
#include <QRegion>

#include <algorithm>
#include <cmath>

namespace snapshot {

namespace {

QRect ToQRect(const PixelRect& r) { return QRect(r.left, r.top, r.Width(), r.Height()); }

// Lays `tile` again and again along `area`, clipped to it.
void TileAlong(QPainter& painter, const QRect& area, const QImage& tile, int stepX, int stepY) {
    if (area.isEmpty()) return;
    painter.save();
    painter.setClipRect(area, Qt::IntersectClip);
    for (int y = area.top(); y < area.top() + area.height(); y += stepY)
        for (int x = area.left(); x < area.left() + area.width(); x += stepX) painter.drawImage(QPoint(x, y), tile);
    painter.restore();
}

constexpr QRgb kLabelColour = 0xfff6f0e2;
constexpr int kDimensionGap = 9;  // the dimension lines run this far from the sheet's edge

}  // namespace

void CPaperPreview::RenderBuffer() {
    const qreal ratio = devicePixelRatioF();
    if (!art_ || art_->ratio != ratio) {
        art_ = std::make_unique<art::ArtSet>(ratio);
        baseStale_ = true;
    }
    const QSize pixels = size() * ratio;
    if (pixels.isEmpty()) {  // nothing to paint into
        base_ = buffer_ = QImage();
        return;
    }
    if (base_.size() != pixels) baseStale_ = true;
    if (baseStale_) {
        base_ = QImage(pixels, QImage::Format_ARGB32_Premultiplied);
        base_.setDevicePixelRatio(ratio);
        QPainter painter(&base_);
        PaintDesk(painter);
        PaintSheet(painter);
        PaintDimensions(painter);
        baseStale_ = false;
    }
    buffer_ = base_.copy();
    buffer_.setDevicePixelRatio(ratio);
    QPainter painter(&buffer_);
    PaintFrame(painter);
    PaintFrameInfo(painter);
}

// Painting 1 and 2: desk colour, the desk tiled in 256 squares, rulers along the top and right edges.
void CPaperPreview::PaintDesk(QPainter& painter) const {
    painter.fillRect(rect(), QColor::fromRgb(art::kDeskBaseColour));
    for (int y = 0; y < height(); y += art::kDeskTileSize)
        for (int x = 0; x < width(); x += art::kDeskTileSize) painter.drawImage(QPoint(x, y), art_->desk);
    for (int x = 0, i = 0; x < width(); x += art::kEdgeTileSize, ++i)
        painter.drawImage(QPoint(x, 0), art_->rulerTop[i % 8]);
    for (int y = 0, i = 0; y < height(); y += art::kEdgeTileSize, ++i)
        painter.drawImage(QPoint(width() - art::kEdgeTileSize, y), art_->rulerRight[i % 8]);
}

// Painting 2 and 4: the shadow around the sheet, the sheet, its unprintable band and the margin line.
void CPaperPreview::PaintSheet(QPainter& painter) const {
    const QRect paper = ToQRect(geometry_.paper);
    if (paper.isEmpty()) return;
    constexpr int w = art::kShadowWidth;
    constexpr int len = art::kShadowTileLength;
    using art::Side;
    // Side strips run along the sheet's sides; the corner pieces sit outside its corners.
    TileAlong(painter, QRect(paper.left(), paper.top() - w, paper.width(), w), art_->shadow[int(Side::kTop)], len, w);
    TileAlong(painter, QRect(paper.left(), paper.bottom() + 1, paper.width(), w), art_->shadow[int(Side::kBottom)], len, w);
    TileAlong(painter, QRect(paper.left() - w, paper.top(), w, paper.height()), art_->shadow[int(Side::kLeft)], w, len);
    TileAlong(painter, QRect(paper.right() + 1, paper.top(), w, paper.height()), art_->shadow[int(Side::kRight)], w, len);
    painter.drawImage(QPoint(paper.left() - w, paper.top() - w), art_->corner[int(art::Corner::kTopLeft)]);
    painter.drawImage(QPoint(paper.right() + 1, paper.top() - w), art_->corner[int(art::Corner::kTopRight)]);
    painter.drawImage(QPoint(paper.left() - w, paper.bottom() + 1), art_->corner[int(art::Corner::kBottomLeft)]);
    painter.drawImage(QPoint(paper.right() + 1, paper.bottom() + 1), art_->corner[int(art::Corner::kBottomRight)]);

    painter.fillRect(paper, QColor::fromRgb(art::kMarginTint));
    const QRect printable = ToQRect(geometry_.printable).intersected(paper);
    painter.fillRect(printable, QColor::fromRgb(art::kPaperColour));

    // The margin line: only in the band between the sheet's edge and the printable area.
    painter.save();
    QRegion band(paper);
    band -= QRegion(printable.adjusted(1, 1, -1, -1));
    painter.setClipRegion(band);
    QPen marginPen(QColor(120, 150, 190), 1, Qt::DashLine);
    painter.setPen(marginPen);
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(printable.adjusted(0, 0, -1, -1));
    painter.restore();
}

// Painting 3: the sheet's width above it and its height at its left, each between two arrow heads.
void CPaperPreview::PaintDimensions(QPainter& painter) const {
    const QRect paper = ToQRect(geometry_.paper);
    if (paper.width() < 2 * art::kArrowSize || paper.height() < 2 * art::kArrowSize) return;
    using art::Side;
    constexpr int half = art::kArrowSize / 2;
    QFont font = painter.font();
    font.setPixelSize(11);
    font.setBold(true);
    painter.setFont(font);
    const QFontMetrics metrics(font);
    const QColor labelColour = QColor::fromRgb(kLabelColour);

    // Width: arrows at the sheet's left and right ends of a line kDimensionGap above the sheet.
    const int lineY = paper.top() - kDimensionGap;
    painter.drawImage(QPoint(paper.left(), lineY - half), art_->arrow[int(Side::kLeft)]);
    painter.drawImage(QPoint(paper.right() + 1 - art::kArrowSize, lineY - half), art_->arrow[int(Side::kRight)]);
    const int textWidth = std::min(metrics.horizontalAdvance(widthLabel_), paper.width() - 2 * art::kArrowSize);
    const int textLeft = paper.left() + (paper.width() - textWidth) / 2;
    painter.fillRect(QRect(paper.left() + art::kArrowSize, lineY, textLeft - paper.left() - art::kArrowSize, 1), labelColour);
    painter.fillRect(QRect(textLeft + textWidth, lineY, paper.right() + 1 - art::kArrowSize - textLeft - textWidth, 1),
                     labelColour);
    const QRect widthText(textLeft, lineY - metrics.height() / 2, textWidth, metrics.height());
    painter.setPen(QColor(0, 0, 0, 150));
    painter.drawText(widthText.translated(1, 1), Qt::AlignCenter, widthLabel_);
    painter.setPen(labelColour);
    painter.drawText(widthText, Qt::AlignCenter, widthLabel_);

    // Height: the same, upright, kDimensionGap left of the sheet, the text reading upwards.
    const int lineX = paper.left() - kDimensionGap;
    painter.drawImage(QPoint(lineX - half, paper.top()), art_->arrow[int(Side::kTop)]);
    painter.drawImage(QPoint(lineX - half, paper.bottom() + 1 - art::kArrowSize), art_->arrow[int(Side::kBottom)]);
    const int textHeight = std::min(metrics.horizontalAdvance(heightLabel_), paper.height() - 2 * art::kArrowSize);
    const int textTop = paper.top() + (paper.height() - textHeight) / 2;
    painter.fillRect(QRect(lineX, paper.top() + art::kArrowSize, 1, textTop - paper.top() - art::kArrowSize), labelColour);
    painter.fillRect(QRect(lineX, textTop + textHeight, 1, paper.bottom() + 1 - art::kArrowSize - textTop - textHeight),
                     labelColour);
    painter.save();
    painter.translate(lineX, textTop + textHeight);
    painter.rotate(-90);
    const QRect heightText(0, -metrics.height() / 2, textHeight, metrics.height());
    painter.setPen(QColor(0, 0, 0, 150));
    painter.drawText(heightText.translated(1, 1), Qt::AlignCenter, heightLabel_);
    painter.setPen(labelColour);
    painter.drawText(heightText, Qt::AlignCenter, heightLabel_);
    painter.restore();
}

// Painting 5: the framed view, the frame and its handles; darkened while a corner is dragged.
void CPaperPreview::PaintFrame(QPainter& painter) const {
    const QRect frame = ToQRect(shownFrame_);
    if (frame.isEmpty()) return;
    if (liveImage_.isNull()) {
        painter.fillRect(frame, QColor(60, 64, 72));
    } else {
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(QRectF(frame), liveImage_);
    }
    painter.setPen(QPen(QColor(30, 34, 44), 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(frame.adjusted(-1, -1, 0, 0));

    if (CornerDragActive()) {
        // The frame filled black with its outline, laid over the picture at 96/255.
        painter.save();
        painter.setOpacity(96.0 / 255.0);
        painter.fillRect(frame, Qt::black);
        painter.setPen(QPen(Qt::white, 1));
        painter.drawRect(frame.adjusted(0, 0, -1, -1));
        painter.restore();
    }
    for (int handle : {kHandleTopLeft, kHandleTopRight, kHandleBottomLeft, kHandleBottomRight}) {
        const PixelRect square = HandleRectangle(shownFrame_, handle);
        const bool lit = handle == hotHandle_ || handle == cornerDrag_.handle;
        painter.drawImage(QPoint(square.left, square.top), lit ? art_->hotHandle : art_->handle);
    }
}

// The frame-info box: while the view is dragged its direction and field of view, while a corner is
// dragged the fields of view the new frame will show. Drawn beside the frame, inside the window.
void CPaperPreview::PaintFrameInfo(QPainter& painter) const {
    if (!liveHasAngles_ || (!viewDrag_ && !CornerDragActive())) return;
    QString text;
    if (viewDrag_) {
        text = DirectionInfoText(liveAzimuth_, liveElevation_, liveHorizontalView_);
    } else {
        // Zoom 1 shows the same angle across any width, so the horizontal field stays and the
        // vertical one follows the frame's new shape.
        const double across = std::max(1, shownFrame_.Width());
        const double vertical = 2 * std::atan(std::tan(liveHorizontalView_ / 2) * shownFrame_.Height() / across);
        text = FieldOfViewInfoText(liveHorizontalView_, vertical);
    }
    QFont font(QStringLiteral("monospace"));
    font.setStyleHint(QFont::Monospace);
    font.setPixelSize(12);
    painter.setFont(font);
    const QFontMetrics metrics(font);
    const QRect textSize = metrics.boundingRect(QRect(0, 0, 1000, 1000), Qt::AlignLeft | Qt::AlignTop, text);
    QRect box(0, 0, textSize.width() + 16, textSize.height() + 12);
    const QRect frame = ToQRect(shownFrame_);
    const int gap = art::kHandleArtSize + 6;
    if (frame.right() + gap + box.width() < width())
        box.moveTopLeft(QPoint(frame.right() + gap, std::max(4, frame.top())));
    else if (frame.left() - gap - box.width() >= 0)
        box.moveTopLeft(QPoint(frame.left() - gap - box.width(), std::max(4, frame.top())));
    else
        box.moveTopLeft(QPoint(frame.left() + 8, frame.top() + 8));
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(255, 255, 255, 90), 1));
    painter.setBrush(QColor(20, 22, 28, 215));
    painter.drawRoundedRect(QRectF(box).adjusted(0.5, 0.5, -0.5, -0.5), 5, 5);
    painter.setPen(QColor(240, 240, 236));
    painter.drawText(box.adjusted(8, 6, -8, -6), Qt::AlignLeft | Qt::AlignTop, text);
    painter.restore();
}

}  // namespace snapshot
