// The program's logo for the About box: a ring lens beside the name, drawn with straight vectors
// into a picture with premultiplied alpha, then laid once over the dialog's face colour.
#pragma once

#include <QColor>
#include <QImage>
#include <QSize>

namespace oskerra {

inline constexpr QSize kAboutLogoSize{240, 72};

// The logo at `size` logical pixels and `devicePixelRatio`, transparent around the drawing
// (QImage::Format_ARGB32_Premultiplied, device pixel ratio set).
QImage DrawAboutLogo(QSize size, qreal devicePixelRatio);

// Lays a premultiplied picture over a plain colour: each channel becomes
// channel + (255 − alpha) × face / 255, at most 255. The result is opaque.
QImage CompositeOverFace(const QImage& premultiplied, QColor face);

}  // namespace oskerra
