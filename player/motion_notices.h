// The start, change and stop notices of zoom and direction that the worker sends to the parent.
// Each kind is sent only while its bit of the notification mask is set, and a stop follows only a
// start that was sent.
#pragma once

#include <vector>

class MotionNotices {
public:
    // The notices of one frame, in the order they are to be posted: `zoomChanged` and
    // `directionChanged` say what changed since the last frame, `motionRunning` whether a return
    // request or a turning is still going on.
    void Frame(bool zoomChanged, bool directionChanged, bool motionRunning, int mask, std::vector<unsigned>& notices);

    bool ZoomOpen() const { return zoomOpen_; }
    bool DirectionOpen() const { return directionOpen_; }

private:
    struct Kind {
        int maskBit;
        unsigned started;
        unsigned changed;
        unsigned stopped;
    };
    static void Open(const Kind& kind, bool& open, bool changed, int mask, std::vector<unsigned>& notices);
    static void Close(const Kind& kind, bool& open, int mask, std::vector<unsigned>& notices);

    bool zoomOpen_ = false;
    bool directionOpen_ = false;
};
