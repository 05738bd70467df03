// Errors that must not stop an operation (a window that opens empty when
// its record cannot be read) must still reach the user and the error log.
// The application installs the reporter (its exception handler); without
// one, such errors are thrown to the caller.
#pragma once

#include <exception>
#include <functional>

using TkxErrorReporter = std::function<void(const std::exception&)>;
TkxErrorReporter& ErrorReporter();

// Hands the error to the reporter, or rethrows it when none is installed.
void ReportOrThrow(const std::exception_ptr& error);
