/*
 * Gathers the two options of the SEPA conversion, passes them to a conversion unit and runs it
 * through RunCleaningUnit. The outcome is reported afterwards, either as a plain message or as the
 * list of incidences, and the form then closes.
 */
#include "masters/ui/qzGN088.h"

#include "framework/data/kxMessages.h"
#include "framework/windows/kxDSheet.h"
#include "masters/puLimpiezaDatos.h"
#include "masters/ui/qzGN087.h"

namespace masters {

namespace {

const QString kGN088Mandato = QStringLiteral("Mandato");
const QString kGN088FechaMandato = QStringLiteral("FechaMandato");

} // namespace

void TqzGN088::mfOnCreate()
{
    TkxModuleOptionsForm::mfOnCreate();
    SetButtonsMode(0);
    SetTitle(QStringLiteral("Conversión a SEPA"));
    // Both options start with a value, so pressing start at once fills in mandates dated 31
    // October 2009.
    OptionSheet->Add(QStringLiteral("Rellenar Mandato por Defecto en Clientes"), kGN088Mandato, ntBoolean)->SetValue(Variant(true));
    OptionSheet->Add(QStringLiteral("Fecha Mandato por Defecto"), kGN088FechaMandato, ntDate)->SetValue(Variant(QDate(2009, 10, 31)));
}

void TqzGN088::AfterShowModule()
{
    TkxModuleOptionsForm::AfterShowModule();
    ShowMessageKind(kConversionSEPAAviso, QString(), TMsgDlgType::mtInformation);
}

void TqzGN088::Execute()
{
    TpuConversionSEPA unit(nullptr, ProcessConnection);
    const Variant mandato = OptionSheet->NodeByName(kGN088Mandato)->GetValue();
    // A cleared option counts as no.
    unit.Mandato = !mandato.IsEmpty() && mandato.ToBool();
    const Variant fecha = OptionSheet->NodeByName(kGN088FechaMandato)->GetValue();
    // With the date cleared, the unit keeps the date it was constructed with.
    if (!fecha.IsEmpty()) unit.FechaMandato = fecha.ToDateTime().date();
    RunCleaningUnit(unit);
    LastChanges = unit.Changes();
    if (unit.Incidences().Count() == 0)
        ShowMessageKind(kConversionSinIncidencias, QString(), TMsgDlgType::mtInformation);
    else
        unit.ShowIncidences();
    // Reached after either report, so another run means opening the form again.
    close();
}

} // namespace masters
