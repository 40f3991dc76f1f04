// One frame of the main view's motion thread: the speeds applied to the document's picture. Called
// with the frame mutex held.
#pragma once

#include "view_motion_state.h"

class COskerraDoc;

namespace oskerra {

struct FrameSteps {
    double turn;  // radians per unit of speed
    double zoom;  // relative zoom per unit of speed
};

// Moves whatever the document shows: an ordinary picture is panned, scrolled and magnified and its
// bitmap rebuilt; a lens panorama in perspective is turned and zoomed, its direction kept in the
// document and the view drawn anew; the wide strip does not move. Once a zoom is applied exactly as
// asked, the pending wheel steps are dropped; at a limit they are left to count down. True when the
// picture changed and should be painted.
bool MoveViewOneFrame(COskerraDoc& document, ViewMotionState& state, const FrameSteps& steps);

}  // namespace oskerra
