// The viewer's main window: a menu, and a player filling the rest.
#pragma once

#include "record/panorama.h"
#include "player.h"

#include <QMainWindow>

#include <chrono>

class ViewerWindow final : public QMainWindow {
public:
    ViewerWindow();
    ~ViewerWindow() override;

    // Shows the panorama in `path`; false (after telling the user why) when it cannot be shown.
    bool OpenFile(const QString& path);
    void ChooseFile();
    // Sizes the window so that the player gets width × height.
    void ResizePlayer(int width, int height);
    Player::CPlayer* GetPlayer() const { return player_; }
    // Prints the frames per second in which the view moved to standard error once a second.
    void ReportFrameRate();

private:
    class PlayerHost;

    PlayerHost* host_ = nullptr;
    Player::CPlayer* player_ = nullptr;
    Ref<Panorama> panorama_;
};
