// The one way a window of ours shows a message to the user, and waits. Tests put a function of
// their own in place of the box (SetMessageBoxHook), which then receives every message instead.
// Each library that links this layer has its own hook.
#pragma once

#include <QString>

#include <functional>

class QWidget;

enum class MessageIcon { kNone, kStop, kInformation };

void ShowMessage(QWidget* parent, const QString& text, MessageIcon icon);

using MessageBoxHook = std::function<void(QWidget* parent, const QString& text, MessageIcon icon)>;
// Installs `hook` (an empty one restores the real message box); returns the one it replaces.
MessageBoxHook SetMessageBoxHook(MessageBoxHook hook);
