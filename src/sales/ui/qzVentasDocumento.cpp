#include "sales/ui/qzVentasDocumento.h"

#include "framework/data/kxDBComponent.h"
#include "framework/data/kxMessages.h"
#include "framework/windows/kxDlgs.h"
#include "framework/windows/kxGrids.h"

#include <QAction>

namespace sales {

TkxDBGrid* TqzVentasDocumento::Rejilla() const
{
    TkxGridPanel* panel = GridPanel();
    return panel ? panel->Grid() : nullptr;
}

void TqzVentasDocumento::UpdateEditActions()
{
    TkxMFData::UpdateEditActions();
    if (actFind) actFind->setEnabled(true);
    if (actGoTo) actGoTo->setEnabled(true);
    ActualizarAcciones();
}

void TqzVentasDocumento::DataChanged()
{
    TkxMFData::DataChanged();
    ActualizarAcciones();
}

void TqzVentasDocumento::StateChanged()
{
    TkxMFData::StateChanged();
    ActualizarAcciones();
}

void TqzVentasDocumento::DataReloaded()
{
    TkxMFData::DataReloaded();
    RefrescarDocumento();
    ActualizarAcciones();
}

void TqzVentasDocumento::Navigate(int kind)
{
    if (CabeceraDocumento()->Navigate(kind)) CargarDocumentoActual();
    else WarningBeep();
    ActualizarAcciones();
}

void TqzVentasDocumento::FirstActivate()
{
    TkxMFData::FirstActivate();
    if (m_recalculoPreguntado || Link().InputValue.IsEmpty() || Link().CallerField != QLatin1String("RecalcularTarifas") ||
        Numero().isEmpty())
        return;
    m_recalculoPreguntado = true;
    RecalcularLineas(ConfirmYesNo(QStringLiteral("¿Desea actualizar los precios en las líneas?"), DisplayTitle(), 1));
}

void TqzVentasDocumento::AfterShowModule()
{
    TkxMFData::AfterShowModule();
    ActualizarAcciones();
}

} // namespace sales
