// Included by exactly one file of a Qt test program (its main).
//
// ThreadSanitizer: Qt (and the GLib main loop under its event dispatcher) is not built with the
// checker, so the locks inside it (futex based) are invisible and the hand-overs of its thread pool
// and event queues look like races. Accesses that these libraries make themselves are not checked;
// everything our code does still is. (Read only by the checker.)
#pragma once

extern "C" const char* __tsan_default_suppressions() {
    return "called_from_lib:libQt6Core.so.6\n"
           "called_from_lib:libQt6Gui.so.6\n"
           "called_from_lib:libQt6Widgets.so.6\n"
           "called_from_lib:libglib-2.0.so.0\n";
}
