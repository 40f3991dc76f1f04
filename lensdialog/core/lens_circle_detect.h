// Finding the lens circle on a photograph from the photograph alone: the image circle of a fisheye,
// the outer and inner circle of a round lens's ring. Both lenses leave the photograph dark outside
// their image (and a round lens inside its inner circle), so the circle is where the picture meets
// that dark surround, followed ray by ray from the centre, to a fraction of a pixel.
#pragma once

#include "lens_settings.h"

#include <string>

class Bitmap24;

namespace corvato {

// Why no circle was found; each has its sentence in `CircleDetection::problem`.
enum class CircleProblem {
    kNone,
    kNoLensCircle,     // the lens kind has no circle (ordinary photographs, finished panoramas)
    kTooSmall,         // the photograph is too small
    kNoDarkSurround,   // the picture fills the photograph
    kTooDark,          // picture and surround cannot be told apart
    kTooLittleEdge,    // too little of the circle lies on the photograph
    kEdgeNotSharp,     // the rim is too soft to place
    kEdgeNotRound,     // the edge of the picture is not a circle
};

struct CircleDetection {
    bool found = false;
    // Memory coordinates as LensPlacement uses them: column, row counted from the bottom line,
    // pixel centres on whole numbers.
    double centerX = 0;
    double centerY = 0;
    double outerRadius = 0;
    bool innerFound = false;  // round lenses: the dark centre was found too
    double innerRadius = 0;
    CircleProblem why = CircleProblem::kNone;
    std::string problem;      // why nothing was found, as a sentence for the user
};

// Looks for the circle of a `kind` lens (fisheye or round; other kinds are refused with a problem).
// A circle that runs off the photograph is found from the arcs that lie on it. When the photograph
// shows no dark surround, or too little of the circle's edge, nothing is found and `problem` says why.
CircleDetection DetectLensCircle(const Bitmap24& photo, LensKind kind);

// The detection as a placement: rounded to whole pixels; what was not found (the inner radius, the
// north direction) is taken from `fallback`.
LensPlacement PlacementOfDetection(const CircleDetection& detection, const LensPlacement& fallback);

}  // namespace corvato
