// The checks of the Intrastat data of a delivery note that is to be
// declared, run when it is invoiced: its header (delivery terms, nature of
// the transaction, transport mode) and each line (origin, statistical
// regime, and the net mass, supplementary unit and invoiced amount against
// the line's quantity, units and amount).
#pragma once

#include "framework/data/kxMoney.h"

#include <QString>

namespace tax {

// Raises EkxDCError "<caption>: No puede quedarse sin rellenar." for the
// first of incoterms ("Incoterms (Intrastat)"), nature ("Intrastat -
// Naturaleza Transacción") and transport mode ("Intrastat - Modo
// Transporte") that is blank; the port is not checked.
void CheckIntrastatCabecera(const QString& incoterms, const QString& naturaleza, const QString& modoTransporte,
                            const QString& puerto);

// Nothing is checked for a line without commodity code. Otherwise raises
// EkxDCError "<caption>: <message>" for the first fault, in this order: a
// blank origin country ("Intrastat - País Origen") or regime 0 ("Intrastat -
// Rég. Estadís."): "No puede quedarse sin rellenar."; then the net mass
// ("Intrastat - Masa Neta") against the quantity, the supplementary unit
// ("Intrastat - Und. Suplementaria") against the units (needed only when
// quantity and units differ) and the invoiced amount ("Intrastat - Imp.
// Facturado") against the amount: where the reference asks for a value it
// must not be 0 ("No puede ser 0") nor of the other sign ("Valor
// Incorrecto"); where it does not, it must be 0 ("El valor debe ser 0").
// The statistical value is not checked.
void CheckIntrastatLinea(const QString& codigoNC, const QString& paisOrigen, int regimenEstadistico, Money unidades,
                         Money cantidad, Money importe, Money unidadSuplementaria, Money masaNeta, Money importeFacturado,
                         Money valorEstadistico);

} // namespace tax
