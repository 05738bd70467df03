/*
 * Edits an invoice's VAT rows and keeps its VAT amount and total in step with them. The base grid
 * settles which invoice component is used and reselects the rows when that invoice moves. Around
 * each row change TqzPV403 re-posts the invoice first and recalculates it afterwards, while two
 * flags keep these steps from triggering each other or reloading the rows midway.
 */
#include "purchases/ui/qzPV403.h"

#include "documents/ui/documentsVentana.h"
#include "framework/data/kxConnectionCopy.h"
#include "framework/data/kxDBComponent.h"
#include "framework/data/kxDataSet.h"
#include "framework/data/kxMessages.h"
#include "purchases/dmFacturasCompras.h"
#include "purchases/pcIVAFacturaCompras.h"

namespace purchases {

// ------------------------------------------------------------ the invoice's grids

void TqzFacturaComprasGrid::PrepararFactura()
{
    // The cast gives null when there is no caller or it is another type, and the window then
    // creates its own component.
    dcFacturas = dynamic_cast<TdcFacturasCompras*>(Link().Caller.data());
    m_propia = dcFacturas == nullptr;
    if (m_propia) {
        m_conexion = NewConnectionLike(*Connection(), this);
        dcFacturas = CreateDataComponent<TdcFacturasCompras>(this, m_conexion);
    } else {
        SetSharedDataSet(true);
    }
}

void TqzFacturaComprasGrid::SeguirFactura(TkxDataComponent* detalle, std::function<void()> cargar, std::function<bool()> seguir)
{
    m_cargar = std::move(cargar);
    detalle->SetMasterDataSet(dcFacturas->Query());
    // An empty seguir means the rows are reloaded on every change of the invoice.
    detalle->OnMasterChange = [this, seguir = std::move(seguir)](TkxDataComponent*) {
        if (!seguir || seguir()) m_cargar();
    };
}

QString TqzFacturaComprasGrid::NumeroFactura() const
{
    if (!dcFacturas->GetActive() || dcFacturas->IsEmpty()) return QString();
    return dcFacturas->FieldByName(QStringLiteral("Numero"))->AsString();
}

void TqzFacturaComprasGrid::OpenData()
{
    TkxModuleFormGrid::OpenData();
    // A shared invoice is left on the record its owner shows. The rows are then loaded directly,
    // without asking seguir.
    if (m_propia) dcFacturas->SelectByPK(Variant(documents::TextoClaveDocumento(Link().InputValue)));
    if (m_cargar) m_cargar();
}

void TqzFacturaComprasGrid::SelectPorNumero(TkxDataComponent* detalle, const QString& orden)
{
    detalle->SelectWhere({QStringLiteral("Numero")}, 0, orden, VarArrayOf({Variant(NumeroFactura())}),
                         VarArrayOf({Variant(QStringLiteral("="))}));
}

// ------------------------------------------------------------ VAT

void TqzPV403::mfOnCreate()
{
    PrepararFactura();
    // Uses the invoice's connection, which may differ from the window's own, so rows and invoice
    // are written through the same one.
    dcIVA = CreateDataComponent<TdcFacturasComprasIVA>(this, dcFacturas->Connection());
    // Re-posting or recalculating can itself signal a change of the invoice; reloading then would
    // replace the rows while one of them is being inserted, edited or deleted.
    SeguirFactura(dcIVA, [this] { SelectIVA(); }, [this] { return !m_repostando && !m_recalculando; });
    TDataSet* ds = dcIVA->DataSet();
    ds->BeforeInsert = [this](TDataSet*) { RepostarFactura(); };
    ds->BeforeEdit = [this](TDataSet*) { RepostarFactura(); };
    ds->BeforeDelete = [this](TDataSet*) { RepostarFactura(); };
    ds->AfterPost = [this](TDataSet*) { RecalcularTotal(); };
    ds->AfterDelete = [this](TDataSet*) { RecalcularTotal(); };

    SetTitle(QStringLiteral("IVA"));
    DataSets().Add(dcFacturas->Query());
    DataSets().Add(dcIVA->Query());
    SetDataSet(dcFacturas->Query());
    SetGridDataSet(dcIVA->Query());
    SetCaptionFields(QStringLiteral("Numero;Nombre"));
    SetDefaultColumns(QStringLiteral("Base;PorcIVA;CuotaIVA;PorcRE;CuotaRE;Tipo"));
}

void TqzPV403::SelectIVA() { SelectPorNumero(dcIVA, QStringLiteral("Tipo")); }

void TqzPV403::RepostarFactura()
{
    if (m_recalculando) return;
    m_repostando = true;
    // Clears the flag on exceptions too, for instance when the invoice's edit check refuses; left
    // set, it would stop the rows from following the invoice.
    struct Fin {
        bool& flag;
        ~Fin() { flag = false; }
    } fin{m_repostando};
    dcIVA->RepostMaster();
}

void TqzPV403::RecalcularTotal()
{
    if (m_recalculando) return;
    m_recalculando = true;
    struct Fin {
        bool& flag;
        ~Fin() { flag = false; }
    } fin{m_recalculando};
    // Runs with m_recalculando set, so a row posted by this save does not start a second
    // recalculation or another re-post.
    SaveData();
    // Quotas of 21.00 and 4.00 give the invoice a VAT amount of 25.00. When the adjustment returns
    // false, the check of the bills is skipped as well.
    if (!AjustarImporteIVA(*dcFacturas, SumaCuotasIVA(dcIVA->DataSet()))) return;
    if (const QString aviso = AvisoEfectosFactura(*dcFacturas); !aviso.isEmpty()) ShowWarning(aviso);
}

} // namespace purchases
