// What the buttons and the mouse ask of the player: turning, returns, qualities, the panel, play and
// pause notices and the constrain toggle. All of it runs on the window thread.
#include "button_strip.h"
#include "player_impl.h"
#include "player_messages.h"
#include "player_strings.h"
#include "window_message.h"

#include <Qt>

#include <algorithm>
#include <cmath>

namespace {
// Turning speed for the buttons and arrow keys: 30 units, that is 32.4° per second at 1.08° a
// unit.
constexpr int kButtonTurn = 30;
constexpr double kPi = 3.141592653589793;
// Four notches double the zoom.
const double kWheelNotchFactor = std::pow(2.0, 0.25);
// The zoom at which the view is kWidestFieldOfView across: the field is 2·atan(tan(π/8) / zoom) at
// any view width.
double WidestZoom() { return std::tan(kPi / 8) / std::tan(kWidestFieldOfView / 2); }
}  // namespace

// The name, the interpolation and the sharp request change in one Update, so the panel's quality
// name never lags behind the drawing.
void PlayerImpl::SetQuality(int nameString, bool interpolation, int sharpRequest) {
    const std::string name = PlayerStrings().Load(nameString, player_string::kQualityNameChars).toStdString();
    Update([&](PlayerRequests& r) {
        r.qualityName = name;
        r.interpolation = interpolation;
        r.sharpRequest = sharpRequest;
        r.redraw = true;
    });
}

void PlayerImpl::OnButtonMessage(const WindowMessage& message) {
    bool isPress = false;
    const StripButton* button = StripButtonForMessage(message.id, isPress);
    if (button == nullptr) return;
    // A release triggers the one-time actions only when its lParam is non-zero.
    const bool onSameButton = message.lParam != 0;
    using player_string::kQualityFast;
    using player_string::kQualitySharp;
    using player_string::kQualityStandard;

    switch (button->action) {
        // A press starts turning with a one-shot of the same value, and a release sets 0 without
        // one. Left and up are positive; right and down are negative.
        case ButtonAction::kZoomOut: TurnZoom(isPress ? -1 : 0, isPress); break;
        case ButtonAction::kZoomIn: TurnZoom(isPress ? 1 : 0, isPress); break;
        case ButtonAction::kUp: TurnVertical(isPress ? kButtonTurn : 0, isPress); break;
        case ButtonAction::kDown: TurnVertical(isPress ? -kButtonTurn : 0, isPress); break;
        case ButtonAction::kLeft: TurnHorizontal(isPress ? kButtonTurn : 0, isPress); break;
        case ButtonAction::kRight: TurnHorizontal(isPress ? -kButtonTurn : 0, isPress); break;
        case ButtonAction::kFirstZoom:
        case ButtonAction::kFirstView:
            if (!isPress && onSameButton) {
                const int request = button->action == ButtonAction::kFirstZoom ? kReturnToFirstZoom : kReturnToFirstView;
                Update([request](PlayerRequests& r) {
                    // An earlier return request the worker has not yet handled is kept, so a
                    // second click cannot replace it.
                    if (r.returnRequest == kReturnNone) r.returnRequest = request;
                });
            }
            break;
        case ButtonAction::kFast:
            if (!isPress && onSameButton) SetQuality(kQualityFast, false, 1);
            break;
        case ButtonAction::kStandard:
            if (!isPress && onSameButton) SetQuality(kQualityStandard, true, 1);
            break;
        case ButtonAction::kSharp:
            if (!isPress && onSameButton) SetQuality(kQualitySharp, true, 2);
            break;
        case ButtonAction::kPlay:
            // Play and pause go out on the press; they have no mask bit.
            if (isPress) PostWindowMessage(parent_, Player::kNotifyPlay);
            break;
        case ButtonAction::kPause:
            if (isPress) PostWindowMessage(parent_, Player::kNotifyPause);
            break;
        case ButtonAction::kPlanet:
            if (!isPress && onSameButton) TogglePlanet();
            break;
        case ButtonAction::kInfo:
            if (!isPress && onSameButton)
                Update([](PlayerRequests& r) {
                    r.infoShown = !r.infoShown;
                    r.redraw = true;
                });
            break;
    }
}

void PlayerImpl::FlipConstrain() {
    Update([](PlayerRequests& r) {
        r.constrainToggle = !r.constrainToggle;
        // constrainRequested marks the toggle as changed.
        r.constrainRequested = true;
    });
}

void PlayerImpl::TogglePlanet() {
    Update([](PlayerRequests& r) {
        r.planet = !r.planet;
        r.redraw = true;
    });
}

void PlayerImpl::SetDragTurning(int horizontal, int vertical, int zoom) {
    Update([=](PlayerRequests& r) {
        // Only the running values change, with no one-shot. All three axes are overwritten,
        // including any held button's turn; StopTurning sets all three to 0.
        r.turning.horizontal.running = horizontal;
        r.turning.vertical.running = vertical;
        r.turning.zoom.running = zoom;
    });
}

void PlayerImpl::StopTurning() { SetDragTurning(0, 0, 0); }

void PlayerImpl::ZoomByWheel(double notches) {
    // Zero or non-finite notches change nothing.
    if (notches == 0 || !std::isfinite(notches)) return;
    Update([notches](PlayerRequests& r) {
        // Without a published view there is no zoom to build on.
        if (!r.published.hasView) return;
        // Notches that come faster than frames build on the zoom already asked for.
        const double from = (r.pending.mask & PendingValues::kZoom) ? r.pending.zoom : r.published.zoom;
        // The planet keeps its own zooms within bounds; the widest field of view is the perspective's.
        const double widest = r.published.planet ? 0.0 : WidestZoom();
        // For example, a zoom of 1.0 and 2 notches give 2^0.5 ≈ 1.414, and −4 notches give 0.5,
        // raised to WidestZoom if that is larger. In the planet mode the floor is 0.
        r.pending.zoom = std::max(from * std::pow(kWheelNotchFactor, notches), widest);
        r.pending.mask |= PendingValues::kZoom;
    });
}

bool PlayerImpl::OnKey(int key, bool pressed) {
    // Held keys act as the held buttons do: at once, and for as long as they are down.
    switch (key) {
        case Qt::Key_Left: TurnHorizontal(pressed ? kButtonTurn : 0, pressed); return true;
        case Qt::Key_Right: TurnHorizontal(pressed ? -kButtonTurn : 0, pressed); return true;
        case Qt::Key_Up: TurnVertical(pressed ? kButtonTurn : 0, pressed); return true;
        case Qt::Key_Down: TurnVertical(pressed ? -kButtonTurn : 0, pressed); return true;
        case Qt::Key_Plus:
        case Qt::Key_Equal: TurnZoom(pressed ? 1 : 0, pressed); return true;
        case Qt::Key_Minus:
        case Qt::Key_Underscore: TurnZoom(pressed ? -1 : 0, pressed); return true;
        case Qt::Key_Home:
            // Home acts on the press, and only sets a request when none is pending.
            if (pressed)
                Update([](PlayerRequests& r) {
                    if (r.returnRequest == kReturnNone) r.returnRequest = kReturnToFirstView;
                });
            return true;
        case Qt::Key_P:
            if (pressed) TogglePlanet();
            return true;
        // Keys the player does not use return false.
        default: return false;
    }
}
