// Stopping an operation with a message (EStop), without widgets.
//
// Business code raises EStop with a Spanish message and lets it travel to
// the application-wide handler, which shows it in an error box.
#pragma once

#include "framework/data/kxVariant.h"

#include <QString>
#include <initializer_list>

// Raises EStop with the message.
[[noreturn]] void RaiseStop(const QString& message);
// Raises EStop with the format applied to the arguments (see Format).
[[noreturn]] void RaiseStopFmt(const QString& format, std::initializer_list<Variant> args);
[[noreturn]] void RaiseStopFmt(const QString& format, const VariantList& args);

// Pascal-style format routine for messages:
// "%" [index ":"] ["-"] [width] ["." precision] type, with the types
//   s  text of the value (numbers with a decimal comma); precision = most characters
//   d  integer; precision = least digits (zero-padded)
//   f  fixed decimals with a decimal comma, precision 2 when not given
//   n  as f, with thousands points ("1.234,50")
//   m  as n, followed by " €"
// and "%%" for a percent sign. The type letter is case-insensitive. Width pads
// with blanks on the left, or on the right after "-". Each specifier takes the
// next argument; "index:" takes that argument (from 0) and goes on from it.
// A specifier without argument, an unknown type or an argument that does not
// fit its type raises EConvertError.
QString Format(const QString& format, const VariantList& args);
inline QString Format(const QString& format, std::initializer_list<Variant> args)
{
    return Format(format, VariantList(args));
}
