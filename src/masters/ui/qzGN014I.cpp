/*
 * Shows the inspections of one warehouse as master and detail: the warehouse query is the main
 * data set and the inspections query feeds the grid. OpenData reads the warehouse only when the
 * window created it, and both OpenData and a change of master reload the grid through
 * LoadInspections.
 */
#include "masters/ui/qzGN014I.h"

#include "products/dmAlmacenes.h"

#include <QMenu>

namespace masters {

using products::TdcAlmacenes;
using products::TdcAlmacenesInspecciones;

void TqzGN014I::mfOnCreate()
{
    SetTitle(QStringLiteral("Inspecciones Almacen"));
    // The cast gives null when there is no caller or it is not a warehouse component; the window
    // then needs a component of its own.
    dcAlmacenes = dynamic_cast<TdcAlmacenes*>(Link().Caller.data());
    m_ownMaster = dcAlmacenes == nullptr;
    if (m_ownMaster) dcAlmacenes = CreateDataComponent<TdcAlmacenes>(this, Connection());
    dcInspecciones = CreateDataComponent<TdcAlmacenesInspecciones>(this, dcAlmacenes->Connection());
    dcInspecciones->SetMasterDataSet(dcAlmacenes->Query());
    dcInspecciones->OnMasterChange = [this](TkxDataComponent*) { LoadInspections(); };
    DataSets().Add(dcAlmacenes->Query());
    DataSets().Add(dcInspecciones->Query());
    SetDataSet(dcAlmacenes->Query());
    if (!m_ownMaster) SetSharedDataSet(true);
    SetGridDataSet(dcInspecciones->Query());
    SetDefaultColumns(QStringLiteral("Fecha;PorcImpurezas;PorcHumedad;PorcAcidez;CALAnalisis;Comentario;"));
    SetCaptionFields(QStringLiteral("Codigo;Descripcion"));
    QMenu* menu = AddMenu(QStringLiteral("&Analisis"), QStringLiteral("mnuAnalisis"));
    actAnalisis = menu->menuAction();
    connect(actAnalisis, &QAction::triggered, this, [this] { ShowAnalyses(); });
}

void TqzGN014I::OpenData()
{
    if (m_ownMaster) dcAlmacenes->SelectByPK(Link().InputValue);
    LoadInspections();
}

void TqzGN014I::LoadInspections()
{
    // Without an open warehouse there is no code to select by.
    if (!dcAlmacenes->GetActive()) return;
    dcInspecciones->SelectOfWarehouse(dcAlmacenes->FieldByName(QStringLiteral("Codigo"))->AsString());
}

void TqzGN014I::ShowAnalyses()
{
    dcInspecciones->AbrirAnalisis();
}

} // namespace masters
