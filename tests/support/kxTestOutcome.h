// What a step of a test ended in, as one text: empty when it ran, "abort"
// for a silent stop (EAbort), else the message of the error it raised.
#pragma once

#include "framework/data/kxExceptions.h"

#include <QString>
#include <functional>

inline QString KxOutcome(const std::function<void()>& step)
{
    try {
        step();
        return QString();
    } catch (const EAbort&) {
        return QStringLiteral("abort");
    } catch (const EkxBase& e) {
        return e.Message();
    }
}
