// The panorama control bar: thirteen buttons in one row across the top of the main window. It owns
// the open road (LensFileOpener) and reports everything else to whoever drives the view.
#pragma once

#include "control_button.h"
#include "lens_file_opener.h"

#include <QWidget>

#include <array>
#include <memory>

namespace oskerra {

// Where each button sits and what it does. The tool tip is the string with the button's id.
struct ControlButtonPlace {
    int id;
    int x;
    int width;
    ButtonGlyph glyph;
    int holdAction;  // -1 for a click button; otherwise the view motion it starts (see HoldAction)
};

// The motions a held button starts, with the speed each one sets.
enum HoldAction { kZoomIn = 0, kZoomOut = 1, kTurnUp = 2, kTurnDown = 3, kTurnLeft = 4, kTurnRight = 5 };
enum class SpeedAxis { kHorizontal, kVertical, kZoom };
struct HoldMotion {
    SpeedAxis axis;
    int speed;
};
HoldMotion MotionOf(int holdAction);

inline constexpr int kControlButtonY = 1;
inline constexpr int kControlButtonHeight = 38;
inline constexpr int kControlBarHeight = 41;
inline constexpr int kHiddenSetButtonId = 1011;

inline constexpr std::array<ControlButtonPlace, 13> kControlButtons{{
    {1014, 2, 45, ButtonGlyph::kLogo, -1},
    {1012, 45, 43, ButtonGlyph::kOpen, -1},
    {1018, 88, 43, ButtonGlyph::kResolution, -1},
    {1016, 131, 43, ButtonGlyph::kSave, -1},
    {1017, 174, 43, ButtonGlyph::kCopy, -1},
    {1013, 217, 43, ButtonGlyph::kWide, -1},
    {1005, 260, 43, ButtonGlyph::kTurnLeft, kTurnLeft},
    {1006, 303, 43, ButtonGlyph::kTurnUp, kTurnUp},
    {1004, 346, 43, ButtonGlyph::kTurnDown, kTurnDown},
    {1007, 389, 43, ButtonGlyph::kTurnRight, kTurnRight},
    {1009, 432, 43, ButtonGlyph::kZoomOut, kZoomOut},
    {1008, 475, 43, ButtonGlyph::kZoomIn, kZoomIn},
    {1015, 518, 43, ButtonGlyph::kBlank, -1},
}};

// What the buttons' enabling depends on; the document fills it in. Before any picture the document
// has no panorama and its lens kind is 2, so only the always-on buttons work.
struct ControlBarState {
    bool hasDocument = true;
    bool wideMode = false;
    bool hasScreenPicture = false;  // a view renderer or the plain picture's bitmap
    bool hasPanorama = false;
    int lensType = 2;
};

class CPanoramaControlBar : public QWidget {
    Q_OBJECT
public:
    CPanoramaControlBar(std::unique_ptr<LensFileOpener> opener, QWidget* parent);

    CControlButton* Button(int id) const;
    LensFileOpener& Opener() { return *opener_; }

    void UpdateEnabling(const ControlBarState& state);

    // The open road: runs the lens-file dialog with `path` preselected (empty: none).
    bool OpenLensPhotograph(const QString& path);

signals:
    // A turn or zoom button was pressed: the view starts this motion once per frame until released.
    void speedRequested(oskerra::SpeedAxis axis, int speed);
    // Any hold ended: every speed of the view goes back to 0.
    void allSpeedsStopped();
    // The click buttons that belong to the view or the program: 1018, 1016, 1017, 1013, 1015.
    void commandRequested(int id);
    void makerPageRequested();

private:
    std::unique_ptr<LensFileOpener> opener_;
    std::array<CControlButton*, kControlButtons.size()> buttons_{};
    CControlButton* hiddenSetButton_ = nullptr;
};

// The maker's web page, opened by the logo button and the About box's logo.
inline constexpr char kMakerPage[] = "https://ombrina.quenta.example/";

}  // namespace oskerra
