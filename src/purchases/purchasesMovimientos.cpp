#include "purchases/purchasesMovimientos.h"

#include "stock/stockMovimientosNotas.h"

namespace purchases {

namespace {

// The version of the database that brought the triggers.
constexpr int kMovimientosVersion = 61;
// The version that writes a change of a line's price or of the note's
// supplier alone into the entries in place.
constexpr int kEnSitioVersion = 81;

} // namespace

// A purchase note's line is an entry (positive units: goods come in; a
// negative line sends them back) of origin 4 whose cost is its net price,
// of the note's supplier and of the line's project, else the note's.
void RegisterMovimientosAlbaranesCompras()
{
    stock::TMovimientosNota nota;
    nota.TablaLineas = QStringLiteral("AlbaranesComprasLin");
    nota.TablaCabecera = QStringLiteral("AlbaranesComprasCab");
    nota.Tipo = 0;
    nota.Origen = 4;
    // The movement's party and cost, over the note (or line) named: the
    // same values whether a movement is written anew or in place.
    const auto proveedor = [](const QString& fila) { return fila + QStringLiteral(".ComProveedor"); };
    const auto nombre = [](const QString& fila) { return QStringLiteral("SUBSTR(%1.ComNombre, 1, 50)").arg(fila); };
    const auto coste = [](const QString& fila) { return QStringLiteral("COALESCE(%1.PrecioNetoDL, 0)").arg(fila); };
    const QString nueva = QStringLiteral("NEW");
    nota.CodigoOrigen = proveedor(QStringLiteral("C"));
    nota.NombreOrigen = nombre(QStringLiteral("C"));
    nota.CosteMedio = coste(QStringLiteral("L"));
    nota.Proyecto = QStringLiteral("COALESCE(L.Proyecto, C.Proyecto)");
    nota.LineaCambios = {QStringLiteral("Numero"),      QStringLiteral("Linea"),          QStringLiteral("Producto"),
                         QStringLiteral("Atributo1"),   QStringLiteral("Atributo2"),      QStringLiteral("Atributo3"),
                         QStringLiteral("Atributo4"),   QStringLiteral("Almacen"),        QStringLiteral("NumeroSerie"),
                         QStringLiteral("FechaCaducidad"), QStringLiteral("Unidades"),    QStringLiteral("Cantidad"),
                         QStringLiteral("UnidadMedida"), QStringLiteral("PrecioNetoDL"),  QStringLiteral("ImporteDL"),
                         QStringLiteral("Envases"),     QStringLiteral("CantPorEnvase"),  QStringLiteral("Proyecto")};
    nota.CabeceraCambios = {QStringLiteral("Numero"),       QStringLiteral("Fecha"),     QStringLiteral("Almacen"),
                            QStringLiteral("ComProveedor"), QStringLiteral("ComNombre"), QStringLiteral("Proyecto")};
    nota.VersionLineas = kMovimientosVersion;
    nota.VersionCabecera = kMovimientosVersion;
    // A line re-priced (a header's discount applied to every line, say)
    // and a note given another supplier keep their entries.
    nota.LineaEnSitio = {QStringLiteral("PrecioNetoDL"), QStringLiteral("ImporteDL")};
    nota.LineaSet = QStringLiteral("PrecioNeto = %1, CosteMedio = %1, Importe = COALESCE(NEW.ImporteDL, 0)").arg(coste(nueva));
    nota.CabeceraEnSitio = {QStringLiteral("ComProveedor"), QStringLiteral("ComNombre")};
    nota.CabeceraSet = QStringLiteral("CodigoOrigen = %1, NombreOrigen = %2").arg(proveedor(nueva), nombre(nueva));
    nota.VersionEnSitio = kEnSitioVersion;
    for (const TkxRowTriggerDecl& t : stock::TriggersMovimientosNota(nota)) RegisterRowTrigger(t);
}

} // namespace purchases
