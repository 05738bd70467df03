// The lines of the intra-community sales delivery notes that the Intrastat
// declaration of dispatches reads (tax::TqzIntrastat), registered by the
// sales library: notes of the intra-community VAT regime (4) of the
// current company, by delivery-note date or by their invoice's date, the
// period's condition bound by the filter parser, ordered by date.
#pragma once

#include "tax/qzIntrastat.h"

namespace sales {

QList<tax::TLineaIntrastat> LineasIntrastatVentas(TkxConnection& connection, const QString& periodo, bool porFechaAlbaran);
void RegisterIntrastatVentas();

} // namespace sales
