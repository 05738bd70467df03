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
    nota.CodigoOrigen = QStringLiteral("C.ComProveedor");
    nota.NombreOrigen = QStringLiteral("SUBSTR(C.ComNombre, 1, 50)");
    nota.CosteMedio = QStringLiteral("COALESCE(L.PrecioNetoDL, 0)");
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
    nota.LineaSet = QStringLiteral("PrecioNeto = COALESCE(NEW.PrecioNetoDL, 0), CosteMedio = COALESCE(NEW.PrecioNetoDL, 0), "
                                   "Importe = COALESCE(NEW.ImporteDL, 0)");
    nota.CabeceraEnSitio = {QStringLiteral("ComProveedor"), QStringLiteral("ComNombre")};
    nota.CabeceraSet = QStringLiteral("CodigoOrigen = NEW.ComProveedor, NombreOrigen = SUBSTR(NEW.ComNombre, 1, 50)");
    nota.VersionEnSitio = kEnSitioVersion;
    for (const TkxRowTriggerDecl& t : stock::TriggersMovimientosNota(nota)) RegisterRowTrigger(t);
}

} // namespace purchases
