// The message a command stops with, as the application-wide handler would
// show it; empty when the command ran through.
#pragma once

#include "framework/data/kxExceptions.h"

#include <QString>
#include <exception>

template <typename F>
QString KxMessageOf(F&& command)
{
    try {
        command();
    } catch (const std::exception& e) {
        return KxExceptionMessage(e);
    }
    return QString();
}
