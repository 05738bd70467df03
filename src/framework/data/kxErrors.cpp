/*
 * Passes a captured exception to the one reporter of the process, a function-local static that
 * exists from first use.
 */
#include "framework/data/kxErrors.h"

TkxErrorReporter& ErrorReporter()
{
    static TkxErrorReporter reporter;
    return reporter;
}

void ReportOrThrow(const std::exception_ptr& error)
{
    if (!error) return;
    if (!ErrorReporter()) std::rethrow_exception(error);
    // Rethrowing is the way to reach the captured object; one not derived from std::exception goes
    // on to the caller.
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        ErrorReporter()(e);
    }
}
