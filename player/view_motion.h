// How the player moves its view: turning by held buttons and drags, the animated return to the
// first zoom or the first view, and the choice of the first view of a panorama. The arithmetic works
// on a ViewControl, so it runs the same on the renderer and on a plain model in tests.
#pragma once

#include "frame_pacer.h"
#include "record/first_view.h"

struct PanoramaView;

// The view being moved. Each setter returns the value actually set (a renderer may clamp it).
class ViewControl {
public:
    virtual ~ViewControl() = default;
    virtual double Azimuth() const = 0;
    virtual double Elevation() const = 0;
    virtual double Zoom() const = 0;
    virtual double SetAzimuth(double azimuth) = 0;
    virtual double SetElevation(double elevation) = 0;
    virtual double SetZoom(double zoom) = 0;
    // The horizontal field of view the view would have at `zoom`.
    virtual double HorizontalFieldOfViewAt(double zoom) const = 0;
};

// The first zoom: tan(π/8) / tan(π/4), a horizontal field of view of 90°.
extern const double kFirstZoom;
// Zooming out never goes past a horizontal field of view of 120°.
extern const double kWidestFieldOfView;

// Turning values: a one-shot value (given with `start`) acts on the next frame instead of the running
// one and is then cleared.
struct TurnAxis {
    int running = 0;
    int oneShot = 0;
    bool hasOneShot = false;

    int Value() const { return hasOneShot ? oneShot : running; }
    bool Active() const { return Value() != 0; }
};

struct Turning {
    TurnAxis horizontal;
    TurnAxis vertical;
    TurnAxis zoom;

    bool Active() const { return horizontal.Active() || vertical.Active() || zoom.Active(); }
    void ClearOneShots() { horizontal.hasOneShot = vertical.hasOneShot = zoom.hasOneShot = false; }
};

// One frame of turning: azimuth += h·s, elevation += v·s, zoom ·= (1 + z·k) unless the candidate
// zoom is not positive or would show more than 120° across. True when a value was set.
bool ApplyTurning(ViewControl& view, int horizontal, int vertical, int zoom, const TurnSpeeds& speeds);

enum ReturnRequest : int { kReturnNone = 0, kReturnToFirstZoom = 1, kReturnToFirstView = 2 };

struct FirstView {
    double azimuth = 0;
    double elevation = 0;
};

struct ReturnStep {
    bool changed = false;
    bool finished = false;
};

// One frame of a return request. The zoom moves by the factor 1 ± k towards the first zoom; for the
// whole view the azimuth also moves the shorter way round by 80·s and the elevation by 40·s. Each
// value stops exactly at its target, or where the view refuses to move further towards it.
ReturnStep StepReturn(ViewControl& view, int request, const FirstView& first, const TurnSpeeds& speeds);

// The signed difference to - from, brought into (−π, π]: the shorter way round.
double ShortestTurn(double from, double to);

// value / divisor rounded away from zero (a move of one pixel already turns).
int DivideAwayFromZero(int value, int divisor);
