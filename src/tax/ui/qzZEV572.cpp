/*
 * Builds the listing of one book's cash-basis payments or collections, each with its invoice and
 * account. The constructor sets up the sources, columns and order; DefineQuery adds the joins
 * between those sources and then has FiltrarLibro limit the query to the book.
 */
#include "tax/ui/qzZEV572.h"

#include "accounting/dmZEVCuentas.h"
#include "accounting/dmZEVFacturas.h"
#include "framework/data/kxFields.h"
#include "framework/data/kxQuery.h"

namespace tax::qzZEV572 {

namespace {
const QString k572Cab = QStringLiteral("ZEVFacturasCab");
const QString k572Caja = QStringLiteral("ZEVFacturasIVACaja");
} // namespace

TqrListadoLibroIVA::TqrListadoLibroIVA(QObject* owner, TkxConnection* connection, bool emitidas)
    : TqrListadoLibroIVABase(owner, connection, emitidas)
{
    // The payments first: the company's rows are theirs, so that an invoice
    // without payments is not listed.
    GetSources().Add(CreateDataComponent<accounting::TdcZEVFacturasIVACaja>(this, connection));
    GetSources().Add(dcCab);
    GetSources().Add(CreateDataComponent<accounting::TdcZEVCuentas>(this, connection));
    // A null base or quota counts as 0: a base of 100 with a null quota gives 100, where a plain
    // sum would give null.
    ExpressionCols.AddExpression(QStringLiteral("_BASECONIVA"),
                                 QStringLiteral("(COALESCE(ZEVFacturasIVACaja.Base, 0) + COALESCE(ZEVFacturasIVACaja.IVA, 0))"),
                                 QStringLiteral("Base + Cuota IVA"), TFieldType::Currency, QStringLiteral("#,##0.00"));
    AddColumnasMes(QStringLiteral("ZEVFacturasIVACaja.Fecha"));
    AddColumnasDiseno({{k572Cab, {"Documento", "Cuenta", "Nombre", "NIF", "ImporteFactura"}},
                       {k572Caja, {"Fecha", "Importe", "Base", "IVA", "Medio"}}},
                      {"Importe", "Base", "IVA"});
    GetOrder().Add(k572Cab, QStringLiteral("Ejercicio"));
    GetOrder().Add(k572Cab, QStringLiteral("Numero"));
    GetOrder().Add(k572Caja, QStringLiteral("Lin"));
}

void TqrListadoLibroIVA::DefineQuery(TkxQueryMaker* maker)
{
    // All three fields are needed: joined by Numero alone, a payment would also match invoices
    // with the same number in another year or book.
    maker->Joins.Add(k572Cab, QStringLiteral("Ejercicio;Libro;Numero"), k572Caja, QStringLiteral("Ejercicio;Libro;Numero"), 0);
    maker->Joins.Add(k572Cab, QStringLiteral("Cuenta"), QStringLiteral("ZEVCuentas"), QStringLiteral("Cuenta"), 0);
    FiltrarLibro(maker);
}

} // namespace tax::qzZEV572
