// Where a window was left: its frame's place and size kept under a settings
// key of the application and given back the next time it shows.
#pragma once

#include <QString>

class QWidget;

// Places frame where it was last left under key; false (frame untouched)
// when nothing is kept.
bool RestoreFramePlacement(QWidget* frame, const QString& key);
// Keeps frame's place and size under key (and whether it was maximized or
// minimized); a settings file that cannot be written loses it.
void SaveFramePlacement(const QWidget* frame, const QString& key);
