/*
 * Asks for the data of a settlement or of a return unpaid in a small modal options sheet. The
 * static Pedir of each class creates its dialog by class name, fills the rows with proposals, runs
 * it and copies the rows back into the caller's arguments. Execute runs on acceptance: it stores
 * the user's choices for next time and closes with mrOk. Any other result leaves the caller's
 * arguments untouched.
 */
#include "treasury/ui/qzCA401D.h"

#include "framework/data/kxMessages.h"
#include "framework/windows/kxDSheet.h"
#include "framework/windows/kxModulsFactory.h"
#include "portfolio/dmBancos.h"
#include "treasury/qzOperacionesEfectos.h"

#include <memory>

namespace treasury {

namespace {

// These names identify the rows of the sheet. kGestor and kCuentaGastos are also the keys of the
// remembered user strings, so changing either would lose what users have stored.
const QString kFechaPago = QStringLiteral("FechaPago");
const QString kFecha = QStringLiteral("Fecha");
const QString kGestor = QStringLiteral("Gestor");
const QString kGastos = QStringLiteral("Gastos");
const QString kCargarGastos = QStringLiteral("CargarGastosCliente");
const QString kCuentaGastos = QStringLiteral("CuentaGastos");
const QString kCuentaGastosDefecto = QStringLiteral("62600001");

void FilaBanco(TkxDataSheet* sheet)
{
    TkxDataSheetNode* banco = sheet->Add(QStringLiteral("Banco"), kGestor, ntString);
    // The sheet calls this when it needs the bank list and supplies the owner of the new object.
    banco->LookupListClass = [](QObject* owner) { return new portfolio::TluBancos(owner); };
}

// An empty value and one of blanks both come back as an empty string.
QString Texto(TkxDataSheet* sheet, const QString& name)
{
    const Variant v = sheet->NodeByName(name)->GetValue();
    return v.IsEmpty() ? QString() : v.ToString().trimmed();
}

QDate Fecha(TkxDataSheet* sheet, const QString& name)
{
    const Variant v = sheet->NodeByName(name)->GetValue();
    // A cleared date row gives a null QDate, which Pedir passes on; the caller has to be ready for
    // it.
    return v.IsEmpty() ? QDate() : v.ToDateTime().date();
}

// The dialog of the class, freed when done.
template <class T>
std::unique_ptr<T, void (*)(T*)> Dialogo(QObject* caller, const QString& clase, const QString& titulo)
{
    auto* w = dynamic_cast<T*>(CreateModule(clase, caller));
    // The deleter is FreeModule, so each way out of Pedir releases the dialog through the
    // framework. It is not run on a null pointer, which is what the cast gives when the module is
    // not a T.
    std::unique_ptr<T, void (*)(T*)> dialogo(w, [](T* d) { FreeModule(d); });
    if (dialogo) dialogo->SetTitle(titulo);
    return dialogo;
}

} // namespace

void TqzCA401D::mfOnCreate()
{
    TkxModuleOptionsForm::mfOnCreate();
    SetButtonsMode(1);
    SetTitle(QStringLiteral("Cobrar / Pagar Efecto"));
    resize(420, 160);
    OptionSheet->Add(QStringLiteral("Fecha Cobro/Pago"), kFechaPago, ntDate);
    FilaBanco(OptionSheet);
}

void TqzCA401D::Execute()
{
    // Written only here, on acceptance, so a cancelled dialog does not change the bank proposed
    // next time.
    WriteUserString(kGestor, Texto(OptionSheet, kGestor));
    SetModalResult(mrOk);
}

bool TqzCA401D::Pedir(QObject* caller, const QString& titulo, QDate& fecha, QString& banco)
{
    auto dialogo = Dialogo<TqzCA401D>(caller, QStringLiteral("TqzCA401D"), titulo);
    // Without a dialog the answer is the same as for a cancelled one.
    if (!dialogo) return false;
    TkxDataSheet* s = dialogo->OptionSheet;
    // The row takes a date with time, so the date goes in at midnight; Fecha drops the time again
    // on the way out.
    s->NodeByName(kFechaPago)->SetValue(Variant(QDateTime(fecha, QTime(0, 0))));
    // The caller's bank has priority; the remembered one fills in only when it is empty or blank.
    const QString propuesto = banco.trimmed().isEmpty() ? dialogo->ReadUserString(kGestor, QString()) : banco;
    s->NodeByName(kGestor)->SetValue(Variant(propuesto));
    // Returns before the first assignment, so that fecha and banco keep the caller's values.
    if (dialogo->ShowModuleDialog() != mrOk) return false;
    fecha = Fecha(s, kFechaPago);
    banco = Texto(s, kGestor);
    return true;
}

void TqzCA401I::mfOnCreate()
{
    TkxModuleOptionsForm::mfOnCreate();
    SetButtonsMode(1);
    SetTitle(QStringLiteral("Impago del Efecto"));
    resize(420, 230);
    OptionSheet->Add(QStringLiteral("Fecha Impago"), kFecha, ntDate);
    FilaBanco(OptionSheet);
    OptionSheet->Add(QStringLiteral("Gastos"), kGastos, ntCurrency)->DisplayFormat = QStringLiteral("#,##0.00");
    // Starts unticked; Pedir then overwrites it with the value in TImpagoEfecto.
    OptionSheet->Add(QStringLiteral("Cargar Gastos al Cliente"), kCargarGastos, ntBoolean)->SetValue(Variant(false));
    OptionSheet->Add(QStringLiteral("Cuenta Gastos"), kCuentaGastos, ntString)->LookupModule = QStringLiteral("TqzZEV512C");
}

void TqzCA401I::Execute()
{
    WriteUserString(kGestor, Texto(OptionSheet, kGestor));
    WriteUserString(kCuentaGastos, Texto(OptionSheet, kCuentaGastos));
    SetModalResult(mrOk);
}

bool TqzCA401I::Pedir(QObject* caller, const QString& titulo, TImpagoEfecto& impago)
{
    auto dialogo = Dialogo<TqzCA401I>(caller, QStringLiteral("TqzCA401I"), titulo);
    if (!dialogo) return false;
    TkxDataSheet* s = dialogo->OptionSheet;
    s->NodeByName(kFecha)->SetValue(Variant(QDateTime(impago.Fecha, QTime(0, 0))));
    s->NodeByName(kGestor)->SetValue(
        Variant(impago.Banco.trimmed().isEmpty() ? dialogo->ReadUserString(kGestor, QString()) : impago.Banco));
    s->NodeByName(kGastos)->SetValue(Variant(impago.Gastos));
    s->NodeByName(kCargarGastos)->SetValue(Variant(impago.CargarGastosCliente));
    // Three steps: the caller's account, else the one remembered, else the default. With a blank
    // CuentaGastos and nothing stored yet, the row proposes 62600001.
    s->NodeByName(kCuentaGastos)->SetValue(Variant(impago.CuentaGastos.trimmed().isEmpty()
                                                       ? dialogo->ReadUserString(kCuentaGastos, kCuentaGastosDefecto)
                                                       : impago.CuentaGastos));
    if (dialogo->ShowModuleDialog() != mrOk) return false;
    impago.Fecha = Fecha(s, kFecha);
    impago.Banco = Texto(s, kGestor);
    const Variant gastos = s->NodeByName(kGastos)->GetValue();
    // An emptied expenses row counts as zero.
    impago.Gastos = gastos.IsEmpty() ? Money() : gastos.ToMoney();
    impago.CargarGastosCliente = s->NodeByName(kCargarGastos)->GetValue().ToBool();
    // The rows belong to the dialog, so the last of them is read before dialogo goes out of scope
    // and frees it.
    impago.CuentaGastos = Texto(s, kCuentaGastos);
    return true;
}

} // namespace treasury
