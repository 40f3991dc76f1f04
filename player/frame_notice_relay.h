// Carries the frame notice from the drawing thread to the window the caller named. The drawing
// thread never touches that window: it sends to the relay, which the player owns and which lives
// on the window thread, and the relay looks there whether the named window still exists before it
// passes the notice on. A window deleted while it is named is thus simply no longer told.
#pragma once

#include <QObject>
#include <QPointer>

class FrameNoticeRelay final : public QObject {
public:
    // Names the window that receives the notice (null: none); called on the relay's thread. Whether
    // a window still exists can only be seen on the window's own thread, so a window of another
    // thread is not taken. True when a window is named now.
    bool SetTarget(QObject* target);

    // True while a notice is being handed to the window (its handler is running).
    bool Delivering() const { return delivering_ > 0; }

protected:
    bool event(QEvent* event) override;

private:
    QPointer<QObject> target_;
    int delivering_ = 0;  // handlers may run the event loop, so notices can nest
};
