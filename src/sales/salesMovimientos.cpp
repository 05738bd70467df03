#include "sales/salesMovimientos.h"

#include "stock/stockMovimientosNotas.h"

namespace sales {

namespace {

// The version of the database that brought the triggers.
constexpr int kMovimientosAlbaranesVersion = 40;
// The version whose lines' trigger also clears the movements of the line's
// new number.
constexpr int kNotaRenumeradaVersion = 49;

} // namespace

// A sales note's line is an exit (positive units: goods leave; a negative
// line brings them back) of origin 5, at the line's cost, of the note's
// customer and project.
void RegisterMovimientosAlbaranes()
{
    stock::TMovimientosNota nota;
    nota.TablaLineas = QStringLiteral("AlbaranesVentasLin");
    nota.TablaCabecera = QStringLiteral("AlbaranesVentasCab");
    nota.Tipo = 1;
    nota.Origen = 5;
    nota.CodigoOrigen = QStringLiteral("C.VenCliente");
    nota.NombreOrigen = QStringLiteral("C.VenNombre");
    nota.CosteMedio = QStringLiteral("COALESCE(L.PrecioCosteDL, 0)");
    nota.Proyecto = QStringLiteral("C.Proyecto");
    nota.LineaCambios = {QStringLiteral("Numero"),    QStringLiteral("Linea"),          QStringLiteral("Producto"),
                         QStringLiteral("Atributo1"), QStringLiteral("Atributo2"),      QStringLiteral("Atributo3"),
                         QStringLiteral("Atributo4"), QStringLiteral("Almacen"),        QStringLiteral("NumeroSerie"),
                         QStringLiteral("FechaCaducidad"), QStringLiteral("Unidades"),  QStringLiteral("Cantidad"),
                         QStringLiteral("UnidadMedida"), QStringLiteral("PrecioNetoDL"), QStringLiteral("PrecioCosteDL"),
                         QStringLiteral("ImporteDL"), QStringLiteral("Envases"),        QStringLiteral("CantPorEnvase")};
    nota.CabeceraCambios = {QStringLiteral("Numero"),     QStringLiteral("Fecha"),     QStringLiteral("Almacen"),
                            QStringLiteral("VenCliente"), QStringLiteral("VenNombre"), QStringLiteral("Proyecto")};
    nota.VersionLineas = kNotaRenumeradaVersion;
    nota.VersionCabecera = kMovimientosAlbaranesVersion;
    for (const TkxRowTriggerDecl& t : stock::TriggersMovimientosNota(nota)) RegisterRowTrigger(t);
}

} // namespace sales
