#include "stock/stockMovimientosNotas.h"

namespace stock {

namespace {

// The movement of a line: the line's product, variant, batch, expiry date,
// units, quantity in its unit of measure, net price and amount in the
// company's currency, packages and its note's number and line; the note's
// date; the line's warehouse, else the note's. A line without product,
// without units or without any warehouse moves nothing. `where` picks the
// lines (alias L, the note C).
QString Insertar(const TMovimientosNota& n, const QString& where)
{
    return QStringLiteral(
               "INSERT INTO Movimientos (Empresa, Producto, Atributo1, Atributo2, Atributo3, Atributo4, Almacen, Fecha, "
               "Tipo, NumeroSerie, FechaCaducidad, Origen, CodigoOrigen, NombreOrigen, Unidades, Cantidad, UnidadMedida, "
               "PrecioNeto, CosteMedio, Importe, Envases, CantPorEnvase, Documento, DocumentoLin, FechaActualizado, Proyecto) "
               "SELECT L.Empresa, L.Producto, L.Atributo1, L.Atributo2, L.Atributo3, L.Atributo4, COALESCE(L.Almacen, C.Almacen), "
               "C.Fecha, %2, L.NumeroSerie, L.FechaCaducidad, %3, %4, %5, L.Unidades, COALESCE(L.Cantidad, 0), "
               "L.UnidadMedida, COALESCE(L.PrecioNetoDL, 0), %6, COALESCE(L.ImporteDL, 0), "
               "L.Envases, L.CantPorEnvase, L.Numero, L.Linea, {NOW}, %7 "
               "FROM %8 L "
               "LEFT JOIN %9 C ON (C.Empresa = L.Empresa AND C.Numero = L.Numero) "
               "WHERE %1 AND L.Producto IS NOT NULL AND L.Producto <> '' AND L.Unidades IS NOT NULL AND L.Unidades <> 0 "
               "AND COALESCE(L.Almacen, C.Almacen) IS NOT NULL;")
        .arg(where)
        .arg(n.Tipo)
        .arg(n.Origen)
        .arg(n.CodigoOrigen, n.NombreOrigen, n.CosteMedio, n.Proyecto, n.TablaLineas, n.TablaCabecera);
}

QString Borrar(const TMovimientosNota& n, const QString& row, const QString& lineCondition)
{
    return QStringLiteral("DELETE FROM Movimientos WHERE Empresa = %1.Empresa AND Origen = %3 AND Documento = %1.Numero%2;")
        .arg(row, lineCondition)
        .arg(n.Origen);
}

// The declaration (named `tabla` + "_MovimientosEnSitio") by which a row
// of `tabla` whose `enSitio` columns alone change among `cambios` gives the
// movements of its note (and line, by `donde`) the assignments `set`;
// `otras`, the declaration that writes them anew, keeps the other changes
// from the version that split them.
TkxRowTriggerDecl EnSitio(const TMovimientosNota& n, TkxRowTriggerDecl& otras, const QString& tabla, const QStringList& cambios,
                          const QStringList& enSitio, const QString& set, const QString& donde)
{
    QStringList resto = cambios;
    for (const QString& c : enSitio) resto.removeAll(c);
    otras.UpdateOf = resto;
    otras.RewrittenIn = n.VersionEnSitio;
    TkxRowTriggerDecl t;
    t.Name = tabla + QStringLiteral("_MovimientosEnSitio");
    t.Table = tabla;
    t.OnUpdate = QStringLiteral("UPDATE Movimientos SET %1, FechaActualizado = {NOW} "
                                "WHERE Empresa = NEW.Empresa AND Origen = %2 AND Documento = NEW.Numero%3;")
                     .arg(set)
                     .arg(n.Origen)
                     .arg(donde);
    t.UpdateOf = enSitio;
    t.UpdateUnchanged = resto;
    t.Version = n.VersionEnSitio;
    return t;
}

} // namespace

QString DeLinea(const QString& row) { return QStringLiteral(" AND DocumentoLin = %1.Linea").arg(row); }

QString LineaDe(const QString& row)
{
    return QStringLiteral("L.Empresa = %1.Empresa AND L.Numero = %1.Numero AND L.Linea = %1.Linea").arg(row);
}

TkxRowTriggerDecl PreciosEnSitio(const QString& tabla, const QString& origen, const QStringList& columnasMovimiento)
{
    TkxRowTriggerDecl t;
    t.Name = tabla + QStringLiteral("_Precios");
    t.Table = tabla;
    t.OnUpdate = QStringLiteral("UPDATE Movimientos SET PrecioNeto = COALESCE(NEW.PrecioNeto, 0), Importe = COALESCE(NEW.Importe, 0), "
                                "Recalcular = 1, FechaActualizado = {NOW} "
                                "WHERE Empresa = NEW.Empresa AND Origen = %1 AND Documento = NEW.Numero%2;")
                     .arg(origen, DeLinea(QStringLiteral("NEW")));
    t.UpdateOf = {QStringLiteral("Importe"), QStringLiteral("PrecioNeto")};
    t.UpdateUnchanged = columnasMovimiento;
    t.Version = kPrecioEnSitioVersion;
    return t;
}

QList<TkxRowTriggerDecl> TriggersMovimientosNota(const TMovimientosNota& n)
{
    const QString nueva = QStringLiteral("NEW"), vieja = QStringLiteral("OLD");
    TkxRowTriggerDecl lineas;
    lineas.Name = n.TablaLineas + QStringLiteral("_Movimientos");
    lineas.Table = n.TablaLineas;
    lineas.OnInsert = Insertar(n, LineaDe(nueva));
    // The movements of the line's new number and line go too: when its
    // note takes another number, the note's trigger may have written them
    // already (PostgreSQL runs it before those of the lines the new number
    // cascades to), and they would stand twice.
    lineas.OnUpdate = Borrar(n, vieja, DeLinea(vieja)) + u' ' + Borrar(n, nueva, DeLinea(nueva)) + u' ' +
                      Insertar(n, LineaDe(nueva));
    lineas.OnDelete = Borrar(n, vieja, DeLinea(vieja));
    lineas.UpdateOf = n.LineaCambios;
    // The lines of a database from before the triggers.
    lineas.Fill = Insertar(n, QStringLiteral("NOT EXISTS (SELECT 1 FROM Movimientos M WHERE M.Empresa = L.Empresa AND "
                                             "M.Origen = %1 AND M.Documento = L.Numero AND M.DocumentoLin = L.Linea)")
                                  .arg(n.Origen));
    lineas.Version = n.VersionLineas;
    QList<TkxRowTriggerDecl> enSitio;
    if (!n.LineaEnSitio.isEmpty())
        enSitio << EnSitio(n, lineas, n.TablaLineas, n.LineaCambios, n.LineaEnSitio, n.LineaSet + QStringLiteral(", Recalcular = 1"),
                           DeLinea(nueva));

    // A note whose number, date, warehouse, party or project changes gets
    // the movements of its lines again; a deleted note takes its lines'
    // movements with it.
    TkxRowTriggerDecl cabecera;
    cabecera.Name = n.TablaCabecera + QStringLiteral("_Movimientos");
    cabecera.Table = n.TablaCabecera;
    cabecera.OnUpdate = Borrar(n, vieja, QString()) + u' ' + Borrar(n, nueva, QString()) + u' ' +
                        Insertar(n, QStringLiteral("L.Empresa = NEW.Empresa AND L.Numero IN (OLD.Numero, NEW.Numero)"));
    cabecera.OnDelete = Borrar(n, vieja, QString());
    cabecera.UpdateOf = n.CabeceraCambios;
    cabecera.Version = n.VersionCabecera;
    if (!n.CabeceraEnSitio.isEmpty())
        enSitio << EnSitio(n, cabecera, n.TablaCabecera, n.CabeceraCambios, n.CabeceraEnSitio, n.CabeceraSet, QString());
    return QList<TkxRowTriggerDecl>{lineas, cabecera} + enSitio;
}

} // namespace stock
