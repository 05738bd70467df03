#include "purchases/purchasesMovimientos.h"

#include "stock/stockMovimientosNotas.h"

namespace purchases {

namespace {

// The version of the database that brought the triggers.
constexpr int kMovimientosVersion = 61;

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
    for (const TkxRowTriggerDecl& t : stock::TriggersMovimientosNota(nota)) RegisterRowTrigger(t);
}

} // namespace purchases
