// Where a window was left: its frame's place and size kept under a settings
// key of the application and given back the next time it shows; and the
// fitting of a frame to the screen it opens on.
#pragma once

#include <QString>

class QRect;
class QWidget;

// Places frame where it was last left under key; false (frame untouched)
// when nothing is kept.
bool RestoreFramePlacement(QWidget* frame, const QString& key);
// Keeps frame's place and size under key (and whether it was maximized or
// minimized); a settings file that cannot be written loses it.
void SaveFramePlacement(const QWidget* frame, const QString& key);

// The area a frame may take, in the coordinates it is placed in: for a
// window of its own, the available area of its screen (without panels and
// task bars); for a window inside another (an MDI child), the visible part
// of its parent, the main window's working area, so that nothing lies under
// its tool or status bar (the main window itself is kept on the screen).
// Empty when the frame has no screen.
QRect FrameFitArea(const QWidget* frame);
// Moves frame, and shrinks it when it is larger, so that it lies within
// FrameFitArea; it is never made smaller than its layout's minimum. A
// maximized or minimized frame is left as it is.
void FitFrameToScreen(QWidget* frame);
