/*
 * Carries recalculated stock costs into sales: first from the movements to the delivery-note
 * lines, then from those lines to the invoices. Each step compares stored and new values, writes
 * only what has to change and returns how many rows it wrote. The second step sums what the first
 * one stored, so the order matters. RegisterCostesVentas hands both to the stock recalculation as
 * one closing task that reports each step's name before running it.
 */
#include "sales/salesCostes.h"

#include "framework/data/kxDB.h"
#include "framework/data/kxDBPrepared.h"
#include "framework/data/kxMoney.h"
#include "stock/qzRecalcularCostes.h"

#include <QHash>

namespace sales {

namespace {

// An empty value, such as a NULL column, counts as zero in the comparisons and sums below.
Money Dinero(const Variant& v) { return v.IsEmpty() ? Money() : v.ToMoney(); }

// The rows are read by position (0 Numero to 7 Stock), so a change in the column order must be
// followed in ActualizarCostesAlbaranesVentas.
const QString kSqlLineas = QStringLiteral(
    "SELECT L.Numero, L.Linea, L.Cantidad, L.CostePortes, L.PrecioCosteDL, L.ImporteCoste, M.CosteMedio, M.Stock\n"
    "FROM AlbaranesVentasLin L\n"
    "JOIN Movimientos M ON (M.Empresa = L.Empresa AND M.Documento = L.Numero AND M.DocumentoLin = L.Linea)\n"
    "WHERE L.Empresa = :EMPRESA AND M.Empresa = :EMPRESA AND M.Origen = 5");

const QString kSqlLinea = QStringLiteral(
    "UPDATE AlbaranesVentasLin SET PrecioCosteDL = :COSTE, ImporteCoste = :IMPORTE\n"
    "WHERE Empresa = :EMPRESA AND Numero = :NUMERO AND Linea = :LINEA");

// The movement the line's change wrote again, as the recalculation left it.
const QString kSqlMovimiento = QStringLiteral(
    "UPDATE Movimientos SET CosteMedio = :COSTE_MEDIO, Stock = :STOCK, Recalcular = 0\n"
    "WHERE Empresa = :EMPRESA AND Documento = :NUMERO AND DocumentoLin = :LINEA AND Origen = 5");

// Lines of notes not yet invoiced are left out, whether their invoice number is NULL or empty.
const QString kSqlCostesAlbaranes = QStringLiteral(
    "SELECT AC.NumFactura, AL.ImporteCoste\n"
    "FROM AlbaranesVentasLin AL\n"
    "JOIN AlbaranesVentasCab AC ON (AL.Empresa = AC.Empresa AND AL.Numero = AC.Numero)\n"
    "WHERE AL.Empresa = :EMPRESA AND AC.NumFactura IS NOT NULL AND AC.NumFactura <> ''");

} // namespace

qint64 ActualizarCostesAlbaranesVentas(TkxConnection& connection, int empresa)
{
    qint64 escritas = 0;
    for (const VariantList& r : KxPreparedRows(connection, kSqlLineas, {{QStringLiteral("EMPRESA"), Variant(empresa)}})) {
        const Money medio = Dinero(r.value(6));
        const Money coste = medio.Rounded(4);
        const Money actual = Dinero(r.value(4)).Rounded(4);
        // A matching cost is not enough to skip the line: with cost and average both at 2.50 but a
        // cost amount of 0, the line is still written so that it gets its amount.
        if (actual == coste && !(!medio.IsZero() && Dinero(r.value(5)).IsZero())) continue;
        // A cost of 2.50 for a quantity of 4 with 3.00 of carriage gives 13.00.
        const Money importe = coste * Dinero(r.value(2)) + Dinero(r.value(3));
        const QHash<QString, Variant> clave{{QStringLiteral("EMPRESA"), Variant(empresa)},
                                            {QStringLiteral("NUMERO"), r.value(0)},
                                            {QStringLiteral("LINEA"), r.value(1)}};
        QHash<QString, Variant> linea = clave;
        linea.insert(QStringLiteral("COSTE"), Variant(coste));
        linea.insert(QStringLiteral("IMPORTE"), Variant(importe));
        KxPreparedExecute(connection, kSqlLinea, linea);
        QHash<QString, Variant> movimiento = clave;
        movimiento.insert(QStringLiteral("COSTE_MEDIO"), Variant(coste.ToDouble()));
        movimiento.insert(QStringLiteral("STOCK"), Variant(Dinero(r.value(7))));
        // Has to follow the line's update, which writes the movement again; done earlier, its
        // values would be overwritten. The stock is the one read before that update, and the cost
        // is the rounded one the line received.
        KxPreparedExecute(connection, kSqlMovimiento, movimiento);
        ++escritas;
    }
    return escritas;
}

qint64 ActualizarCostesFacturasVentas(TkxConnection& connection, int empresa)
{
    QHash<QString, Money> totales;
    for (const VariantList& r : KxPreparedRows(connection, kSqlCostesAlbaranes, {{QStringLiteral("EMPRESA"), Variant(empresa)}}))
        totales[r.value(0).ToString()] += Dinero(r.value(1));
    qint64 escritas = 0;
    for (const VariantList& r :
         KxPreparedRows(connection, QStringLiteral("SELECT Numero, CosteDL FROM FacturasVentas WHERE Empresa = :EMPRESA"),
                        {{QStringLiteral("EMPRESA"), Variant(empresa)}})) {
        const auto total = totales.constFind(r.value(0).ToString());
        // An invoice with no delivery-note lines has no total and keeps its stored cost instead of
        // being set to zero.
        if (total == totales.constEnd() || Dinero(r.value(1)) == *total) continue;
        KxPreparedExecute(connection,
                          QStringLiteral("UPDATE FacturasVentas SET CosteDL = :COSTE WHERE Empresa = :EMPRESA AND Numero = :NUMERO"),
                          {{QStringLiteral("COSTE"), Variant(*total)},
                           {QStringLiteral("EMPRESA"), Variant(empresa)},
                           {QStringLiteral("NUMERO"), r.value(0)}});
        ++escritas;
    }
    return escritas;
}

void RegisterCostesVentas()
{
    stock::RegisterCierreRecalculoCostes(
        QStringLiteral("2 Ventas"), [](TkxConnection& connection, int empresa, const std::function<void(const QString&)>& tarea) {
            tarea(QStringLiteral("Costes en Albaranes Ventas"));
            qint64 escritas = ActualizarCostesAlbaranesVentas(connection, empresa);
            tarea(QStringLiteral("Costes en Facturas Ventas"));
            // Runs second because it sums the ImporteCoste values the delivery-note step has just
            // written.
            escritas += ActualizarCostesFacturasVentas(connection, empresa);
            return escritas;
        });
}

} // namespace sales
