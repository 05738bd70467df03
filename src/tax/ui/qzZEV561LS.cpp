/*
 * Lists the submission log of the invoice on which a header component stands and blocks edits to
 * it. The header is the link caller's or one created here, which OpenData then places on the key
 * it was given. Each move of the header reaches CargarHistorico through OnMasterChange, so
 * Navigate only has to move the header.
 */
#include "tax/ui/qzZEV561LS.h"

#include "accounting/dmZEVFacturas.h"
#include "framework/data/kxDataSet.h"
#include "framework/data/kxExceptions.h"
#include "framework/data/kxFields.h"
#include "framework/windows/kxDlgs.h"

namespace tax {

void TqzZEV561LS::mfOnCreate()
{
    TkxModuleFormGrid::mfOnCreate();
    dcCab = dynamic_cast<accounting::TdcZEVFacturasCab*>(Link().Caller.data());
    m_propia = dcCab == nullptr;
    if (m_propia) dcCab = CreateDataComponent<accounting::TdcZEVFacturasCab>(this, Connection());
    dcLog = CreateDataComponent<accounting::TdcZEVFacturasSIILog>(this, dcCab->Connection());
    dcLog->SetMasterDataSet(dcCab->Query());
    dcLog->OnMasterChange = [this](TkxDataComponent*) { CargarHistorico(); };
    // The history is the agency's answers: nothing is added, changed or
    // deleted here, and the refusal says nothing.
    TDataSet* historico = dcLog->Query();
    // These handlers stop an edit at the data set itself, even if it does not start from the grid
    // set read only below.
    const auto rehusar = [](TDataSet*) { throw EAbort(QString()); };
    historico->BeforeInsert = rehusar;
    historico->BeforeEdit = rehusar;
    historico->BeforeDelete = rehusar;
    DataSets().Add(dcCab->Query());
    DataSets().Add(historico);
    SetDataSet(dcCab->Query());
    if (!m_propia) SetSharedDataSet(true);
    SetGridDataSet(historico);
    SetTitle(QStringLiteral("Log de Registro en SII"));
    SetCaptionFields(QStringLiteral("Documento;Nombre"));
    SetDefaultColumns(QStringLiteral("FechaEnvio;Accion;Resultado;"));
    SetReadOnly(1);
    SetGridMode(1);
}

void TqzZEV561LS::OpenData()
{
    TkxModuleFormGrid::OpenData();
    // Only a header of its own is told which book it is on, and only once the invoice was found:
    // Libro 1 means issued, another value received. A caller's header keeps its own setting.
    if (m_propia && !Link().InputValue.IsEmpty() && dcCab->SelectByPK(Link().InputValue))
        dcCab->SetEmitidas(dcCab->FieldByName(QStringLiteral("Libro"))->AsInteger() == 1);
    CargarHistorico();
}

void TqzZEV561LS::CargarHistorico()
{
    // With no invoice the log is closed, so the previous invoice's rows do not stay on view.
    if (!dcCab->GetActive() || dcCab->IsEmpty()) {
        dcLog->Close();
        return;
    }
    const QStringList clave = {QStringLiteral("Ejercicio"), QStringLiteral("Libro"), QStringLiteral("Numero")};
    VariantList valores;
    VariantList operadores;
    // Values and operators are filled together, so each key field has its "=".
    for (const QString& c : clave) {
        valores << dcCab->FieldByName(c)->Value();
        operadores << Variant(QStringLiteral("="));
    }
    dcLog->SelectWhere(clave, 0, dcLog->FieldByName(QStringLiteral("FechaEnvio"))->FieldName() + QStringLiteral(" DESC"),
                       Variant(valores), Variant(operadores));
}

void TqzZEV561LS::Navigate(int kind)
{
    if (!dcCab->GetActive() || dcCab->IsEmpty() || !dcCab->Navigate(kind)) WarningBeep();
}

} // namespace tax
