// oskerra_first_frame: the main program's start as a user meets it, up to its first painted frame.
//
//   oskerra_first_frame start                 prints the steady clock (ns) when the main window's
//                                             client area has been painted for the first time
//   oskerra_first_frame start FILE.pan        the same, started with a document: the first frame
//                                             shows the document's picture
//   oskerra_first_frame make-pan FILE.pan W H writes a document holding a W × H panorama
//
// The program runs the real start-up (COskerraApp::InitInstance) and quits once the frame is on the
// screen. bench/oskerra_first_frame.sh starts it as a fresh process many times and subtracts the
// clock taken just before each start, so the figures include loading the program and its libraries.
#include "document/himetric.h"
#include "document/oskerra_doc.h"
#include "oskerra_app.h"
#include "picture/bitmap.h"
#include "record/panorama.h"

#include <QApplication>
#include <QEvent>
#include <QTimer>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

std::int64_t SteadyNanoseconds() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// Quits the application once the watched widget has finished its first paint: the time is taken in
// a zero timer queued from the paint event, which runs after the painting is done.
class FirstPaintWatch : public QObject {
public:
    // With a document, only a paint that has the document's picture to show counts.
    explicit FirstPaintWatch(const COskerraDoc* document) : document_(document) {}

    bool eventFilter(QObject* watched, QEvent* event) override {
        const bool ready = document_ == nullptr || document_->GetViewRenderer() != nullptr ||
                           document_->GetWideViewRenderer() != nullptr || document_->GetPlainBitmap() != nullptr;
        if (event->type() == QEvent::Paint && ready && !seen_) {
            seen_ = true;
            QTimer::singleShot(0, [] {
                std::printf("%lld\n", static_cast<long long>(SteadyNanoseconds()));
                std::fflush(stdout);
                QCoreApplication::exit(0);
            });
        }
        return QObject::eventFilter(watched, event);
    }

private:
    const COskerraDoc* document_;
    bool seen_ = false;
};

// A panorama picture with ramps, squares and fine noise, so that its JPEG is about as large as a
// photograph's.
bool MakePanoramaDocument(const char* path, int width, int height) {
    Ref<Bitmap24> picture = Ref<Bitmap24>::Adopt(CreateBitmap24());
    if (!picture || !picture->Create(width, height)) return false;
    for (int y = 0; y < height; ++y) {
        std::uint8_t* row = picture->GetRows()[y];
        for (int x = 0; x < width; ++x) {
            unsigned noise = static_cast<unsigned>(x) * 2654435761u ^ static_cast<unsigned>(y) * 2246822519u;
            noise ^= noise >> 15;
            noise *= 2246822519u;
            noise ^= noise >> 13;
            row[3 * x] = static_cast<std::uint8_t>(x * 224 / width + ((noise >> 11) & 31));
            row[3 * x + 1] = static_cast<std::uint8_t>(y * 224 / height + ((noise >> 17) & 31));
            row[3 * x + 2] = static_cast<std::uint8_t>(((x / 64 + y / 64) % 2) * 128 + (noise >> 27));
        }
    }
    Panorama* panorama = CreatePanorama();
    panorama->SetPicture(picture.get());
    WriteIvp(panorama);
    COskerraDoc document;
    document.SetLensType(2);
    const int message = document.TakeLensPanorama(panorama);
    panorama->Release();
    return message == 0 && document.Save(path) == 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 5 && std::strcmp(argv[1], "make-pan") == 0)
        return MakePanoramaDocument(argv[2], std::atoi(argv[3]), std::atoi(argv[4])) ? 0 : 1;
    if (argc < 2 || std::strcmp(argv[1], "start") != 0) {
        std::fprintf(stderr, "usage: oskerra_first_frame start [FILE.pan] | make-pan FILE.pan W H\n");
        return 2;
    }
    QApplication application(argc, argv);
    application.setApplicationName("oskerra");
    oskerra::COskerraApp app(oskerra::ProcessEnvironment(OMBRINA_VERSION));
    QStringList arguments;
    if (argc > 2) arguments << QString::fromLocal8Bit(argv[2]);
    if (const auto code = app.InitInstance(arguments)) return *code;
    FirstPaintWatch watch(arguments.isEmpty() ? nullptr : &app.MainFrame()->Document());
    app.MainFrame()->ClientArea()->installEventFilter(&watch);
    const int code = application.exec();
    app.ExitInstance();
    return code;
}
