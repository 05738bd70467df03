/*
 * Copies a product under another code or into another company and then shows the user the result.
 * The two option rows hold the input: LoadUserSettings restores the company, Proponer derives a
 * code from it, and Execute reads both back from the sheet by node name. m_origen has to be set
 * before ModuleShown, since the proposal and the copy both use it. Execute hands one structure to
 * stock::DuplicarProducto and reads the outcome from that same structure.
 */
#include "products/ui/qzPR002D.h"

#include "framework/data/kxExceptions.h"
#include "framework/data/kxMessages.h"
#include "framework/data/kxSession.h"
#include "framework/windows/kxDSheet.h"
#include "framework/windows/kxHourglass.h"
#include "framework/windows/kxModulsFactory.h"
#include "masters/dmEmpresa.h"
#include "stock/pcSincronizarProductos.h"

namespace products {

namespace {
const QString kPR002DCodigo = QStringLiteral("Codigo");
const QString kPR002DEmpresa = QStringLiteral("EmpresaDestino");
} // namespace

void TqzPR002D::mfOnCreate()
{
    TkxModuleOptionsForm::mfOnCreate();
    SetButtonsMode(1);
    SetTitle(QStringLiteral("Duplicar Producto"));
    TkxDataSheetNode* codigo = OptionSheet->Add(QStringLiteral("Cód. Producto Destino"), kPR002DCodigo, ntString);
    codigo->LookupModule = QStringLiteral("TqzPR010");
    TkxDataSheetNode* empresa = OptionSheet->Add(QStringLiteral("Empresa Destino"), kPR002DEmpresa, ntInteger);
    empresa->LookupListClass = [](QObject* owner) -> TkxLookUpList* { return new masters::TluEmpresa(owner); };
    // A change of company proposes the code again, which replaces a code already typed in the row.
    empresa->OnChange = [this](TkxDataSheetNode*) { Proponer(); };
}

void TqzPR002D::LoadUserSettings()
{
    TkxModuleOptionsForm::LoadUserSettings();
    OptionSheet->NodeByName(kPR002DEmpresa)->SetValue(Variant(ReadUserInteger(kPR002DEmpresa, 0)));
}

void TqzPR002D::SaveUserSettings()
{
    TkxModuleOptionsForm::SaveUserSettings();
    WriteUserInteger(kPR002DEmpresa, EmpresaDestino());
}

int TqzPR002D::EmpresaDestino() const
{
    const Variant v = OptionSheet->NodeByName(kPR002DEmpresa)->GetValue();
    // An empty row counts as company 0, the same default LoadUserSettings uses when nothing is
    // stored.
    return v.IsEmpty() ? 0 : v.ToInt();
}

void TqzPR002D::ModuleShown()
{
    TkxModuleOptionsForm::ModuleShown();
    Proponer();
}

void TqzPR002D::Proponer()
{
    OptionSheet->NodeByName(kPR002DCodigo)->SetValue(Variant(stock::PropuestaCodigoDestino(EmpresaDestino(), m_origen)));
}

void TqzPR002D::Execute()
{
    stock::TDuplicacionProducto d;
    d.Origen = m_origen;
    const Variant destino = OptionSheet->NodeByName(kPR002DCodigo)->GetValue();
    d.Destino = destino.IsEmpty() ? QString() : destino.ToString();
    d.EmpresaDestino = EmpresaDestino();
    Incidencias.Clear();
    try {
        // The hourglass lives only inside the try block, so it is gone before the incidence list
        // or the kit question appears.
        TkxHourglass hourglass;
        stock::DuplicarProducto(Connection(), d);
    } catch (const EStop& e) {
        // The copy runs in one transaction: nothing of it was written.
        Incidencias.Add(KxExceptionMessage(e), kxIncidenceError);
        Incidencias.Show();
        SetModalResult(mrOk);
        return;
    }
    // Codigo, Copiado, Conjunto and Empresa are not set above: the call fills them in. Codigo can
    // differ from the requested Destino, because an automatic code is only settled during the
    // copy.
    m_destino = d.Codigo;
    if (d.Copiado && d.Conjunto &&
        ConfirmYesNo(QStringLiteral("El Producto Origen es un Conjunto. ¿Desea incluir también sus componentes?"))) {
        // The kit duplication copies the lines (source kit, destination kit
        // and company), without opening the kit afterwards.
        if (TkxModuleForm* kit = CreateModule(QStringLiteral("TqzPR101D"), this)) {
            kit->Link().InputValue = Variant(VariantList{Variant(m_origen), Variant(d.Codigo), Variant(d.EmpresaDestino)});
            kit->ShowModuleModal();
            FreeModule(kit);
        }
    }
    if (Incidencias.Count() > 0) {
        Incidencias.Show();
    } else if (d.Copiado) {
        // The card opens only when the copy lies in the session's company. With company 1 current
        // and the copy in company 2, the user gets just the message.
        if (d.Empresa != CurrentCompany()) {
            ShowMessageKind(QStringLiteral("Se ha creado/modificado el Producto: ") + d.Codigo + QStringLiteral(" en la Empresa: ") +
                                QString::number(d.Empresa),
                            QString(), TMsgDlgType::mtInformation);
        } else if (TkxModuleForm* card = CreateModule(QStringLiteral("TqzPR002"), this)) {
            card->Link().InputValue = Variant(d.Codigo);
            card->Link().SetInputKind(QStringLiteral("PK"));
            card->ShowModuleModal();
            FreeModule(card);
        }
    }
    SetModalResult(mrOk);
}

} // namespace products
