/*
 * Shows the analyses of one inspection and creates them when there are none. The inspection comes
 * from the caller or from the link's key, and LoadAnalyses runs from OpenData and on each master
 * change. It compares warehouse and date with m_loaded, selects the rows, and seeds them from
 * dcCodigosAnalisis if the selection reports none.
 */
#include "masters/ui/qzGN014A.h"

#include "masters/dmAuxiliaresProductos.h"
#include "products/dmAlmacenes.h"

namespace masters {

using products::TdcAlmacenesInspecciones;
using products::TdcAlmacenesInspeccionesAnalisis;

void TqzGN014A::mfOnCreate()
{
    SetTitle(QStringLiteral("Analisis Almacen"));
    dcInspecciones = dynamic_cast<TdcAlmacenesInspecciones*>(Link().Caller.data());
    m_ownMaster = dcInspecciones == nullptr;
    if (m_ownMaster) dcInspecciones = CreateDataComponent<TdcAlmacenesInspecciones>(this, Connection());
    dcAnalisis = CreateDataComponent<TdcAlmacenesInspeccionesAnalisis>(this, dcInspecciones->Connection());
    dcCodigosAnalisis = CreateDataComponent<TdcCodigosAnalisis>(this, dcInspecciones->Connection());
    dcAnalisis->SetMasterDataSet(dcInspecciones->Query());
    dcAnalisis->OnMasterChange = [this](TkxDataComponent*) { LoadAnalyses(); };
    DataSets().Add(dcInspecciones->Query());
    DataSets().Add(dcAnalisis->Query());
    SetDataSet(dcInspecciones->Query());
    if (!m_ownMaster) SetSharedDataSet(true);
    SetGridDataSet(dcAnalisis->Query());
    SetDefaultColumns(QStringLiteral("Analisis;Valor"));
    SetCaptionFields(QStringLiteral("Almacen;Fecha"));
}

void TqzGN014A::OpenData()
{
    // Has to come before SelectByPK, which can already run LoadAnalyses through OnMasterChange;
    // clearing afterwards would make the call below read the rows a second time.
    m_loaded.clear();
    if (m_ownMaster) dcInspecciones->SelectByPK(Link().InputValue);
    LoadAnalyses();
}

void TqzGN014A::LoadAnalyses()
{
    if (!dcInspecciones->GetActive() || dcInspecciones->IsEmpty()) return;
    const QString almacen = dcInspecciones->FieldByName(QStringLiteral("Almacen"))->AsString();
    const QDateTime fecha = dcInspecciones->FieldByName(QStringLiteral("Fecha"))->AsDateTime();
    // A change of the master's record, not the same one again (opening an
    // own master already loaded it: the rows just written keep their order).
    const QString key = almacen + u'\t' + fecha.toString(Qt::ISODateWithMs);
    // The time is part of the key, so inspections of one warehouse at 09:00 and 17:00 on the same
    // day count as different. The tab keeps a key from ever equalling the cleared m_loaded.
    if (key == m_loaded && dcAnalisis->GetActive()) return;
    m_loaded = key;
    if (dcAnalisis->SelectOfInspection(almacen, fecha)) return;
    dcAnalisis->SeedAnalyses(dcCodigosAnalisis);
    // Returns to the first row once the seeding is done.
    dcAnalisis->First();
}

} // namespace masters
