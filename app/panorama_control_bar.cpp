/*
 * Builds the control bar's thirteen buttons from kControlButtons, places them in one row and wires
 * each one by its kind. Pressing a hold button emits speedRequested with the axis and speed that
 * MotionOf gives, and releasing it emits allSpeedsStopped. Button 1012 runs the lens-file dialog
 * through the owned opener, and 1014 emits makerPageRequested. Every other click emits
 * commandRequested with the button's id. UpdateEnabling turns a ControlBarState into the enabled
 * state of each button. Button also finds the hidden set button, which lives outside the row.
 */
#include "panorama_control_bar.h"

#include "oskerra_strings.h"

namespace oskerra {

// Zoom buttons set speed 1 or -1, and turn buttons set 20 or -20. An unknown action gives zoom
// speed 0, which starts no motion.
HoldMotion MotionOf(int holdAction) {
    switch (holdAction) {
        case kZoomIn: return {SpeedAxis::kZoom, 1};
        case kZoomOut: return {SpeedAxis::kZoom, -1};
        case kTurnUp: return {SpeedAxis::kVertical, 20};
        case kTurnDown: return {SpeedAxis::kVertical, -20};
        case kTurnLeft: return {SpeedAxis::kHorizontal, 20};
        case kTurnRight: return {SpeedAxis::kHorizontal, -20};
        default: return {SpeedAxis::kZoom, 0};
    }
}

CPanoramaControlBar::CPanoramaControlBar(std::unique_ptr<LensFileOpener> opener, QWidget* parent)
    : QWidget(parent), opener_(std::move(opener)) {
    setObjectName("PanoramaControlBar");
    setWindowTitle("パノラマコントロール");
    // The width comes from the last entry: 518 + 43 + 2 = 563.
    const ControlButtonPlace& last = kControlButtons.back();
    setFixedHeight(kControlBarHeight);
    setMinimumWidth(last.x + last.width + 2);
    for (std::size_t i = 0; i < kControlButtons.size(); ++i) {
        const ControlButtonPlace& place = kControlButtons[i];
        // The third argument is true only for hold buttons, the ones with a hold action of 0 or
        // more.
        auto* button = new CControlButton(place.id, place.glyph, place.holdAction >= 0, this);
        button->setGeometry(place.x, kControlButtonY, place.width, kControlButtonHeight);
        buttons_[i] = button;
        if (place.holdAction >= 0) {
            // Each lambda captures its own motion by value, so every button emits its own axis and
            // speed.
            const HoldMotion motion = MotionOf(place.holdAction);
            connect(button, &CControlButton::holdStarted, this,
                    [this, motion] { emit speedRequested(motion.axis, motion.speed); });
            connect(button, &CControlButton::holdEnded, this, &CPanoramaControlBar::allSpeedsStopped);
        } else if (place.id == 1012) {
            connect(button, &QAbstractButton::clicked, this, [this] { OpenLensPhotograph(QString()); });
        } else if (place.id == 1014) {
            connect(button, &QAbstractButton::clicked, this, &CPanoramaControlBar::makerPageRequested);
        } else {
            const int id = place.id;
            connect(button, &QAbstractButton::clicked, this, [this, id] { emit commandRequested(id); });
        }
    }
    // The "set the converted picture" button belongs to an older road; it stays hidden and idle.
    hiddenSetButton_ = new CControlButton(kHiddenSetButtonId, ButtonGlyph::kBlank, false, this);
    hiddenSetButton_->hide();
    // The default state (a document, lens kind 2, no panorama, no screen picture) disables the
    // turn, zoom, wide, save and copy buttons and leaves 1014, 1012, 1018 and 1015 enabled.
    UpdateEnabling(ControlBarState{});
}

CControlButton* CPanoramaControlBar::Button(int id) const {
    for (CControlButton* button : buttons_)
        if (button->CommandId() == id) return button;
    // The hidden button is not in buttons_, so it is matched by its id here; an id not on the bar
    // gives null.
    return id == kHiddenSetButtonId ? hiddenSetButton_ : nullptr;
}

void CPanoramaControlBar::UpdateEnabling(const ControlBarState& state) {
    const bool canMove = state.hasDocument && !state.wideMode && state.hasScreenPicture;
    const bool canWiden = state.hasPanorama && state.lensType != 0;
    // A plain picture (lens kind 0) can be saved and copied without a panorama.
    const bool canSave = state.hasPanorama || state.lensType == 0;
    for (CControlButton* button : buttons_) {
        const int id = button->CommandId();
        bool enabled = true;
        // Ids 1004 to 1009 are the four turn buttons and the two zoom buttons.
        if (id >= 1004 && id <= 1009)
            enabled = canMove;
        else if (id == 1013)
            enabled = canWiden;
        else if (id == 1016 || id == 1017)
            enabled = canSave;
        button->setEnabled(enabled);
    }
}

bool CPanoramaControlBar::OpenLensPhotograph(const QString& path) {
    // window() is the top-level window, which becomes the dialog's parent.
    return opener_->Open(window(), path);
}

}  // namespace oskerra
