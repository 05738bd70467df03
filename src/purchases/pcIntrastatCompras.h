// The lines of the intra-community purchase delivery notes that the
// Intrastat declaration of arrivals reads (tax::TqzIntrastat), registered
// by the purchases library: notes whose invoice is of the intra-community
// VAT regime (4) in the current company, by delivery-note date or by the
// invoice's date, the period's condition bound by the filter parser,
// ordered by the declaration's key. A note is read only once its invoice
// exists, since the regime is the invoice's.
#pragma once

#include "tax/qzIntrastat.h"

namespace purchases {

QList<tax::TLineaIntrastat> LineasIntrastatCompras(TkxConnection& connection, const QString& periodo, bool porFechaAlbaran);
void RegisterIntrastatCompras();

} // namespace purchases
