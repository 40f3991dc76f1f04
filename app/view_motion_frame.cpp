/*
 * Applies one frame of pending motion to whichever picture the document holds, choosing the path
 * by lens type. Ordinary pictures go through the document's pan, scroll and magnification calls.
 * Lens panoramas go through the view renderer, whose resulting direction is copied back into the
 * document. Each axis is taken once per frame, so a one-shot value is used up here even when the
 * move is refused.
 */
#include "view_motion_frame.h"

#include "document/oskerra_doc.h"
#include "view_motion_rules.h"

namespace oskerra {

namespace {

bool MovePlainPicture(COskerraDoc& document, ViewMotionState& state, const FrameSteps& steps) {
    bool changed = false;
    // Speeds of ±1 and ±2 truncate to a shift of 0 pixels, yet they still count as a change and
    // rebuild the bitmap.
    if (const int h = state.horizontal.Take()) {
        document.PanPlainPicture(PlainPictureShift(h));
        changed = true;
    }
    if (const int v = state.vertical.Take()) {
        document.ScrollPlainPicture(PlainPictureShift(v));
        changed = true;
    }
    if (const int z = state.zoom.Take()) {
        // At 30 fps steps.zoom is 0.035, so a wheel tick (z = 2) asks for 1 + 2 × 0.035 = 1.07
        // times the magnification.
        const double asked = document.GetPlainMagnification() * (1 + z * steps.zoom);
        if (document.SetPlainMagnification(asked) == asked) state.wheelSteps = 0;
        changed = true;
    }
    if (changed) document.BuildPlainBitmap();
    return changed;
}

bool MoveLensView(COskerraDoc& document, ViewRenderer& view, ViewMotionState& state, const FrameSteps& steps) {
    bool changed = false;
    if (const int h = state.horizontal.Take()) {
        view.SetAzimuth(view.GetAzimuth() + h * steps.turn);
        changed = true;
    }
    if (const int v = state.vertical.Take()) {
        view.SetElevation(view.GetElevation() + v * steps.turn);
        changed = true;
    }
    if (const int z = state.zoom.Take()) {
        const double wanted = view.GetZoom() * (1 + z * steps.zoom);
        // Zooming out past 120° across is refused outright; the renderer has its own lower limit.
        if (view.HorizontalFieldOfViewAt(wanted) <= kWidestViewAngle) {
            // SetZoom returns the zoom it applied; a value differing from wanted means a limit was
            // hit, and the wheel steps keep counting down.
            if (view.SetZoom(wanted) == wanted) state.wheelSteps = 0;
            changed = true;
        }
    }
    if (!changed) return false;
    // These are read back from the renderer, so the document records the values the renderer
    // accepted within its own limits.
    const double pan = view.GetAzimuth(), tilt = view.GetElevation(), zoom = view.GetZoom();
    document.SetViewDirection(pan, tilt, zoom);
    view.SetZoom(zoom);
    view.SetAzimuth(pan);
    view.SetElevation(tilt);
    view.Draw(1);
    return true;
}

}  // namespace

bool MoveViewOneFrame(COskerraDoc& document, ViewMotionState& state, const FrameSteps& steps) {
    if (document.LensType() == 0) return document.GetPlainBitmap() && MovePlainPicture(document, state, steps);
    // In wide mode the document keeps no view renderer: the strip stays as it is.
    ViewRenderer* view = document.IsWideMode() ? nullptr : document.GetViewRenderer();
    return view && MoveLensView(document, *view, state, steps);
}

}  // namespace oskerra
