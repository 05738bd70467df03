/*
 * Opens the two purchase statistics windows, which share one report class and differ only in title
 * and in the flag that groups by supplier. Each window opens its own connection before the report
 * receives it.
 */
#include "purchases/ui/qzPV505.h"

#include "framework/data/kxDBConnection.h"
#include "purchases/ui/qrEstadistica.h"

namespace purchases {

namespace {

TqrEstadistica* NuevaEstadistica(TkxModuleLinesReport* window, bool porProveedor)
{
    auto* conexion = new TkxConnection(window);
    conexion->Open();
    return new TqrEstadistica(window, conexion, porProveedor);
}

} // namespace

void TqzPV505::mfOnCreate()
{
    SetTitle(QStringLiteral("Estadística Compras Productos"));
    report = NuevaEstadistica(this, false);
    SetReport(report);
}

void TqzPV506::mfOnCreate()
{
    SetTitle(QStringLiteral("Estadística por Proveedor"));
    report = NuevaEstadistica(this, true);
    SetReport(report);
}

} // namespace purchases
