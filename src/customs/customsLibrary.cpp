#include "customs/customsLibrary.h"

#include "customs/customsSchema.h"
#include "customs/dmDepositoAlmacen.h"
#include "sales/salesLibrary.h"
#include "stock/stockLibrary.h"

namespace customs {

const TkxLibrary& Library()
{
    // It stands on sales (the customers whose goods are kept and the
    // delivery notes that invoice them) and stock (the warehouses and the
    // stock documents' helpers).
    static const TkxLibrary library{QStringLiteral("customs"), &CustomsTables, &RegisterDepositoAlmacen,
                                    {&sales::Library(), &stock::Library()}};
    return library;
}

} // namespace customs
