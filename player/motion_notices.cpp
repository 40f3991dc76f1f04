#include "motion_notices.h"

#include "player.h"

void MotionNotices::Open(const Kind& kind, bool& open, bool changed, int mask, std::vector<unsigned>& notices) {
    if (!changed || (mask & kind.maskBit) == 0) return;
    if (!open) notices.push_back(kind.started);
    open = true;
    notices.push_back(kind.changed);
}

void MotionNotices::Close(const Kind& kind, bool& open, int mask, std::vector<unsigned>& notices) {
    if (!open) return;
    // A receiver that cleared the bit meanwhile asked for no more notices; the open start is
    // forgotten so that a later start is not answered by a stale stop.
    if ((mask & kind.maskBit) != 0) notices.push_back(kind.stopped);
    open = false;
}

void MotionNotices::Frame(bool zoomChanged, bool directionChanged, bool motionRunning, int mask,
                          std::vector<unsigned>& notices) {
    using namespace Player;
    static constexpr Kind kZoom{kNotifyMaskZoom, kNotifyZoomStarted, kNotifyZoomChanged, kNotifyZoomStopped};
    static constexpr Kind kDirection{kNotifyMaskDirection, kNotifyDirectionStarted, kNotifyDirectionChanged,
                                     kNotifyDirectionStopped};
    Open(kZoom, zoomOpen_, zoomChanged, mask, notices);
    Open(kDirection, directionOpen_, directionChanged, mask, notices);
    if (motionRunning) return;
    Close(kZoom, zoomOpen_, mask, notices);
    Close(kDirection, directionOpen_, mask, notices);
}
