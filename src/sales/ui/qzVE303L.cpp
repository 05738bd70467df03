#include "sales/ui/qzVE303L.h"

#include "framework/data/kxDataSet.h"
#include "framework/data/kxMessages.h"
#include "framework/data/kxSession.h"
#include "framework/windows/kxDBGrids.h"
#include "sales/dmAlbaranesVentas.h"
#include "sales/ui/embalajesTotales_p.h"

namespace sales {

namespace {


// Runs `visit` on every ticked row in the order of the selection list, the
// grid standing still, and puts the cursor back where it was.
template <typename Visit>
void RecorrerMarcadas(TDataSet* ds, const TBookmarkList& seleccion, Visit visit)
{
    if (!ds || !ds->Active() || ds->IsEmpty()) return;
    const int recNo = ds->RecNo();
    ds->DisableControls();
    struct TRestore {
        TDataSet* ds;
        int recNo;
        ~TRestore()
        {
            if (recNo > 0 && recNo <= ds->RecordCount()) ds->SetRecNo(recNo);
            ds->EnableControls();
        }
    } restore{ds, recNo};
    for (int i = 0; i < seleccion.Count(); ++i)
        if (seleccion.GotoBookmark(seleccion.Item(i))) visit(*ds);
}

} // namespace

void TqzVE303L::mfOnCreate()
{
    dcLineas = CreateDataComponent<TdcAlbaranesVentasLinExt>(this, Connection());
    SetTitle(QStringLiteral("Lineas Albarán"));
    SetDefaultColumns(QStringLiteral("Producto;Descripcion;UnidadMedida;CantPorEnvase;Envases;CALEnvasesAsignados;CALEnvasesPendientes;"));
    DataSets().Add(dcLineas->Query());
    SetDataSet(dcLineas->Query());
    SetCaptionFields(QStringLiteral("Numero"));
    TkxModuleFormGridMultiSelect::mfOnCreate();
    AddOkMenu();
    SetTotalsVisible(true);
}

void TqzVE303L::OpenData()
{
    dcLineas->SelectPdtesEmbalar(CurrentCompany(), Link().InputValue.ToString());
    TkxModuleFormGridMultiSelect::OpenData();
    dcLineas->First();
    CalcTotales();
}

void TqzVE303L::OpenRecord() { SetModalResult(mrOk); }

void TqzVE303L::SelectionChanged() { CalcTotales(); }

void TqzVE303L::CalcTotales()
{
    m_totales.Clear();
    RecorrerMarcadas(dcLineas->Query(), Selection(), [this](TDataSet& ds) {
        AddTotalEnbalaje(ds.FieldByName(QStringLiteral("UnidadMedida"))->AsString(),
                         ds.FieldByName(QStringLiteral("CALEnvasesPendientes"))->AsCurrency(), m_totales);
    });
    MostrarTotalesEmbalaje(TotalsBar, m_totales, kBlancosTotalEmbalaje);
}

QList<TLineaEmbalaje> TqzVE303L::Marcadas() const
{
    QList<TLineaEmbalaje> lineas;
    RecorrerMarcadas(dcLineas->Query(), Selection(), [&lineas](TDataSet& ds) {
        lineas.append({ds.FieldByName(QStringLiteral("Linea"))->AsInteger(),
                       ds.FieldByName(QStringLiteral("CALEnvasesPendientes"))->AsCurrency()});
    });
    return lineas;
}

} // namespace sales
