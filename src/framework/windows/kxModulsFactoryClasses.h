// The class names the class-name factory holds (kxModulsFactory.h), for
// the checks that every window the program registers can be reached from
// its menu. Kept apart from kxModulsFactory.h, which most windows include.
#pragma once

#include <QStringList>

// Every registered window class name, as registered, in name order.
QStringList RegisteredModuleClasses();
