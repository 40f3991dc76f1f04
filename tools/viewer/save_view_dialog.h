// Asks how large the saved picture of the view should be: the window's view, or a size given.
#pragma once

#include <QSize>

class QWidget;

// An empty size when the person cancels.
QSize AskViewPictureSize(QWidget* parent, QSize windowSize);
