// oskerra_view_fps FILE.pan SECONDS: the main program turning its view as a held turn button turns
// it, for SECONDS, printing once a second the frames painted in that second ("fps N") and the rate
// the motion thread measured, then the client area's size. The real start-up, window, view and
// motion thread; run it under Xvfb (bench/oskerra_view_fps.sh).
#include "oskerra_app.h"
#include "oskerra_view.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QTimer>

#include <cstdio>
#include <cstdlib>

namespace {

class PaintCounter : public QObject {
public:
    int painted = 0;
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint) ++painted;
        return QObject::eventFilter(watched, event);
    }
};

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: oskerra_view_fps FILE.pan SECONDS\n");
        return 2;
    }
    const int seconds = std::atoi(argv[2]);
    QApplication application(argc, argv);
    application.setApplicationName("oskerra");
    oskerra::COskerraApp app(oskerra::ProcessEnvironment(OMBRINA_VERSION));
    if (const auto code = app.InitInstance({QString::fromLocal8Bit(argv[1])})) return *code;
    oskerra::COskerraView* view = app.MainFrame()->View();
    PaintCounter counter;
    view->installEventFilter(&counter);
    int second = 0;
    QTimer tick;
    // Half a second for the window to settle, then the turn button is held.
    QTimer::singleShot(500, [&] {
        view->SetHorizontalSpeed(20, false);
        counter.painted = 0;
        tick.start(1000);
    });
    QObject::connect(&tick, &QTimer::timeout, [&] {
        std::printf("fps %d (motion thread %d)\n", counter.painted, view->Fps());
        std::fflush(stdout);
        counter.painted = 0;
        if (++second == seconds) {
            std::printf("client area %dx%d\n", view->width(), view->height());
            view->SetHorizontalSpeed(0, false);
            QCoreApplication::exit(0);
        }
    });
    const int code = application.exec();
    app.ExitInstance();
    return code;
}
