// The application-wide exception handler and the error log.
//
// Every exception that reaches the event loop is shown through
// HandleApplicationException: expected refusals (EStop, EkxException) as they
// are, database errors with a plain Spanish explanation, and anything else
// shown and written to the error log. Windows also call it directly when they
// catch an error they want shown the standard way.
//
// The log is a text file "<program base name>.LOG" in the user's state folder
// ($XDG_STATE_HOME/<organisation>/<application>), one line per error:
// "dd/mm/yy hh:mm <message> - Modulo: <active window>".
#pragma once

#include <QString>
#include <exception>
#include <functional>

class QObject;

// Shows the exception to the user (nothing for EAbort) and logs the
// unexpected ones. Never raises. Sender is the object whose event raised it
// (may be null); it does not change what is shown.
void HandleApplicationException(QObject* sender, const std::exception& e);

// Appends one line with the message, the current date and time and the active
// window to the error log. Never raises: a line that cannot be written is lost.
void WriteErrorLog(const QString& message);

// The error log's path: the test override when set, else the state folder's
// "<program base name>.LOG".
QString ErrorLogFile();
// Redirects the log (tests); an empty path restores the default.
void SetErrorLogFile(const QString& path);

// Describes the active module window for the log: "<class name> (<caption>)",
// empty when there is none. The windows library installs it for the main
// window's MDI area; unset, the log names no window.
std::function<QString()>& ActiveWindowDescriber();

// Makes HandleApplicationException the error reporter (kxErrors.h), so that
// errors which must not stop an operation still reach the user and the log.
void InstallApplicationExceptionHandler();
