#include "stock/stockDiarios.h"

#include "framework/data/kxRowTriggers.h"
#include "stock/stockMovimientosNotas.h"

namespace stock {

namespace {

// The version of the database that brought the journals and their
// triggers.
constexpr int kDiariosVersion = 50;

// The movements of the lines `where` picks (alias L, the journal C): for
// each line with a product, a warehouse and units, its entry or exit on the
// journal's date, at the line's net price and amount, marked for the cost
// recalculation; the journal's customer is the movement's counterpart.
QString InsertarMovimientosDiario(const QString& where)
{
    return QStringLiteral(
               "INSERT INTO Movimientos (Empresa, Producto, Atributo1, Atributo2, Atributo3, Atributo4, Almacen, Fecha, "
               "Tipo, NumeroSerie, FechaCaducidad, Origen, CodigoOrigen, NombreOrigen, Unidades, Cantidad, UnidadMedida, "
               "PrecioNeto, Importe, Envases, CantPorEnvase, Documento, DocumentoLin, Recalcular, FechaActualizado) "
               "SELECT L.Empresa, L.Producto, L.Atributo1, L.Atributo2, L.Atributo3, L.Atributo4, L.Almacen, C.Fecha, "
               "L.Tipo, L.NumeroSerie, L.FechaCaducidad, L.CodDiario, C.CodCliente, SUBSTR(C.NombreCliente, 1, 50), "
               "L.Unidades, COALESCE(L.Cantidad, 0), L.UnidadMedida, COALESCE(L.PrecioNeto, 0), COALESCE(L.Importe, 0), "
               "L.Envases, L.CantPorEnvase, L.Numero, L.Linea, 1, {NOW} "
               "FROM DiarioMovProductosLin L "
               "JOIN DiarioMovProductosCab C ON (C.Empresa = L.Empresa AND C.CodDiario = L.CodDiario AND C.Numero = L.Numero) "
               "WHERE %1 AND L.Producto IS NOT NULL AND L.Producto <> '' AND L.Almacen IS NOT NULL AND L.Almacen <> '' "
               "AND L.Unidades IS NOT NULL AND L.Unidades <> 0;")
        .arg(where);
}

// The movements of the journal of `row` (and of its line `row`.Linea with
// `deLinea`).
QString BorrarMovimientosDiario(const QString& row, bool deLinea)
{
    return QStringLiteral("DELETE FROM Movimientos WHERE Empresa = %1.Empresa AND Origen = %1.CodDiario AND Documento = %1.Numero%2;")
        .arg(row, deLinea ? QStringLiteral(" AND DocumentoLin = %1.Linea").arg(row) : QString());
}

QString LineaDiarioDe(const QString& row)
{
    return QStringLiteral("L.Empresa = %1.Empresa AND L.CodDiario = %1.CodDiario AND L.Numero = %1.Numero AND L.Linea = %1.Linea")
        .arg(row);
}

// The columns of a line whose change writes its movement again (a change
// of its price alone is written into the movement in place).
const QStringList kColumnasMovimiento{
    QStringLiteral("CodDiario"), QStringLiteral("Numero"),        QStringLiteral("Linea"),          QStringLiteral("Producto"),
    QStringLiteral("Atributo1"), QStringLiteral("Atributo2"),     QStringLiteral("Atributo3"),      QStringLiteral("Atributo4"),
    QStringLiteral("UnidadMedida"), QStringLiteral("Almacen"),    QStringLiteral("NumeroSerie"),    QStringLiteral("FechaCaducidad"),
    QStringLiteral("Tipo"),      QStringLiteral("Unidades"),      QStringLiteral("Cantidad"),       QStringLiteral("CantPorEnvase"),
    QStringLiteral("Envases")};

TkxRowTriggerDecl LineasDiario()
{
    TkxRowTriggerDecl t;
    t.Name = QStringLiteral("DiarioMovProductosLin_Movimientos");
    t.Table = QStringLiteral("DiarioMovProductosLin");
    const QString nueva = QStringLiteral("NEW"), vieja = QStringLiteral("OLD");
    t.OnInsert = InsertarMovimientosDiario(LineaDiarioDe(nueva));
    t.OnUpdate = BorrarMovimientosDiario(vieja, true) + u' ' + InsertarMovimientosDiario(LineaDiarioDe(nueva));
    t.OnDelete = BorrarMovimientosDiario(vieja, true);
    // Its price-only changes are the next declaration's.
    t.UpdateOf = kColumnasMovimiento;
    t.Version = kDiariosVersion;
    t.RewrittenIn = kPrecioEnSitioVersion;
    return t;
}

// A journal whose date or customer changes gets the movements of its lines
// again; a deleted journal takes them with it. A journal given another kind
// or number takes its lines along by their key, and their own triggers move
// their movements (on the journal's new date when that changed too): here
// nothing is done for it, or the lines' movements would be written twice.
TkxRowTriggerDecl CabeceraDiario()
{
    TkxRowTriggerDecl t;
    t.Name = QStringLiteral("DiarioMovProductosCab_Movimientos");
    t.Table = QStringLiteral("DiarioMovProductosCab");
    const QString mismaClave = QStringLiteral(" AND OLD.CodDiario = NEW.CodDiario AND OLD.Numero = NEW.Numero;");
    QString borrar = BorrarMovimientosDiario(QStringLiteral("NEW"), false);
    borrar.chop(1);
    QString insertar = InsertarMovimientosDiario(QStringLiteral("L.Empresa = NEW.Empresa AND L.CodDiario = NEW.CodDiario AND "
                                                                "L.Numero = NEW.Numero"));
    insertar.chop(1);
    t.OnUpdate = borrar + mismaClave + u' ' + insertar + mismaClave;
    t.OnDelete = BorrarMovimientosDiario(QStringLiteral("OLD"), false);
    t.UpdateOf = {QStringLiteral("Fecha"), QStringLiteral("CodCliente"), QStringLiteral("NombreCliente")};
    t.Version = kDiariosVersion;
    return t;
}

} // namespace

void RegisterMovimientosDiarios()
{
    RegisterRowTrigger(LineasDiario());
    RegisterRowTrigger(PreciosEnSitio(QStringLiteral("DiarioMovProductosLin"), QStringLiteral("NEW.CodDiario"), kColumnasMovimiento));
    RegisterRowTrigger(CabeceraDiario());
}

} // namespace stock
