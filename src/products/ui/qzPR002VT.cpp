/*
 * Runs the common variant grid in price mode, with its own columns and an action that generates
 * barcodes. Loading and saving are left to the base class; saving from here also closes the
 * window.
 */
#include "products/ui/qzPR002VT.h"

#include "framework/windows/kxHourglass.h"
#include "products/dmVariantes.h"
#include "products/puAumentarTarifas.h"

#include <QAction>
#include <QMenu>

namespace products {

void TqzPR002VT::mfOnCreate()
{
    CheckPermisoCambiarTarifas();
    TqzPR002BaseV::mfOnCreate();
    SetTitle(QStringLiteral("Variantes"));
    SetCaptionFields(QStringLiteral("Codigo;Nombre"));
    SetDefaultColumns(QStringLiteral(
        "Variante;PrecioCoste;DtoCoste1;DtoCoste2;PrecioVenta;PrecioVentaConIVA;DtoVenta;CodBarras;Referencia;StockTotal;"));
    SetModo(kModoPrecios);
    QMenu* acciones = AddMenu(QStringLiteral("Acciones"), QStringLiteral("mnuAcciones"));
    AddAction(QStringLiteral("Generar Códigos de Barras"), acciones, 0, QStringLiteral("actGenerarCodigos"), QString(), [this] {
        TkxHourglass hourglass;
        Variantes()->GenerarCodigosBarras();
    });
}

void TqzPR002VT::CargarVariantes()
{
    TqzPR002BaseV::CargarVariantes();
    if (actSaveAndClose) actSaveAndClose->setEnabled(true);
}

void TqzPR002VT::PostPendingChanges()
{
    // The base class saves first: if it throws, the result is not set and the window stays open
    // with the user's changes.
    TqzPR002BaseV::PostPendingChanges();
    SetModalResult(1);
    close();
}

} // namespace products
