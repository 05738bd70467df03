/*
 * Shows the analysis rows of one purchase delivery-note line in a grid, with the line as the
 * master record. mfOnCreate borrows the caller's lines component or creates one, then hangs the
 * analyses on it as detail. OpenData puts the lines on the wanted record, and moves made by
 * Navigate come back through OnMasterChange to CargarAnalisis. m_cargada remembers which line is
 * loaded, so a repeated notification for it does not reload the rows.
 */
#include "purchases/ui/qzPV302A.h"

#include "framework/data/kxDataSet.h"
#include "framework/data/kxFields.h"
#include "framework/windows/kxDlgs.h"
#include "masters/dmAuxiliaresProductos.h"
#include "purchases/dmAlbaranesCompras.h"

namespace purchases {

void TqzPV302A::mfOnCreate()
{
    SetTitle(QString::fromUtf8("Análisis Compra"));
    // The cast gives null when there is no caller or it is another kind of component, and that
    // alone decides whether the window selects its own lines.
    dcLineas = dynamic_cast<TdcAlbaranesComprasLin*>(Link().Caller.data());
    m_lineaPropia = dcLineas == nullptr;
    if (m_lineaPropia) dcLineas = CreateDataComponent<TdcAlbaranesComprasLin>(this, Connection());
    dcAnalisis = CreateDataComponent<TdcAlbaranesComprasLinAnalisis>(this, dcLineas->Connection());
    dcCodigosAnalisis = CreateDataComponent<masters::TdcCodigosAnalisis>(this, dcLineas->Connection());
    // The analyses of the line: its note and line number.
    dcAnalisis->SetMasterDataSet(dcLineas->Query());
    dcAnalisis->SetMasterFields(QStringLiteral("Numero;Linea"));
    dcAnalisis->OnMasterChange = [this](TkxDataComponent*) { CargarAnalisis(); };
    DataSets().Add(dcLineas->Query());
    DataSets().Add(dcAnalisis->Query());
    SetDataSet(dcLineas->Query());
    if (!m_lineaPropia) SetSharedDataSet(true);
    SetGridDataSet(dcAnalisis->Query());
    SetDefaultColumns(QStringLiteral("Analisis;Valor"));
    SetCaptionFields(QStringLiteral("Producto;Descripcion"));
}

void TqzPV302A::OpenData()
{
    // Forgetting the loaded key makes a reopened window read the analyses again even when it lands
    // on the same line.
    m_cargada.clear();
    if (m_lineaPropia) {
        // The lines of the note, on the line given.
        const VariantList clave = Link().InputValue.IsArray() ? Link().InputValue.Elements() : VariantList{Link().InputValue};
        dcLineas->SelectWhere({QStringLiteral("Numero")}, 0, QStringLiteral("Linea"), VariantList{clave.value(0)},
                              VariantList{Variant(QStringLiteral("="))});
        if (clave.size() > 1) dcLineas->LocatePK(Link().InputValue);
    }
    if (dcLineas->GetActive()) CargarAnalisis();
}

void TqzPV302A::CargarAnalisis()
{
    if (!dcLineas->GetActive() || dcLineas->IsEmpty() || dcLineas->GetState() == TDataSetState::Insert) return;
    const QString numero = dcLineas->FieldByName(QStringLiteral("Numero"))->AsString();
    const int linea = dcLineas->FieldByName(QStringLiteral("Linea"))->AsInteger();
    // Another line, not the same one again: the rows just written keep their
    // order.
    const QString clave = numero + u'\t' + QString::number(linea);
    if (clave == m_cargada && dcAnalisis->GetActive()) return;
    m_cargada = clave;
    if (dcAnalisis->SelectWhere({QStringLiteral("AlbaranNumero"), QStringLiteral("AlbaranLinea")}, 0, QStringLiteral("Analisis"),
                                VariantList{Variant(numero), Variant(linea)}, VariantList{Variant(QStringLiteral("=")), Variant(QStringLiteral("="))}))
        return;
    masters::AnadirAnalisisPorCodigo(*dcAnalisis, dcCodigosAnalisis);
    dcAnalisis->First();
}

void TqzPV302A::Navigate(int kind)
{
    TDataSet* ds = dcLineas->Query();
    if (!ds->Active() || ds->IsEmpty()) {
        WarningBeep();
        return;
    }
    // Comparing the record number before and after catches both ends: Prior on record 1 stays on 1
    // and beeps, and so does First when already there.
    const int antes = ds->RecNo();
    switch (kind) {
    case 0: ds->First(); break;
    case 1: ds->Prior(); break;
    case 2: ds->Next(); break;
    case 3: ds->Last(); break;
    default: return;
    }
    if (ds->RecNo() == antes) WarningBeep();
}

} // namespace purchases
