/*
 * Builds the registration record of the document windows on the first call and returns that same
 * object afterwards; the record points to the five other libraries listed in its last argument.
 */
#include "documents/ui/documentsUiLibrary.h"

#include "documents/documentsLibrary.h"
#include "framework/reports/ui/kxReportsUiLibrary.h"
#include "framework/windows/kxWindowsLibrary.h"
#include "masters/ui/mastersUiLibrary.h"
#include "products/ui/productsUiLibrary.h"

namespace documents {

const TkxLibrary& UiLibrary()
{
    static const TkxLibrary library{QStringLiteral("documents_ui"), nullptr, nullptr,
                                    {&Library(), &masters::UiLibrary(), &products::UiLibrary(),
                                     &FrameworkReportsUiLibrary(), &FrameworkWindowsLibrary()}};
    return library;
}

} // namespace documents
