// The Player library: an interactive panorama window with its own drawing thread, buttons and
// information panel, embedded into another program's window.
//
// The whole surface is the abstract class Player::CPlayer and the two factory functions. A player
// window tells its parent what happens through numbered window messages (MessageEvent, see
// window_message.h): the kNotify* numbers below, each delivered only while its bit of the
// notification mask is set (the pause, play and frame notices have no bit and always go out).
#pragma once

#include <cstdint>

class Panorama;
class QObject;
class QWidget;

#define PLAYER_API __attribute__((visibility("default")))

namespace Player {

// Posted to the parent when the pause button is pressed.
inline constexpr unsigned kNotifyPause = 0xBFF6;
// Posted to the parent when the play button is pressed.
inline constexpr unsigned kNotifyPlay = 0xBFF7;
// Sent, waiting for the receiver, to the window of SetFrameNotifyWindow after each drawn frame.
inline constexpr unsigned kNotifyFrameDrawn = 0xBFF8;
// Sent to the parent when files are dropped on the player; the word parameter is a pointer to a
// DroppedFiles record (dropped_files.h), valid while the message is handled. Mask bit 4.
inline constexpr unsigned kNotifyFilesDropped = 0xBFF9;
// Zoom stopped, started and changed (each frame). Mask bit 2.
inline constexpr unsigned kNotifyZoomStopped = 0xBFFA;
inline constexpr unsigned kNotifyZoomStarted = 0xBFFB;
inline constexpr unsigned kNotifyZoomChanged = 0xBFFC;
// Direction stopped, started and changed (each frame). Mask bit 1.
inline constexpr unsigned kNotifyDirectionStopped = 0xBFFD;
inline constexpr unsigned kNotifyDirectionStarted = 0xBFFE;
inline constexpr unsigned kNotifyDirectionChanged = 0xBFFF;

inline constexpr int kNotifyMaskDirection = 1;
inline constexpr int kNotifyMaskZoom = 2;
inline constexpr int kNotifyMaskFiles = 4;

class PLAYER_API CPlayer {
protected:
    // Players are destroyed through DestroyPlayer.
    virtual ~CPlayer();
    friend void DestroyPlayer(CPlayer* player);

public:
    CPlayer();
    CPlayer(const CPlayer& other);
    CPlayer& operator=(const CPlayer& other);

    // The player window.
    virtual QWidget* GetWindow() = 0;
    // Asks the drawing thread for a new frame.
    virtual void Redraw() = 0;
    // Places the window in its parent's client area.
    virtual void Move(long x, long y, long width, long height) = 0;
    // Shows `panorama` (the player takes its own reference; null shows nothing). A non-zero
    // `option` turns the view to the panorama's first view.
    virtual void SetPanorama(Panorama* panorama, int option) = 0;
    // While inactive the drawing thread draws nothing new.
    virtual void SetActive(bool active) = 0;
    // Bilinear (true) or nearest-pixel (false) drawing.
    virtual void SetInterpolation(bool interpolation) = 0;
    // Switches the sharpening filter on or off from the next frame on.
    virtual void SetSharp(bool sharp) = 0;
    // Turning values per frame (units of 1.08° per second, zoom units of the factor 1.05 per second).
    // With `start` the value also acts once on the very next frame.
    virtual void TurnHorizontal(int value, bool start) = 0;
    virtual void TurnVertical(int value, bool start) = 0;
    virtual void TurnZoom(int value, bool start) = 0;
    // Shows or hides the information panel.
    virtual void ShowInfo(bool show) = 0;
    // The current view, radians and zoom ratio; 0 while there is none. In the little-planet mode
    // (the P key or its button) the view is the planet: the azimuth at the top of the picture, no
    // elevation, and its zoom on the same scale, the first zoom being the planet's first.
    virtual double GetHorizontalAngle() = 0;
    virtual double GetVerticalAngle() = 0;
    virtual double GetZoomRatio() = 0;
    // Exact values, applied before the next frame.
    virtual void SetHorizontalAngle(double angle) = 0;
    virtual void SetVerticalAngle(double angle) = 0;
    virtual void SetZoomRatio(double zoom) = 0;
    // Whether files may be dropped on the window.
    virtual void AcceptFiles(bool accept) = 0;
    virtual int GetNotifyMask() = 0;
    // mask word = (word & ~mask) | (mask & bits)
    virtual void SetNotifyMask(int mask, int bits) = 0;
    // The object that receives kNotifyFrameDrawn after each frame (none when null). It must belong
    // to the player window's thread (another thread's object names none); it may be deleted while it
    // is named, and its handler may call the player.
    virtual void SetFrameNotifyWindow(QObject* window) = 0;
    // A value kept for the caller.
    virtual void SetUserValue(int value) = 0;
};

// Makes a player and its child window at the given place in `parent`; null on failure.
PLAYER_API CPlayer* CreatePlayer(QWidget* parent, long x, long y, long width, long height);
// Destroys a player (null is ignored).
PLAYER_API void DestroyPlayer(CPlayer* player);

}  // namespace Player
