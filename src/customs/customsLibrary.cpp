#include "customs/customsLibrary.h"

#include "customs/customsSchema.h"
#include "customs/dmDepositoAlmacen.h"
#include "documents/documentsLibrary.h"
#include "sales/salesLibrary.h"
#include "stock/stockLibrary.h"

namespace customs {

const TkxLibrary& Library()
{
    // It stands on sales (the customers whose goods are kept and the
    // delivery notes that invoice them), stock (the warehouses and the
    // stock documents' helpers) and documents (the pop-up menus' items).
    static const TkxLibrary library{QStringLiteral("customs"), &CustomsTables, &RegisterDepositoAlmacen,
                                    {&sales::Library(), &stock::Library(), &documents::Library()}};
    return library;
}

} // namespace customs
