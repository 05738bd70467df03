#include "sales/salesMovimientos.h"

#include "framework/data/kxRowTriggers.h"

namespace sales {

namespace {

// The version of the database that brought the triggers.
constexpr int kMovimientosAlbaranesVersion = 40;
// The version whose lines' trigger also clears the movements of the line's
// new number (see Lineas).
constexpr int kNotaRenumeradaVersion = 49;

// The movement of a line: the line's product, variant, batch, expiry date,
// units (positive: goods leave; a negative line brings them back), quantity
// in its unit of measure, net price, cost and amount in the company's
// currency, packages and its note's number and line; the note's date,
// customer and project; the line's warehouse, else the note's. A line
// without product, without units or without any warehouse moves nothing.
// `where` picks the lines (alias L, the note C).
QString InsertarMovimientos(const QString& where)
{
    return QStringLiteral(
               "INSERT INTO Movimientos (Empresa, Producto, Atributo1, Atributo2, Atributo3, Atributo4, Almacen, Fecha, "
               "Tipo, NumeroSerie, FechaCaducidad, Origen, CodigoOrigen, NombreOrigen, Unidades, Cantidad, UnidadMedida, "
               "PrecioNeto, CosteMedio, Importe, Envases, CantPorEnvase, Documento, DocumentoLin, FechaActualizado, Proyecto) "
               "SELECT L.Empresa, L.Producto, L.Atributo1, L.Atributo2, L.Atributo3, L.Atributo4, COALESCE(L.Almacen, C.Almacen), "
               "C.Fecha, 1, L.NumeroSerie, L.FechaCaducidad, 5, C.VenCliente, C.VenNombre, L.Unidades, COALESCE(L.Cantidad, 0), "
               "L.UnidadMedida, COALESCE(L.PrecioNetoDL, 0), COALESCE(L.PrecioCosteDL, 0), COALESCE(L.ImporteDL, 0), "
               "L.Envases, L.CantPorEnvase, L.Numero, L.Linea, {NOW}, C.Proyecto "
               "FROM AlbaranesVentasLin L "
               "LEFT JOIN AlbaranesVentasCab C ON (C.Empresa = L.Empresa AND C.Numero = L.Numero) "
               "WHERE %1 AND L.Producto IS NOT NULL AND L.Producto <> '' AND L.Unidades IS NOT NULL AND L.Unidades <> 0 "
               "AND COALESCE(L.Almacen, C.Almacen) IS NOT NULL;")
        .arg(where);
}

QString BorrarMovimientos(const QString& row, const QString& lineCondition)
{
    return QStringLiteral("DELETE FROM Movimientos WHERE Empresa = %1.Empresa AND Origen = 5 AND Documento = %1.Numero%2;")
        .arg(row, lineCondition);
}

QString DeLinea(const QString& row) { return QStringLiteral(" AND DocumentoLin = %1.Linea").arg(row); }

QString LineaDe(const QString& row)
{
    return QStringLiteral("L.Empresa = %1.Empresa AND L.Numero = %1.Numero AND L.Linea = %1.Linea").arg(row);
}

TkxRowTriggerDecl Lineas()
{
    TkxRowTriggerDecl t;
    t.Name = QStringLiteral("AlbaranesVentasLin_Movimientos");
    t.Table = QStringLiteral("AlbaranesVentasLin");
    const QString nueva = QStringLiteral("NEW"), vieja = QStringLiteral("OLD");
    t.OnInsert = InsertarMovimientos(LineaDe(nueva));
    // The movements of the line's new number and line go too: when its
    // note takes another number, the note's trigger may have written them
    // already (PostgreSQL runs it before those of the lines the new number
    // cascades to), and they would stand twice.
    t.OnUpdate = BorrarMovimientos(vieja, DeLinea(vieja)) + u' ' + BorrarMovimientos(nueva, DeLinea(nueva)) + u' ' +
                 InsertarMovimientos(LineaDe(nueva));
    t.OnDelete = BorrarMovimientos(vieja, DeLinea(vieja));
    t.UpdateOf = {QStringLiteral("Numero"),    QStringLiteral("Linea"),          QStringLiteral("Producto"),
                  QStringLiteral("Atributo1"), QStringLiteral("Atributo2"),      QStringLiteral("Atributo3"),
                  QStringLiteral("Atributo4"), QStringLiteral("Almacen"),        QStringLiteral("NumeroSerie"),
                  QStringLiteral("FechaCaducidad"), QStringLiteral("Unidades"),  QStringLiteral("Cantidad"),
                  QStringLiteral("UnidadMedida"), QStringLiteral("PrecioNetoDL"), QStringLiteral("PrecioCosteDL"),
                  QStringLiteral("ImporteDL"), QStringLiteral("Envases"),        QStringLiteral("CantPorEnvase")};
    // The lines of a database from before the triggers.
    t.Fill = InsertarMovimientos(QStringLiteral("NOT EXISTS (SELECT 1 FROM Movimientos M WHERE M.Empresa = L.Empresa AND "
                                                "M.Origen = 5 AND M.Documento = L.Numero AND M.DocumentoLin = L.Linea)"));
    t.Version = kNotaRenumeradaVersion;
    return t;
}

// A note whose number, date, warehouse, customer or project changes gets
// the movements of its lines again; a deleted note takes its lines'
// movements with it.
TkxRowTriggerDecl Cabecera()
{
    TkxRowTriggerDecl t;
    t.Name = QStringLiteral("AlbaranesVentasCab_Movimientos");
    t.Table = QStringLiteral("AlbaranesVentasCab");
    const QString nueva = QStringLiteral("NEW"), vieja = QStringLiteral("OLD");
    t.OnUpdate = BorrarMovimientos(vieja, QString()) + u' ' + BorrarMovimientos(nueva, QString()) + u' ' +
                 InsertarMovimientos(QStringLiteral("L.Empresa = NEW.Empresa AND L.Numero IN (OLD.Numero, NEW.Numero)"));
    t.OnDelete = BorrarMovimientos(vieja, QString());
    t.UpdateOf = {QStringLiteral("Numero"), QStringLiteral("Fecha"), QStringLiteral("Almacen"), QStringLiteral("VenCliente"),
                  QStringLiteral("VenNombre"), QStringLiteral("Proyecto")};
    t.Version = kMovimientosAlbaranesVersion;
    return t;
}

} // namespace

void RegisterMovimientosAlbaranes()
{
    RegisterRowTrigger(Lineas());
    RegisterRowTrigger(Cabecera());
}

} // namespace sales
