#include "documents/documentsLibrary.h"

#include "accounting/accountingLibrary.h"
#include "masters/mastersLibrary.h"
#include "portfolio/portfolioLibrary.h"
#include "products/productsLibrary.h"
#include "stock/stockLibrary.h"

namespace documents {

const TkxLibrary& Library()
{
    // It stands on products (the lines' products, units and prices), stock
    // (the stock check of a line), portfolio (the bills of an invoice),
    // accounting and masters (counters, currencies, VAT types).
    static const TkxLibrary library{QStringLiteral("documents"), nullptr, nullptr,
                                    {&products::Library(), &portfolio::Library(), &accounting::Library(),
                                     &masters::Library(), &stock::Library()}};
    return library;
}

} // namespace documents
