// The lens-file dialog as a user meets it: from choosing a 4000 × 3000 photograph in the file list to
// the photograph shown on the first page with its lens circle (decoded on the loader thread, taken
// in and drawn on the window's thread). Beside the time, the longest time the window's thread was
// away from its events during the runs ("stall_ms"): what a user moving through a folder of large
// photographs would feel.
#include "browser_test_support.h"
#include "event_pump.h"
#include "file_browser.h"
#include "open_corvato.h"
#include "ui_stall_probe.h"

#include <QApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <chrono>
#include <functional>
#include <cstdlib>
#include <memory>
#include <thread>

namespace {

void EnsureApplication() {
    static int argc = 1;
    static char name[] = "lensdialog_selection_bench";
    static char* argv[] = {name, nullptr};
    if (QApplication::instance() != nullptr) return;
    if (std::getenv("QT_QPA_PLATFORM") == nullptr) setenv("QT_QPA_PLATFORM", "offscreen", 0);
    static QTemporaryDir settings;  // the dialog keeps its settings: never in the user's own store
    setenv("XDG_CONFIG_HOME", settings.path().toLocal8Bit().constData(), 1);
    static QApplication application(argc, argv);
}

void SelectionToShown(benchmark::State& state) {
    EnsureApplication();
    QTemporaryDir folder;
    const QString photos[] = {folder.filePath("a.jpg"), folder.filePath("b.jpg")};
    for (unsigned i = 0; i < 2; ++i)
        if (!browser_test::WriteFile(photos[i], browser_test::JpegBytes(4000, 3000, i + 1))) {
            state.SkipWithError("cannot write the photographs");
            return;
        }
    corvato::DialogSetup setup;
    setup.initialDir = folder.path().toStdString();
    setup.limits = {6000, 6000};
    auto dialog = std::make_unique<corvato::COpenCorvato>(nullptr, setup);
    if (dialog->SetUpFailed()) {
        state.SkipWithError("the dialog could not be set up (are the lens files beside the program?)");
        return;
    }
    dialog->show();
    PumpUntil([] { return false; }, 200);
    UiStallProbe probe;
    probe.Start();
    int next = 0;
    for (auto _ : state) {
        const std::string path = photos[next].toStdString();
        dialog->Browser()->SelectFile(photos[next]);
        if (!PumpUntil([&] { return dialog->State().lensImage && dialog->State().photoPath == path; }, 20000)) {
            state.SkipWithError("the photograph was not shown");
            break;
        }
        next = 1 - next;
    }
    probe.Stop();
    state.counters["stall_ms"] = probe.LongestGapMs();
    dialog.reset();
}
BENCHMARK(SelectionToShown)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(8);

}  // namespace
