#include "masters/ui/mastersUiLibrary.h"

namespace masters {

const TkxLibrary& UiLibrary()
{
    // No window of its own yet.
    static const TkxLibrary library{QStringLiteral("masters_ui"), nullptr, nullptr};
    return library;
}

} // namespace masters
