// The purchase totals: the totals of each delivery note and of each quote
// and order by VAT and surcharge rate, in the document's currency, and each
// supplier's totals by document state (and kind), in the company's currency
// (each amount at its header's rate). The find windows and the supplier
// explorer read them. They are portable views the library declares
// (TkxLibrary::Views); the totals of each document are kept as tables by
// the writes of the lines (kxKeptViews.h), so that reading a document's
// totals is a lookup by its key. A new database creates them, and the
// recalculations rebuild each by its name ("Rebuild" + the view's name),
// dropping and creating it in one transaction; rebuilding a view the
// database lacks creates it.
#pragma once

#include "framework/data/kxSchema.h"

namespace purchases {

const QList<TkxViewDecl>& PurchasesViews();
// Registers the documents' totals as kept (from the library's Register).
void RegisterVistasCompras();

} // namespace purchases
