// Waiting in Qt tests: the GUI thread keeps handling its events while a test waits for something
// that those events bring about.
#pragma once

#include <QApplication>

#include <chrono>
#include <functional>
#include <thread>

// Pumps events until `done` holds or `timeoutMs` has passed.
inline bool PumpUntil(const std::function<bool()>& done, int timeoutMs = 5000) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        QApplication::processEvents(QEventLoop::AllEvents, 5);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

inline void PumpFor(int milliseconds) { PumpUntil([] { return false; }, milliseconds); }
