/*
 * DrawViewPicture makes its own renderer at the requested size, attaches the panorama, sets the
 * direction, draws bilinearly and copies the target into a QImage. It shares nothing with the
 * player. WriteViewPicture picks the writer's format from the extension and writes through a
 * QSaveFile. Both give a null or false result with a message in `error`.
 */
#include "view_picture.h"

#include "dib_image.h"
#include "picture/sample_mode.h"
#include "record/first_view.h"
#include "record/panorama.h"
#include "view/view_renderer.h"

#include <QFileInfo>
#include <QImageWriter>
#include <QSaveFile>

namespace {
// The same upper bound per side as the save dialog's spin boxes.
constexpr int kLargestSide = 16384;
constexpr int kJpegQuality = 90;

// The writer's format for a file name's extension; empty for one we do not write.
QByteArray FormatOf(const QString& path) {
    // Case is ignored, so "VIEW.JPG" gives jpeg; no extension gives an empty format.
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix == "jpg" || suffix == "jpeg") return "jpeg";
    if (suffix == "png") return "png";
    if (suffix == "bmp") return "bmp";
    return {};
}
}  // namespace

QImage DrawViewPicture(Panorama* panorama, const ViewDirection& direction, QSize size, QString& error) {
    // A zoom of zero or less stands for no view; ViewerWindow passes zoom 0 when it has no player.
    if (panorama == nullptr || direction.zoom <= 0) {
        error = "表示中のパノラマがありません。";
        return {};
    }
    // Each side must lie in 1–16384, so 0 × 600 or 20000 × 100 is refused before any renderer is
    // made.
    if (size.width() < 1 || size.height() < 1 || size.width() > kLargestSide || size.height() > kLargestSide) {
        error = QString("画像の大きさは 1 から %1 ピクセルまでです。").arg(kLargestSide);
        return {};
    }
    Ref<ViewRenderer> renderer = Ref<ViewRenderer>::Adopt(CreateViewRenderer(size.width(), size.height()));
    // Failing to create the renderer or to attach the panorama is reported as lack of memory for
    // that size.
    if (!renderer || !renderer->AttachPanorama(panorama)) {
        error = "この大きさの画像を描くメモリが足りません。";
        return {};
    }
    // As the player holds its view: the whole sphere may be looked at straight up and down.
    renderer->SetConstrained(!IsFullSphere(panorama->GetView()));
    renderer->SetZoom(direction.zoom);
    renderer->SetAzimuth(direction.azimuth);
    renderer->SetElevation(direction.elevation);
    if (!renderer->Draw(kSampleBilinear)) {
        error = "表示画像を描けませんでした。";
        return {};
    }
    QImage picture;
    CopyTopDownRgb32(*renderer->GetTarget(), picture);
    return picture;
}

QString ViewPictureFilters() {
    return "JPEG 画像 (*.jpg *.jpeg);;PNG 画像 (*.png);;BMP 画像 (*.bmp)";
}

bool WriteViewPicture(const QImage& picture, const QString& path, QString& error) {
    const QByteArray format = FormatOf(path);
    if (format.isEmpty()) {
        error = QString("「%1」: 保存できるのは JPEG (.jpg)、PNG (.png)、BMP (.bmp) です。").arg(QFileInfo(path).fileName());
        return false;
    }
    // QSaveFile writes to a temporary file. Only commit, reached after the writer succeeded,
    // replaces `path`; cancelWriting marks the temporary to be discarded.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        error = QString("「%1」に書けません: %2").arg(path, file.errorString());
        return false;
    }
    QImageWriter writer(&file, format);
    // Quality applies to JPEG only; PNG and BMP use the writer's defaults.
    if (format == "jpeg") writer.setQuality(kJpegQuality);
    if (!writer.write(picture)) {
        error = QString("「%1」に書けませんでした: %2").arg(path, writer.errorString());
        file.cancelWriting();
        return false;
    }
    if (!file.commit()) {
        error = QString("「%1」に書けませんでした: %2").arg(path, file.errorString());
        return false;
    }
    return true;
}
