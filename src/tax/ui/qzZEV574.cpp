/*
 * Builds the listing that sets the VAT line sums of each invoice of kind 7 beside the sums of its
 * cash-basis payments, with their differences. The constructor declares columns over two aliases,
 * SumasIVA and SumasIVACaja, which exist in the query only because DefineQuery joins a grouped
 * subselect under each. Both subselects return the same field names, so the same loops serve both.
 * CrearListado creates the listing and then titles the payment columns according to the book.
 */
#include "tax/ui/qzZEV574.h"

#include "accounting/dmZEVCuentas.h"
#include "accounting/dmZEVFacturas.h"
#include "framework/data/kxDBConnection.h"
#include "framework/data/kxDialect.h"
#include "framework/data/kxFields.h"
#include "framework/data/kxQuery.h"

namespace tax {

namespace qzZEV574 {

namespace {
const QString k574Cab = QStringLiteral("ZEVFacturasCab");
const QString k574IVA = QStringLiteral("SumasIVA");
const QString k574Caja = QStringLiteral("SumasIVACaja");
// The key on both sides of the two joins. Sumas574 has to select and group by these same four
// fields, or the joins would fail or match more than one row per invoice.
const QString k574Clave = QStringLiteral("Empresa;Ejercicio;Libro;Numero");
// The aliases Sumas574 gives its sums, in the order of the title lists below, which are read by
// the same index. A name changed here must change in the SELECT too.
const char* const k574Sumas[] = {"TotalFra", "BaseIVA", "CuotaIVA"};

// The sums per invoice of `tabla` (total, bases, quotas as given), of the
// company's invoices of the book; both bound.
QString Sumas574(const TkxDialect& d, const QString& tabla, const QString& total, const QString& base,
                 const QString& cuota, const QString& sufijo)
{
    // Grouping before the join keeps one row per invoice. An invoice with two VAT lines and three
    // payments, joined directly, would give six rows and count each base three times and each
    // payment twice.
    const QString t = tabla + u'.';
    // The suffix keeps the bound names apart, since both subselects end up in one statement:
    // PARAM_LIBRO_IVA and PARAM_LIBRO_CAJA. The WHERE on the header's fields also drops lines that
    // have no header, in spite of the LEFT JOIN.
    return QStringLiteral("SELECT %1Empresa, %1Ejercicio, %1Libro, %1Numero, %2 AS TotalFra, %3 AS BaseIVA, %4 AS CuotaIVA "
                          "FROM %5 LEFT JOIN ZEVFacturasCab ON (ZEVFacturasCab.Empresa = %1Empresa AND "
                          "ZEVFacturasCab.Ejercicio = %1Ejercicio AND ZEVFacturasCab.Libro = %1Libro AND "
                          "ZEVFacturasCab.Numero = %1Numero) "
                          "WHERE ZEVFacturasCab.Empresa = :PARAM_EMPRESA_%6 AND ZEVFacturasCab.Libro = :PARAM_LIBRO_%6 "
                          "GROUP BY %1Empresa, %1Ejercicio, %1Libro, %1Numero")
        .arg(t, d.SumMoney(total), d.SumMoney(base), d.SumMoney(cuota), tabla, sufijo);
}
} // namespace

TqrListadoLibroIVA::TqrListadoLibroIVA(QObject* owner, TkxConnection* connection, bool emitidas)
    : TqrListadoLibroIVABase(owner, connection, emitidas)
{
    GetSources().Add(dcCab);
    GetSources().Add(CreateDataComponent<accounting::TdcZEVCuentas>(this, connection));
    AddColumnasMes(QStringLiteral("ZEVFacturasCab.Fecha"));
    const QStringList titulos = {QStringLiteral("Total Factura"), QStringLiteral("Total Base"), QStringLiteral("Total Cuota")};
    for (const QString& tabla : {k574IVA, k574Caja})
        for (int i = 0; i < 3; ++i) {
            const QString campo = QString::fromLatin1(k574Sumas[i]);
            // The column name joins alias and field with an underscore, so SumasIVA_BaseIVA reads
            // SumasIVA.BaseIVA. TitulosCaja finds its columns by this pattern.
            ExpressionCols.AddExpression(tabla + u'_' + campo, tabla + u'.' + campo, titulos[i], TFieldType::BCD,
                                         QStringLiteral("#,##0.00"));
        }
    const QStringList diferencias = {QStringLiteral("Dif. Total Factura"), QStringLiteral("Dif. Bases"),
                                     QStringLiteral("Dif. Cuotas")};
    for (int i = 0; i < 3; ++i) {
        const QString campo = QString::fromLatin1(k574Sumas[i]);
        // VAT lines minus payments: with a base of 1000 and 400 of it paid, DifBaseIVA is 600. If
        // either side is null the difference is null, as in an invoice without payments.
        ExpressionCols.AddExpression(QStringLiteral("Dif") + campo,
                                     QStringLiteral("(%1.%3 - %2.%3)").arg(k574IVA, k574Caja, campo), diferencias[i],
                                     TFieldType::BCD, QStringLiteral("#,##0.00"));
    }
    QStringList sumas;
    for (const QString& tabla : {k574IVA, k574Caja})
        for (const char* c : k574Sumas) sumas << tabla + u'_' + QString::fromLatin1(c);
    for (const char* c : k574Sumas) sumas << QStringLiteral("Dif") + QString::fromLatin1(c);
    // The sums go under an empty table name because they are expression columns and belong to no
    // source table.
    AddColumnasDiseno({{k574Cab, {"Fecha", "Documento", "Cuenta", "Nombre", "ImporteFactura"}}, {QString(), sumas}},
                      sumas + QStringList{QStringLiteral("ImporteFactura")});
    GetOrder().Add(k574Cab, QStringLiteral("Ejercicio"));
    GetOrder().Add(k574Cab, QStringLiteral("Numero"));
}

// Finds the payment columns by the names the constructor gave them and changes only their labels;
// the VAT and difference columns keep theirs. A name that is not found is passed over without an
// error.
void TqrListadoLibroIVA::TitulosCaja(const QString& total, const QString& bases, const QString& cuota)
{
    const QStringList titulos = {total, bases, cuota};
    for (int i = 0; i < 3; ++i) {
        const QString nombre = k574Caja + u'_' + QString::fromLatin1(k574Sumas[i]);
        for (int k = 0; k < ExpressionCols.Count(); ++k)
            if (ExpressionCols.Items(k)->FieldName.compare(nombre, Qt::CaseInsensitive) == 0)
                ExpressionCols.Items(k)->DisplayLabel = titulos[i];
    }
}

void TqrListadoLibroIVA::DefineQuery(TkxQueryMaker* maker)
{
    const TkxDialect& d = maker->Dialect();
    maker->Joins.Add(k574Cab, QStringLiteral("Cuenta"), QStringLiteral("ZEVCuentas"), QStringLiteral("Cuenta"), 0);
    TkxQueryJoin* iva = maker->Joins.Add(k574Cab, k574Clave, k574IVA, k574Clave, 0);
    // The total adds up base, quota and CuotaRE line by line, each null taken as 0: 100, 21 and a
    // null CuotaRE give 121. CuotaRE also counts in the quota, so total minus base equals quota.
    iva->SubSelect = Sumas574(d, QStringLiteral("ZEVFacturasIVA"),
                              QStringLiteral("COALESCE(ZEVFacturasIVA.Base, 0) + COALESCE(ZEVFacturasIVA.CuotaIVA, 0) + "
                                             "COALESCE(ZEVFacturasIVA.CuotaRE, 0)"),
                              QStringLiteral("ZEVFacturasIVA.Base"),
                              QStringLiteral("COALESCE(ZEVFacturasIVA.CuotaIVA, 0) + COALESCE(ZEVFacturasIVA.CuotaRE, 0)"),
                              QStringLiteral("IVA"));
    TkxQueryJoin* caja = maker->Joins.Add(k574Cab, k574Clave, k574Caja, k574Clave, 0);
    // The payments' total is the stored Importe, not base plus quota as on the VAT side.
    caja->SubSelect = Sumas574(d, QStringLiteral("ZEVFacturasIVACaja"), QStringLiteral("ZEVFacturasIVACaja.Importe"),
                               QStringLiteral("ZEVFacturasIVACaja.Base"), QStringLiteral("ZEVFacturasIVACaja.IVA"),
                               QStringLiteral("CAJA"));
    const Variant libro(Emitidas() ? 1 : 0);
    // One company and book pair for each subselect; these suffixes must be the ones passed to
    // Sumas574 above. The book is 1 for issued invoices and 0 for received ones.
    for (const char* sufijo : {"IVA", "CAJA"}) {
        maker->SQLParams.append({QStringLiteral("PARAM_EMPRESA_") + QString::fromLatin1(sufijo), Variant(maker->Company)});
        maker->SQLParams.append({QStringLiteral("PARAM_LIBRO_") + QString::fromLatin1(sufijo), libro});
    }
    FiltrarLibro(maker);
    // The cash-basis kind, in both books.
    maker->Filters.Add(k574Cab, QStringLiteral("Tipo"))->Expression = QStringLiteral("7");
}

} // namespace qzZEV574

TqrListadoLibroIVABase* TqzZEV574::CrearListado(TkxConnection* connection)
{
    // The constructor leaves the payment columns with the same titles as the VAT ones, so they are
    // told apart only after the TitulosCaja call below.
    auto* listado = new qzZEV574::TqrListadoLibroIVA(this, connection, IsEmitidas());
    if (IsEmitidas())
        listado->TitulosCaja(QStringLiteral("Total Fra. Cobrado"), QStringLiteral("Total Bases Cobradas"),
                             QStringLiteral("Total Cuota Cobrada"));
    else
        listado->TitulosCaja(QStringLiteral("Total Fra. Pagado"), QStringLiteral("Total Bases Pagadas"),
                             QStringLiteral("Total Cuota Pagada"));
    return listado;
}

} // namespace tax
