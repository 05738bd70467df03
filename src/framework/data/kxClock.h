// The program's one clock: what "today" and "now" are for the business rules
// that compare with them (CurrentDate() of kxUtils reads it too). Tests set
// it to a fixed moment; by default it follows the system clock.
#pragma once

#include <QDateTime>

// The current date and time: the fixed moment when one is set, else the
// system's.
QDateTime CurrentDateTime();
// Fixes the clock at that moment; a null QDateTime gives it back to the
// system clock.
void SetCurrentDateTime(const QDateTime& fixed);
// The system's local date and time now, as QDateTime::currentDateTime()
// gives it, whatever moment CurrentDateTime() is fixed at: the stamps of
// when a row was written. Its local time is worked out once per
// millisecond of the system clock, not at every call.
QDateTime SystemDateTime();
