/*
 * Adds up the cash collected in a year per NIF, as signed sums of payment lines read from the cash
 * desks' movements. The base class builds and runs the one query and keeps its rows, while each
 * derived class supplies through Union the join, the identifier column and the condition that pick
 * its share. The two conditions exclude each other on the document: one takes lines without it and
 * finds the NIF by account, the other takes lines with it and finds the NIF in the registered
 * invoice table. That table has to be registered before Abrir, or the second reading yields no
 * rows.
 */
#include "tax/qzZEV347Caja.h"

#include "framework/data/kxDBConnection.h"
#include "framework/data/kxDBQuery.h"
#include "framework/data/kxDialect.h"
#include "framework/data/kxExceptions.h"
#include "framework/data/kxFields.h"
#include "framework/data/kxSQLParams.h"
#include "framework/data/kxSession.h"

#include <QDateTime>

namespace tax {

namespace {

TFacturasVentasCaja347& FacturasCajaRegistradas()
{
    // Built on the first call, so a registration made during static initialisation of another unit
    // already finds it constructed.
    static TFacturasVentasCaja347 facturas;
    return facturas;
}

} // namespace

void RegisterFacturasVentasCaja347(const TFacturasVentasCaja347& facturas)
{
    FacturasCajaRegistradas() = facturas;
}

const TFacturasVentasCaja347& FacturasVentasCaja347()
{
    return FacturasCajaRegistradas();
}

// Adds company, start and end to the list and returns the texts that stand for them in the SQL.
// The end is exclusive: 2024 runs from 1 January 2024 0:00 to before 1 January 2025 0:00, so a
// movement of 31 December at 18:30 still counts.
TParametrosAnyo347 ParametrosAnyo347(TkxSQLParamList& params, int ejercicio)
{
    TParametrosAnyo347 p;
    p.Empresa = params.Add(Variant(Session().CurrentCompany));
    p.Desde = params.Add(Variant(QDateTime(QDate(ejercicio, 1, 1), QTime(0, 0))));
    p.Hasta = params.Add(Variant(QDateTime(QDate(ejercicio + 1, 1, 1), QTime(0, 0))));
    return p;
}

TMovimientosEfectivoCaja::TMovimientosEfectivoCaja(QObject* owner, TkxConnection* connection)
    : QObject(owner), m_conexion(connection)
{
}

TMovimientosEfectivoCaja::~TMovimientosEfectivoCaja() = default;

// DISTINCT keeps a payment of 300 linked to two documents of one NIF at 300, not 600. Operation
// type 0 adds and any other subtracts: 500 and then 120 of another type give 380.
void TMovimientosEfectivoCaja::Abrir(int ejercicio)
{
    // Checked before the rows are cleared, so a refused call keeps the previous reading.
    if (ejercicio == 0) throw EkxException(QStringLiteral("Ejercicio no puede ser 0"));
    m_filas.clear();
    QString identificador, condicion;
    const QString union_ = Union(identificador, condicion);
    // No join means no source to read: the list stays empty and no query runs.
    if (union_.isEmpty()) return;
    TkxConnection& conn = Connection();
    const TkxDialect& d = conn.Dialect();
    TkxSQLParamList params;
    const TParametrosAnyo347 anyo = ParametrosAnyo347(params, ejercicio);
    const QString &e = anyo.Empresa, &desde = anyo.Desde, &hasta = anyo.Hasta;
    // Each payment line once per identifier, by its key (movement and
    // payment method): equal payments of one movement are two lines.
    accounting::LeerFilas(
        conn,
        {QStringLiteral("SELECT CAJA.NIF, %1 AS Importe FROM (").arg(d.SumMoney(QStringLiteral("CAJA.Importe"))),
         QStringLiteral("SELECT DISTINCT %1 AS NIF, CajasMovimientosFormasPago.Numero AS Numero, "
                        "CajasMovimientosFormasPago.FormaPago AS FormaPago,")
             .arg(identificador),
         QStringLiteral("    CASE CajasMovimientosFormasPago.TipoOperacion WHEN 0 THEN CajasMovimientosFormasPago.Importe "
                        "ELSE -CajasMovimientosFormasPago.Importe END AS Importe"),
         QStringLiteral("FROM CajasMovimientos"),
         QStringLiteral("    LEFT JOIN CajasMovimientosDocumentos ON CajasMovimientos.Empresa = CajasMovimientosDocumentos.Empresa "
                        "AND CajasMovimientos.Numero = CajasMovimientosDocumentos.Numero"),
         QStringLiteral("    LEFT JOIN CajasMovimientosFormasPago ON CajasMovimientos.Empresa = CajasMovimientosFormasPago.Empresa "
                        "AND CajasMovimientos.Numero = CajasMovimientosFormasPago.Numero"),
         QStringLiteral("    LEFT JOIN CajasFormasPago ON CajasMovimientos.Empresa = CajasFormasPago.Empresa "
                        "AND CajasMovimientosFormasPago.FormaPago = CajasFormasPago.Codigo"),
         union_,
         QStringLiteral("WHERE CajasMovimientos.Empresa = ") + e + QStringLiteral(" AND CajasMovimientos.Fecha >= ") + desde +
             QStringLiteral(" AND CajasMovimientos.Fecha < ") + hasta +
             QStringLiteral(" AND CajasMovimientos.TipoMovimiento = 0 AND ") + condicion +
             QStringLiteral(" AND CajasFormasPago.Tipo = 0 AND CajasMovimientos.Estado = 1"),
         QStringLiteral(") CAJA GROUP BY CAJA.NIF ORDER BY CAJA.NIF")},
        params, {TFieldType::String, TFieldType::BCD}, [&](TkxQuery& q) {
            TImporteEfectivo fila;
            fila.NIF = q.Fields()[0]->AsString();
            // A sum over nulls alone is null and is kept as zero.
            fila.Importe = q.Fields()[1]->IsNull() ? Money() : q.Fields()[1]->AsCurrency();
            m_filas.push_back(fila);
        });
}

QString TMovimientosEfectivoCajaPorCuenta::Union(QString& identificador, QString& condicion) const
{
    identificador = QStringLiteral("ZEVCuentas.NIF");
    // The parentheses are needed because the caller joins this with AND; without them the OR would
    // let in other companies and years. IS NULL also admits movements with no document row, whose
    // NIF is then null.
    condicion = QStringLiteral("(CajasMovimientosDocumentos.Documento = '' OR CajasMovimientosDocumentos.Documento IS NULL)");
    return QStringLiteral("    LEFT JOIN ZEVCuentas ON CajasMovimientos.Empresa = ZEVCuentas.Empresa "
                          "AND CajasMovimientosDocumentos.Cuenta = ZEVCuentas.Cuenta");
}

QString TMovimientosEfectivoCajaPorFraVentas::Union(QString& identificador, QString& condicion) const
{
    const TFacturasVentasCaja347& f = FacturasVentasCaja347();
    if (f.Tabla.isEmpty()) return QString();
    // Names cannot travel as bound parameters, so they are quoted into the text.
    const QString tabla = TkxDialect::QuoteIdentifier(f.Tabla);
    const QString nif = tabla + u'.' + TkxDialect::QuoteIdentifier(f.NIF);
    identificador = nif;
    // A document named and an invoice identifier written, both (the
    // conditions hold together).
    condicion = QStringLiteral("CajasMovimientosDocumentos.Documento <> '' AND CajasMovimientosDocumentos.Documento IS NOT NULL AND ") +
                nif + QStringLiteral(" <> '' AND ") + nif + QStringLiteral(" IS NOT NULL");
    // Matching the company too keeps out another company's invoice with the same number. Both
    // names go in with one arg call, so a "%" inside the first is not taken for a marker.
    return QStringLiteral("    LEFT JOIN %1 ON CajasMovimientos.Empresa = %1.Empresa AND CajasMovimientosDocumentos.Documento = %1.%2")
        .arg(tabla, TkxDialect::QuoteIdentifier(f.Numero));
}

} // namespace tax
