/*
 * Tells the inherited ledger print which grid columns hold its date, balance, entries, exits and
 * concept text.
 */
#include "stock/ui/qzPR030P.h"

namespace stock {

void TqzPR030P::mfOnCreate()
{
    TkxModuleExtracto::mfOnCreate();
    Columnas = {QStringLiteral("Fecha"), QStringLiteral("Saldo"), QStringLiteral("Entradas"), QStringLiteral("Salidas")};
    ColumnaConcepto = QStringLiteral("NombreOrigen");
    SaldoAnteriorVacio = true;
}

} // namespace stock
