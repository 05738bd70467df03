// Simulated key presses, with which edit controls and find windows turn
// Enter into Tab: the key events go to the widget that has the focus.
#pragma once

#include <Qt>

// Sends the key's press and, unless keepDown, its release.
void SimulateKey(int key, bool keepDown = false, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
// Sends the key's release.
void ReleaseKey(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
// Shift+Tab: moves the focus back.
void SendShiftTab();
