/*
 * Collects the options for copying a sales document, runs the copy and shows its result.
 * TqzDuplicarVentas builds the sheet, restores and stores the destination, and moves the options
 * into a copy object in Copiar; TqzVE302DU supplies the delivery-note copy and drives the run from
 * Execute. The source number must be in NumeroOrigen before Execute, and the new number passes
 * through m_nuevoNumero from Copiar to MostrarCopia.
 */
#include "sales/ui/qzVE302DU.h"

#include "framework/data/kxExceptions.h"
#include "framework/data/kxIncidences.h"
#include "framework/data/kxMessages.h"
#include "framework/data/kxSession.h"
#include "framework/data/kxUtils.h"
#include "framework/windows/kxDSheet.h"
#include "framework/windows/kxHourglass.h"
#include "framework/windows/kxModulsFactory.h"
#include "masters/dmAuxiliaresComercial.h"
#include "masters/dmEmpresa.h"
#include "masters/dmContadores.h"
#include "sales/puDuplicarAlbaran.h"
#include "sales/ui/qzVentasDocumentoHooks_p.h"

namespace sales {

namespace {
// These name the nodes of the sheet. kSerie, kCentro and kEmpresa are also the keys of the user
// settings, so changing one of them loses the value remembered under the old name.
const QString kFecha = QStringLiteral("Fecha");
const QString kDestino = QStringLiteral("Destino");
const QString kSerie = QStringLiteral("SerieDestino");
const QString kCentro = QStringLiteral("Centro");
const QString kEmpresa = QStringLiteral("EmpresaDestino");
} // namespace

// ------------------------------------------------------------ shared

void TqzDuplicarVentas::mfOnCreate()
{
    TkxModuleOptionsForm::mfOnCreate();
    SetButtonsMode(1);
    resize(460, 250);
    OptionSheet->Add(QStringLiteral("Nueva Fecha"), kFecha, ntDate)->SetValue(Variant(CurrentDate()));
    TkxDataSheetNode* destino = OptionSheet->Add(QStringLiteral("Destino (Opcional)"), kDestino, ntGroup);
    TkxDataSheetNode* serie = OptionSheet->AddChild(destino, QStringLiteral("Serie"), ntList, kSerie);
    // The blank entry comes first so that a position in the list equals the series number: 0 is no
    // series, and position 3 holds CounterSeriesLetter(3). Reordering the items would change the
    // meaning of stored values.
    serie->Items() << QString();
    for (int n = 1; n <= 26; ++n) serie->Items() << masters::CounterSeriesLetter(n);
    serie->SetValue(Variant(0));
    TkxDataSheetNode* centro = OptionSheet->AddChild(destino, QStringLiteral("Centro"), ntString, kCentro);
    centro->LookupListClass = [](QObject* owner) { return new masters::TluCentros(owner); };
    TkxDataSheetNode* empresa = OptionSheet->AddChild(destino, QStringLiteral("Empresa"), ntInteger, kEmpresa);
    empresa->LookupListClass = [](QObject* owner) { return new masters::TluEmpresa(owner); };
    empresa->SetValue(Variant(0));
}

void TqzDuplicarVentas::LoadUserSettings()
{
    TkxModuleOptionsForm::LoadUserSettings();
    const int empresa = ReadUserInteger(kEmpresa, 0);
    const int serie = ReadUserInteger(kSerie, 0);
    const QString centro = ReadUserString(kCentro, QString());
    OptionSheet->NodeByName(kEmpresa)->SetValue(Variant(empresa));
    // A stored series outside 0 to 26 has no entry in the list, so it becomes 0; a stored 30, for
    // example, selects the blank entry.
    OptionSheet->NodeByName(kSerie)->SetValue(Variant(serie >= 0 && serie <= 26 ? serie : 0));
    OptionSheet->NodeByName(kCentro)->SetValue(Variant(centro));
    // The group is opened so that a remembered destination is seen before the copy is accepted.
    if (empresa != 0 || serie != 0 || !centro.isEmpty()) OptionSheet->NodeByName(kDestino)->Expand();
}

void TqzDuplicarVentas::SaveUserSettings()
{
    TkxModuleOptionsForm::SaveUserSettings();
    WriteUserInteger(kEmpresa, EmpresaDestino());
    WriteUserInteger(kSerie, SerieDestino());
    WriteUserString(kCentro, Centro());
}

QDate TqzDuplicarVentas::Fecha() const { return OptionSheet->NodeByName(kFecha)->GetValue().ToDateTime().date(); }

int TqzDuplicarVentas::SerieDestino() const { return OptionSheet->NodeByName(kSerie)->GetAsInteger(); }

QString TqzDuplicarVentas::Centro() const
{
    const Variant v = OptionSheet->NodeByName(kCentro)->GetValue();
    return v.IsEmpty() ? QString() : v.ToString();
}

int TqzDuplicarVentas::EmpresaDestino() const
{
    const Variant v = OptionSheet->NodeByName(kEmpresa)->GetValue();
    // An emptied field counts as 0, which MostrarCopia treats as the current company.
    return v.IsEmpty() ? 0 : static_cast<int>(v.ToInt());
}

bool TqzDuplicarVentas::Copiar(TpuDuplicarVentas& copia)
{
    // Cleared first, so that a failed run, or one that throws, cannot leave the number of an
    // earlier copy behind. Exceptions from Ejecutar are not handled here; they reach Execute.
    m_nuevoNumero.clear();
    copia.NumeroOrigen = NumeroOrigen;
    copia.Fecha = Fecha();
    copia.SerieDestino = SerieDestino();
    copia.Centro = Centro();
    copia.EmpresaDestino = EmpresaDestino();
    if (!copia.Ejecutar()) {
        copia.Incidencias().Show();
        return false;
    }
    m_nuevoNumero = copia.NuevoNumero;
    return true;
}

void TqzDuplicarVentas::MostrarCopia(const QString& creado, const QString& clase, const Variant& clave)
{
    const int empresa = EmpresaDestino();
    // Both 0 and the current company's own number lead to the document window. With company 1
    // current, destinations 0 and 1 open the copy, while 2 gives the message and returns.
    if (empresa != 0 && empresa != CurrentCompany()) {
        ShowMessageKind(creado + m_nuevoNumero + QStringLiteral(" en la Empresa: ") + QString::number(empresa), QString(),
                        TMsgDlgType::mtInformation);
        return;
    }
    TkxModuleForm* w = CreateModule(clase, this);
    TLiberarModuloVentas liberar{w};
    // The link has to be complete before the modal call, which does not return until the window
    // closes.
    w->Link().InputValue = clave;
    w->Link().SetInputKind(QStringLiteral("PK"));
    w->Link().CallerField = QStringLiteral("RecalcularTarifas");
    w->ShowModuleModal();
}

// ------------------------------------------------------------ delivery notes

void TqzVE302DU::mfOnCreate()
{
    TqzDuplicarVentas::mfOnCreate();
    SetTitle(QString::fromUtf8("Duplicar Albarán Venta"));
}

void TqzVE302DU::BeforeShowModule()
{
    TqzDuplicarVentas::BeforeShowModule();
    // An empty link value keeps whatever number was already put in NumeroOrigen.
    if (!Link().InputValue.IsEmpty()) NumeroOrigen = Link().InputValue.ToString();
}

bool TqzVE302DU::Duplicar()
{
    // The copy object lives for this call only; Copiar has taken the new number out of it by the
    // time it is destroyed.
    TpuDuplicarAlbaran copia(nullptr, Connection());
    return Copiar(copia);
}

void TqzVE302DU::Execute()
{
    bool hecho = false;
    QString error;
    {
        // The inner block ends the hourglass before the error message or the new document's window
        // appears.
        TkxHourglass reloj;
        try {
            hecho = Duplicar();
        } catch (const std::exception& e) {
            error = KxExceptionMessage(e);
        }
    }
    if (!error.isEmpty()) ShowError(error);
    // Reached with an empty error when a check failed, since Copiar has already shown the
    // incidences. An exception also leaves hecho false, so both cases close with mrCancel.
    if (!hecho) {
        SetModalResult(mrCancel);
        return;
    }
    MostrarCopia(QString::fromUtf8("Se ha creado el Albarán: "), QStringLiteral("TqzVE302"), Variant(NuevoNumero()));
    SetModalResult(mrOk);
}

} // namespace sales
