/*
 * Turns radian angles into the frame-info window's degree texts, rounded to tenths, and fills them
 * into its table strings in order.
 */
#include "frame_info.h"

#include "snapshot_strings.h"

#include <cmath>
#include <numbers>

namespace snapshot {

QString AngleText(double angle, bool isDirection) {
    if (isDirection && angle > std::numbers::pi) angle -= 2 * std::numbers::pi;
    // This rounds to tenths of a degree, half up. π/4 gives 450, shown as "  45.0"; a direction of
    // 3π/2 first becomes −π/2 and shows " -90.0".
    const double tenths = std::floor(angle * 1800 / std::numbers::pi + 0.5);
    return QString::asprintf("%6.1f", tenths * 0.1);
}

namespace {

// Fills the "%s" places of a table text in order.
QString FillAngles(int id, std::initializer_list<QString> values) {
    QString text = SnapshotText(id);
    for (const QString& value : values) {
        // Each value replaces the first "%s" still left, and values beyond the last "%s" are
        // dropped.
        const qsizetype at = text.indexOf(QStringLiteral("%s"));
        if (at < 0) break;
        text.replace(at, 2, value);
    }
    return text;
}

}  // namespace

QString DirectionInfoText(double azimuth, double elevation, double horizontalFieldOfView) {
    return FillAngles(snapshot_string::kDirectionInfo,
                      {AngleText(azimuth, true), AngleText(elevation, true), AngleText(horizontalFieldOfView, false)});
}

QString FieldOfViewInfoText(double horizontalFieldOfView, double verticalFieldOfView) {
    return FillAngles(snapshot_string::kFieldOfViewInfo,
                      {AngleText(horizontalFieldOfView, false), AngleText(verticalFieldOfView, false)});
}

}  // namespace snapshot
