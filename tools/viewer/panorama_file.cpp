/*
 * Turns a path into an OpenedPanorama in three steps: the path must be an existing file, the file
 * must decode as a bitmap, and CreatePanoramaForPicture must give a panorama while reporting
 * through a PictureRecord how it read the picture. Each failure fills `error` with a message
 * naming the file; a picture assumed to be a whole sphere still succeeds but leaves a `note`.
 */
#include "panorama_file.h"

#include "record/picture_panorama.h"

#include <QFile>
#include <QFileInfo>

OpenedPanorama OpenPanoramaFile(const QString& path) {
    OpenedPanorama result;
    const QString name = QFileInfo(path).fileName();
    // Checked before decoding so that a missing path or a folder gets its own message, which names
    // the full path rather than the file name.
    if (!QFileInfo(path).isFile()) {
        result.error = QString("「%1」が見つからないか、ファイルではありません。").arg(path);
        return result;
    }
    // QFile::encodeName gives the path in the byte encoding the file system expects.
    Ref<Bitmap24> picture = Ref<Bitmap24>::Adopt(CreateBitmap24FromFile(QFile::encodeName(path).constData()));
    if (!picture) {
        result.error = QString("「%1」を画像 (JPEG、PNG、BMP) として読めませんでした。").arg(name);
        return result;
    }
    // The switch below reads `how` after the call to choose between plain success, success with a
    // note, and an error.
    PictureRecord how = PictureRecord::kMissing;
    result.panorama = Ref<Panorama>::Adopt(CreatePanoramaForPicture(picture.get(), how));
    switch (how) {
        case PictureRecord::kCarried: break;
        case PictureRecord::kAssumedSphere:
            result.note = QString("「%1」はパノラマ情報のない 2:1 の画像です。全天球 (360°×180°、中央の列が正面) "
                                  "として表示しています。")
                              .arg(name);
            break;
        case PictureRecord::kUnreadable:
            result.error = QString("「%1」のパノラマ情報 (IVP テキスト) が壊れていて読めません。").arg(name);
            break;
        case PictureRecord::kMissing:
            // The picture's own size goes into the message, for example 3000×2000, to show why the
            // 2:1 rule did not apply.
            result.error = QString("「%1」(%2×%3) はパノラマではありません。パノラマ情報 (IVP テキスト) がなく、"
                                   "縦横比も 2:1 ではありません。\n2:1 の正距円筒画像は全天球として開けます。"
                                   "レンズの写真は \"ombrina convert PHOTO -o PANORAMA.jpg\" でパノラマにできます。")
                               .arg(name)
                               .arg(picture->Width())
                               .arg(picture->Height());
            break;
    }
    // A null panorama with no error yet means one of the accepting cases produced none; that is
    // reported as lack of memory.
    if (!result.panorama && result.error.isEmpty())
        result.error = QString("「%1」をパノラマとして開けませんでした (メモリ不足)。").arg(name);
    return result;
}
