// The viewer's main window: menus, a player filling the rest, and a status line that says what was
// assumed about the picture shown.
#pragma once

#include "player.h"
#include "recent_files.h"
#include "record/panorama.h"
#include "viewer_menus.h"
#include "view_picture.h"

#include <QMainWindow>

class QLabel;

class ViewerWindow final : public QMainWindow {
public:
    // The smallest player in which the button strip and the information panel still fit.
    static constexpr int kMinimumPlayerWidth = 320;
    static constexpr int kMinimumPlayerHeight = 200;

    ViewerWindow();
    ~ViewerWindow() override;

    // Shows the panorama in `path`; false (after telling the user why) when it cannot be shown.
    bool OpenFile(const QString& path);
    // Asks for a file and opens it.
    void ChooseFile();
    // Sizes the window so that the player gets width × height.
    void ResizePlayer(int width, int height);
    Player::CPlayer* GetPlayer() const { return player_; }
    RecentFiles& Recent() { return recent_; }
    const ViewerActions& Actions() const { return actions_; }

    // The size of the player's view (the player less its button strip).
    QSize ViewSize() const;
    // The current view drawn afresh at `size`; a null image (after telling the user why) without one.
    QImage ViewPicture(QSize size);
    // Asks for a size and a file name and saves the view there.
    void ChooseAndSaveView();
    // Saves the view at `size` into `path` (JPEG, PNG or BMP by its extension); false after telling
    // the user why. An existing file is replaced only by a complete new one.
    bool SaveViewAs(const QString& path, QSize size);
    // Puts the view, at the window's size, on the clipboard.
    bool CopyView();
    void SetFullScreen(bool on);

    // Prints the frames per second in which the view moved to standard error once a second.
    void ReportFrameRate();

protected:
    void changeEvent(QEvent* event) override;

private:
    class PlayerHost;
    void Complain(const QString& text);

    PlayerHost* host_ = nullptr;
    Player::CPlayer* player_ = nullptr;
    Ref<Panorama> panorama_;
    RecentFiles recent_;
    ViewerActions actions_;
    QString lastSaveFolder_;
};
