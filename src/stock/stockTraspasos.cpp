#include "stock/stockTraspasos.h"

#include "framework/data/kxDBCommand.h"
#include "framework/data/kxDBConnection.h"
#include "framework/data/kxRowTriggers.h"
#include "framework/data/kxSchema.h"
#include "stock/stockMovimientosNotas.h"
#include "stock/stockSchema.h"

namespace stock {

namespace {

// The version of the database that brought the transfers and their
// triggers.
constexpr int kTraspasosVersion = 41;

// The movements of the lines `where` picks (alias L, the transfer C): for
// each line with a product and units, an exit (Tipo 1) from its origin
// warehouse and an entry (Tipo 0) into its destination, on the transfer's
// date, at the line's net price, its amount the units at that price.
QString InsertarMovimientos(const QString& where)
{
    const auto mov = [&](int tipo, const char* almacen) {
        return QStringLiteral(
                   "INSERT INTO Movimientos (Empresa, Producto, Atributo1, Atributo2, Atributo3, Atributo4, Almacen, Fecha, "
                   "Tipo, NumeroSerie, FechaCaducidad, Origen, NombreOrigen, Unidades, Cantidad, UnidadMedida, PrecioNeto, "
                   "Importe, Envases, CantPorEnvase, Documento, DocumentoLin, FechaActualizado, Proyecto) "
                   "SELECT L.Empresa, L.Producto, L.Atributo1, L.Atributo2, L.Atributo3, L.Atributo4, L.%2, C.Fecha, %1, "
                   "L.NumeroSerie, L.FechaCaducidad, 2, C.DocumentoExterno, L.Unidades, COALESCE(L.Cantidad, 0), "
                   "L.UnidadMedida, COALESCE(L.PrecioNeto, 0), COALESCE(L.Importe, 0), L.Envases, L.CantPorEnvase, "
                   "L.Numero, L.Linea, {NOW}, C.Proyecto "
                   "FROM TraspasosProductosLin L "
                   "JOIN TraspasosProductosCab C ON (C.Empresa = L.Empresa AND C.Numero = L.Numero) "
                   "WHERE %3 AND L.Producto IS NOT NULL AND L.Producto <> '' AND L.Unidades IS NOT NULL "
                   "AND L.Unidades <> 0 AND L.%2 IS NOT NULL AND L.%2 <> '';")
            .arg(tipo)
            .arg(QLatin1String(almacen), where);
    };
    return mov(1, "AlmacenOrigen") + u' ' + mov(0, "AlmacenDestino");
}

QString BorrarMovimientos(const QString& row, const QString& lineCondition)
{
    return QStringLiteral("DELETE FROM Movimientos WHERE Empresa = %1.Empresa AND Origen = 2 AND Documento = %1.Numero%2;")
        .arg(row, lineCondition);
}

// The columns of a line whose change writes its movements again (a change
// of its price alone is written into them in place).
const QStringList kColumnasMovimientos{
    QStringLiteral("Numero"),       QStringLiteral("Linea"),          QStringLiteral("Producto"),
    QStringLiteral("Atributo1"),    QStringLiteral("Atributo2"),      QStringLiteral("Atributo3"),
    QStringLiteral("Atributo4"),    QStringLiteral("AlmacenOrigen"),  QStringLiteral("AlmacenDestino"),
    QStringLiteral("NumeroSerie"),  QStringLiteral("FechaCaducidad"), QStringLiteral("Unidades"),
    QStringLiteral("Cantidad"),     QStringLiteral("UnidadMedida"),   QStringLiteral("Envases"),
    QStringLiteral("CantPorEnvase")};

TkxRowTriggerDecl Lineas()
{
    TkxRowTriggerDecl t;
    t.Name = QStringLiteral("TraspasosProductosLin_Movimientos");
    t.Table = QStringLiteral("TraspasosProductosLin");
    const QString nueva = QStringLiteral("NEW"), vieja = QStringLiteral("OLD");
    t.OnInsert = InsertarMovimientos(LineaDe(nueva));
    t.OnUpdate = BorrarMovimientos(vieja, DeLinea(vieja)) + u' ' + InsertarMovimientos(LineaDe(nueva));
    t.OnDelete = BorrarMovimientos(vieja, DeLinea(vieja));
    // Its price-only changes are the next declaration's.
    t.UpdateOf = kColumnasMovimientos;
    t.Version = kTraspasosVersion;
    t.RewrittenIn = kPrecioEnSitioVersion;
    return t;
}

// A transfer whose number, date, external document or project changes gets
// the movements of its lines again; a deleted transfer takes them with it.
TkxRowTriggerDecl Cabecera()
{
    TkxRowTriggerDecl t;
    t.Name = QStringLiteral("TraspasosProductosCab_Movimientos");
    t.Table = QStringLiteral("TraspasosProductosCab");
    const QString nueva = QStringLiteral("NEW"), vieja = QStringLiteral("OLD");
    t.OnUpdate = BorrarMovimientos(vieja, QString()) + u' ' + BorrarMovimientos(nueva, QString()) + u' ' +
                 InsertarMovimientos(QStringLiteral("L.Empresa = NEW.Empresa AND L.Numero IN (OLD.Numero, NEW.Numero)"));
    t.OnDelete = BorrarMovimientos(vieja, QString());
    t.UpdateOf = {QStringLiteral("Numero"), QStringLiteral("Fecha"), QStringLiteral("DocumentoExterno"),
                  QStringLiteral("Proyecto")};
    t.Version = kTraspasosVersion;
    return t;
}

} // namespace

void RegisterMovimientosTraspasos()
{
    RegisterRowTrigger(Lineas());
    RegisterRowTrigger(PreciosEnSitio(QStringLiteral("TraspasosProductosLin"), QStringLiteral("2"), kColumnasMovimientos));
    RegisterRowTrigger(Cabecera());
}

void RenumerarTraspaso(TkxConnection& connection, int empresa, const QString& numero, const QString& nuevo)
{
    // The header's columns, its number taken from the parameter.
    QStringList columnas, valores;
    for (const TkxColumnDecl& c : stock::Table(QStringLiteral("TraspasosProductosCab")).Columns) {
        columnas << c.Name;
        valores << (c.Name == QLatin1String("Numero") ? QStringLiteral(":NUEVO") : c.Name);
    }
    const QString donde = QStringLiteral(" WHERE Empresa = :EMPRESA AND Numero = :NUMERO");
    const QString sentencias[] = {
        QStringLiteral("INSERT INTO TraspasosProductosCab (%1) SELECT %2 FROM TraspasosProductosCab")
                .arg(columnas.join(QStringLiteral(", ")), valores.join(QStringLiteral(", "))) + donde,
        // The lines' movements follow their number (their triggers).
        QStringLiteral("UPDATE TraspasosProductosLin SET Numero = :NUEVO") + donde,
        // The contents follow their package by its key.
        QStringLiteral("UPDATE TraspasosProductosEmbalajes SET Numero = :NUEVO") + donde,
        QStringLiteral("DELETE FROM TraspasosProductosCab") + donde,
    };
    RunInTransaction(connection, [&] {
        for (const QString& sql : sentencias) {
            TkxDBCommand command;
            command.SetConnection(&connection);
            command.SetCommandText(sql);
            command.ParamByName(QStringLiteral("EMPRESA")).SetAsInteger(empresa);
            command.ParamByName(QStringLiteral("NUMERO")).SetAsString(numero);
            if (sql.contains(QStringLiteral(":NUEVO"))) command.ParamByName(QStringLiteral("NUEVO")).SetAsString(nuevo);
            command.Execute();
        }
    });
}

} // namespace stock
