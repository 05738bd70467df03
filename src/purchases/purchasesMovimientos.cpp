#include "purchases/purchasesMovimientos.h"

#include "framework/data/kxRowTriggers.h"

namespace purchases {

namespace {

// The version of the database that brought the triggers.
constexpr int kMovimientosVersion = 61;

// The entry of a line: the line's product, variant, batch, expiry date,
// units (positive: goods come in; a negative line sends them back),
// quantity in its unit of measure, net price and amount in the company's
// currency (the net price is the entry's cost), packages and its note's
// number and line; the note's date, supplier and project; the line's
// warehouse, else the note's. A line without product, without units or
// without any warehouse moves nothing. `where` picks the lines (alias L,
// the note C).
QString InsertarEntradas(const QString& where)
{
    return QStringLiteral(
               "INSERT INTO Movimientos (Empresa, Producto, Atributo1, Atributo2, Atributo3, Atributo4, Almacen, Fecha, "
               "Tipo, NumeroSerie, FechaCaducidad, Origen, CodigoOrigen, NombreOrigen, Unidades, Cantidad, UnidadMedida, "
               "PrecioNeto, CosteMedio, Importe, Envases, CantPorEnvase, Documento, DocumentoLin, FechaActualizado, Proyecto) "
               "SELECT L.Empresa, L.Producto, L.Atributo1, L.Atributo2, L.Atributo3, L.Atributo4, COALESCE(L.Almacen, C.Almacen), "
               "C.Fecha, 0, L.NumeroSerie, L.FechaCaducidad, 4, C.ComProveedor, SUBSTR(C.ComNombre, 1, 50), L.Unidades, "
               "COALESCE(L.Cantidad, 0), L.UnidadMedida, COALESCE(L.PrecioNetoDL, 0), COALESCE(L.PrecioNetoDL, 0), "
               "COALESCE(L.ImporteDL, 0), L.Envases, L.CantPorEnvase, L.Numero, L.Linea, {NOW}, COALESCE(L.Proyecto, C.Proyecto) "
               "FROM AlbaranesComprasLin L "
               "LEFT JOIN AlbaranesComprasCab C ON (C.Empresa = L.Empresa AND C.Numero = L.Numero) "
               "WHERE %1 AND L.Producto IS NOT NULL AND L.Producto <> '' AND L.Unidades IS NOT NULL AND L.Unidades <> 0 "
               "AND COALESCE(L.Almacen, C.Almacen) IS NOT NULL;")
        .arg(where);
}

QString BorrarEntradas(const QString& row, const QString& lineCondition)
{
    return QStringLiteral("DELETE FROM Movimientos WHERE Empresa = %1.Empresa AND Origen = 4 AND Documento = %1.Numero%2;")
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
    t.Name = QStringLiteral("AlbaranesComprasLin_Movimientos");
    t.Table = QStringLiteral("AlbaranesComprasLin");
    const QString nueva = QStringLiteral("NEW"), vieja = QStringLiteral("OLD");
    t.OnInsert = InsertarEntradas(LineaDe(nueva));
    // The entries of the line's new number and line go too: when its note
    // takes another number, the note's trigger may have written them
    // already (PostgreSQL runs it before those of the lines the new number
    // cascades to), and they would stand twice.
    t.OnUpdate = BorrarEntradas(vieja, DeLinea(vieja)) + u' ' + BorrarEntradas(nueva, DeLinea(nueva)) + u' ' +
                 InsertarEntradas(LineaDe(nueva));
    t.OnDelete = BorrarEntradas(vieja, DeLinea(vieja));
    t.UpdateOf = {QStringLiteral("Numero"),      QStringLiteral("Linea"),          QStringLiteral("Producto"),
                  QStringLiteral("Atributo1"),   QStringLiteral("Atributo2"),      QStringLiteral("Atributo3"),
                  QStringLiteral("Atributo4"),   QStringLiteral("Almacen"),        QStringLiteral("NumeroSerie"),
                  QStringLiteral("FechaCaducidad"), QStringLiteral("Unidades"),    QStringLiteral("Cantidad"),
                  QStringLiteral("UnidadMedida"), QStringLiteral("PrecioNetoDL"),  QStringLiteral("ImporteDL"),
                  QStringLiteral("Envases"),     QStringLiteral("CantPorEnvase"),  QStringLiteral("Proyecto")};
    // The lines of a database from before the triggers.
    t.Fill = InsertarEntradas(QStringLiteral("NOT EXISTS (SELECT 1 FROM Movimientos M WHERE M.Empresa = L.Empresa AND "
                                             "M.Origen = 4 AND M.Documento = L.Numero AND M.DocumentoLin = L.Linea)"));
    t.Version = kMovimientosVersion;
    return t;
}

// A note whose number, date, warehouse, supplier or project changes gets
// the entries of its lines again; a deleted note takes its lines' entries
// with it.
TkxRowTriggerDecl Cabecera()
{
    TkxRowTriggerDecl t;
    t.Name = QStringLiteral("AlbaranesComprasCab_Movimientos");
    t.Table = QStringLiteral("AlbaranesComprasCab");
    const QString nueva = QStringLiteral("NEW"), vieja = QStringLiteral("OLD");
    t.OnUpdate = BorrarEntradas(vieja, QString()) + u' ' + BorrarEntradas(nueva, QString()) + u' ' +
                 InsertarEntradas(QStringLiteral("L.Empresa = NEW.Empresa AND L.Numero IN (OLD.Numero, NEW.Numero)"));
    t.OnDelete = BorrarEntradas(vieja, QString());
    t.UpdateOf = {QStringLiteral("Numero"),    QStringLiteral("Fecha"),     QStringLiteral("Almacen"),
                  QStringLiteral("ComProveedor"), QStringLiteral("ComNombre"), QStringLiteral("Proyecto")};
    t.Version = kMovimientosVersion;
    return t;
}

} // namespace

void RegisterMovimientosAlbaranesCompras()
{
    RegisterRowTrigger(Lineas());
    RegisterRowTrigger(Cabecera());
}

} // namespace purchases
