// The viewer and `ombrina view` start at the same view of a panorama.
#include "viewer_fixture.h"

#include "dib_image.h"
#include "record/panorama.h"

#include <QFile>

#include <cstdio>

namespace {

// Runs the command-line tool; its exit code.
int RunOmbrina(const std::string& arguments) {
    const std::string command = std::string(OMBRINA_CLI) + " " + arguments + " > /dev/null 2>&1";
    return std::system(command.c_str());
}

TEST_F(ViewerTest, StartsWhereOmbrinaViewStartsWithoutDirectionOrZoom) {
    // A panorama covering 0.3 … 2.3 rad of azimuth, so that its middle (the first view) is a
    // direction of its own, carried in a JPEG's comment.
    Ref<Bitmap24> picture = Ref<Bitmap24>::Adopt(Bitmap24FromImage(MarkedSphere(1024, 512)));
    ASSERT_TRUE(picture);
    Ref<Panorama> panorama = Ref<Panorama>::Adopt(CreatePanoramaFromXml(nullptr, picture.get()));
    ASSERT_TRUE(panorama);
    panorama->GetView().dAngleRight = 0.3;
    panorama->GetView().dAngleLeft = 2.3;
    ASSERT_TRUE(WriteIvp(panorama.get()));
    const QString path = PathOf("partial.jpg");
    picture->SetFileName(QFile::encodeName(path).constData());
    ASSERT_EQ(picture->Save(), 0);

    OpenAndWait(path);
    Player().ShowInfo(false);
    PumpFor(150);
    EXPECT_NEAR(Player().GetHorizontalAngle(), 1.3, 1e-12);
    const QImage shown = Shown().copy(QRect(QPoint(0, 0), ViewSize()));

    const QString drawn = PathOf("cli.png");
    const std::string size = std::to_string(ViewSize().width()) + "x" + std::to_string(ViewSize().height());
    ASSERT_EQ(RunOmbrina("view " + QFile::encodeName(path).toStdString() + " --size " + size + " -o " +
                         QFile::encodeName(drawn).toStdString()),
              0);
    const QImage fromTool(drawn);
    ASSERT_EQ(fromTool.size(), shown.size());
    EXPECT_EQ(fromTool.convertToFormat(QImage::Format_RGB32), shown.convertToFormat(QImage::Format_RGB32));
}

}  // namespace
