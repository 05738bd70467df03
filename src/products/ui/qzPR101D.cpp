/*
 * Asks for a destination kit and company on an option sheet and passes them, with the source kit,
 * to DuplicarConjunto. mfOnCreate has to come first, because it adds the two sheet nodes that the
 * setters, the settings methods and Execute look up by name. Execute takes the destination from
 * the sheet, while m_destino ends up holding the code the copy really used.
 */
#include "products/ui/qzPR101D.h"

#include "framework/data/kxDB.h"
#include "framework/data/kxFields.h"
#include "framework/data/kxIncidences.h"
#include "framework/data/kxMessages.h"
#include "framework/data/kxSession.h"
#include "framework/windows/kxDSheet.h"
#include "framework/windows/kxHourglass.h"
#include "framework/windows/kxModulsFactory.h"
#include "masters/dmEmpresa.h"
#include "products/pcEdicionConjuntos.h"

namespace products {

namespace {
const QString kCodigo = QStringLiteral("Codigo");
const QString kEmpresaDestino = QStringLiteral("EmpresaDestino");
} // namespace

void TqzPR101D::mfOnCreate()
{
    TkxModuleOptionsForm::mfOnCreate();
    SetButtonsMode(1);
    SetTitle(QStringLiteral("Duplicar Conjunto"));
    OptionSheet->Add(QStringLiteral("Cód. Conjunto Destino"), kCodigo, ntString)->LookupModule = QStringLiteral("TqzPR010");
    OptionSheet->Add(QStringLiteral("Empresa Destino"), kEmpresaDestino, ntInteger)->LookupListClass =
        LookUpListClassOf<masters::TluEmpresa>();
    // The opener's values: the source kit, or (source, destination, company).
    const Variant input = Link().InputValue;
    if (input.IsArray()) {
        const VariantList values = input.ToArray();
        m_origen = values.value(0).ToString();
        m_destino = values.value(1).ToString();
    } else if (!input.IsEmpty()) {
        m_origen = input.ToString();
    }
}

// The remembered company is set first so that the opener's can override it. With the input ("A1",
// "B2", 3) the sheet shows B2 and company 3; if the third value is empty, the remembered company
// stays. A list also switches AbrirResultado off, so such an opener gets no kit window or message.
void TqzPR101D::LoadUserSettings()
{
    TkxModuleOptionsForm::LoadUserSettings();
    SetEmpresaDestino(ReadUserInteger(kEmpresaDestino, 0));
    const Variant input = Link().InputValue;
    if (input.IsArray()) {
        const VariantList values = input.ToArray();
        SetConjuntoDestino(values.value(1).ToString());
        if (!values.value(2).IsEmpty()) SetEmpresaDestino(static_cast<int>(values.value(2).ToInt()));
        AbrirResultado = false;
    }
}

void TqzPR101D::SaveUserSettings()
{
    TkxModuleOptionsForm::SaveUserSettings();
    const Variant v = OptionSheet->NodeByName(kEmpresaDestino)->GetValue();
    WriteUserInteger(kEmpresaDestino, v.IsEmpty() ? 0 : static_cast<int>(v.ToInt()));
}

void TqzPR101D::SetConjuntoDestino(const QString& codigo)
{
    OptionSheet->NodeByName(kCodigo)->SetValue(Variant(codigo));
}

void TqzPR101D::SetEmpresaDestino(int empresa)
{
    OptionSheet->NodeByName(kEmpresaDestino)->SetValue(Variant(empresa));
}

// An empty company is passed as 0, which the check further down treats like the current one. When
// there are incidences they are listed and the method returns without a modal result, so the
// dialog is not closed as accepted.
void TqzPR101D::Execute()
{
    TkxHourglass wait;
    TDuplicacionConjunto d;
    d.Origen = m_origen;
    const Variant codigo = OptionSheet->NodeByName(kCodigo)->GetValue();
    d.Destino = codigo.IsEmpty() ? QString() : codigo.ToString();
    const Variant empresa = OptionSheet->NodeByName(kEmpresaDestino)->GetValue();
    d.EmpresaDestino = empresa.IsEmpty() ? 0 : static_cast<int>(empresa.ToInt());
    DuplicarConjunto(*Connection(), d);
    m_destino = d.DestinoUsado;
    if (!d.Incidencias.isEmpty()) {
        TkxIncidenceCollection incidencias;
        for (const QString& text : d.Incidencias) incidencias.Add(text, kxIncidenceError);
        incidencias.Show();
        return;
    }
    WriteUserInteger(kEmpresaDestino, d.EmpresaDestino);
    if (AbrirResultado) {
        // The kit window is opened just for a copy in the current company. With company 1 active,
        // destinations 0 and 1 open it, while 3 gives the message.
        if (d.EmpresaDestino != 0 && d.EmpresaDestino != CurrentCompany()) {
            ShowMessageKind(QStringLiteral("Se ha creado el Conjunto : ") + d.DestinoUsado + QStringLiteral(" en la Empresa: ") +
                                QString::number(d.EmpresaDestino),
                            QString(), TMsgDlgType::mtInformation);
        } else if (TkxModuleForm* kit = CreateModule(QStringLiteral("TqzPR101"), this)) {
            kit->Link().InputValue = Variant(d.DestinoUsado);
            kit->Link().SetInputKind(QStringLiteral("PK"));
            kit->ShowModuleModal();
            FreeModule(kit);
        }
    }
    SetModalResult(mrOk);
}

} // namespace products
