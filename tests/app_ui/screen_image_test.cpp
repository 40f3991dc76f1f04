// The picture painted for each frame is cut from the renderer's padded bitmap in one pass; it must
// be exactly the plain way: the whole bitmap turned the right way up, then the wanted part copied.
#include "dib_image.h"
#include "document/oskerra_doc.h"
#include "document_image.h"
#include "document_pictures.h"
#include "lens_file_opener.h"

#include <QImage>

#include <gtest/gtest.h>

#include <cstring>

namespace {

using namespace oskerra;

TEST(ScreenImage, TheCutPictureIsThePaddedBitmapsMiddleTheRightWayUp) {
    for (const QSize size : {QSize(301, 203), QSize(320, 256), QSize(97, 33)}) {
        SCOPED_TRACE(std::to_string(size.width()) + "x" + std::to_string(size.height()));
        Corvato::COpenLensFile record;
        std::memset(&record, 0, sizeof record);
        FillAcceptedRecord(record, 2);
        COskerraDoc document;
        ASSERT_EQ(document.TakeLensPanorama(record.pPanorama), 0);
        ReleaseLensFileRecord(record);
        ASSERT_TRUE(BuildScreenAt(document, size, 96, 96));
        const Bitmap24* bitmap = document.GetViewRenderer()->GetTarget();
        const RendererPadding padding = document.ScreenPadding();

        QImage whole;
        CopyTopDownRgb32(*bitmap, whole);
        const QImage plain = whole.copy(padding.x / 2, padding.y / 2, size.width(), size.height());
        QImage reused(size, QImage::Format_RGB32);  // painting converts into the image it had
        reused.fill(Qt::red);
        ScreenImageInto(document, reused);
        EXPECT_EQ(reused.size(), size);
        EXPECT_EQ(reused, plain);
        EXPECT_EQ(ScreenImage(document), plain);
    }
}

}  // namespace
