#include "framework/windows/kxApplication.h"

#include "framework/data/kxDBErr.h"
#include "framework/data/kxExceptions.h"

TkxApplication::TkxApplication(int& argc, char** argv) : QApplication(argc, argv) {}

TkxApplication::~TkxApplication() = default;

bool TkxApplication::notify(QObject* receiver, QEvent* event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception& e) {
        HandleApplicationException(receiver, e);
    } catch (...) {
        // Something that is not an exception class: shown and logged like
        // any unexpected error.
        HandleApplicationException(receiver, EkxBase(QStringLiteral("Error desconocido.")));
    }
    return false;
}
