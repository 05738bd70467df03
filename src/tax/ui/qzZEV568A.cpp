/*
 * Holds two option windows that complete a VAT period: one posts the settlement entry, the other
 * changes the date up to which VAT is closed. In both, SetPeriodo has to run before Execute,
 * because it stores what Execute works from and proposes a date in the option sheet. The entry
 * window also remembers its four accounts, reading them before it is shown and writing them after
 * posting. Two helpers find a period's last day and add a folder row to a sheet.
 */
#include "tax/ui/qzZEV568A.h"

#include "framework/data/kxDBConnection.h"
#include "framework/data/kxFilters.h"
#include "framework/data/kxMoney.h"
#include "framework/data/kxSession.h"
#include "framework/data/kxUtils.h"
#include "framework/windows/kxDSheet.h"
#include "framework/windows/kxModulsFactory.h"
#include "masters/qzParametrosEmpresa.h"
#include "tax/pcLiquidacionIVA.h"
#include "tax/qzZEVTotalesFacturas.h"

namespace tax {

namespace {

const QString kFechaAsiento = QStringLiteral("FechaAsiento");
// The four account names serve both as row names in the sheet and as keys of the user's stored
// values, so changing one loses what was saved under it.
const QString kDeudor = QStringLiteral("CtaHPDeudorPorIVA");
const QString kAcreedor = QStringLiteral("CtaHPAcreedorPorIVA");
const QString kSoportado = QStringLiteral("CtaHPIVASoportado");
const QString kRepercutido = QStringLiteral("CtaHPIVARepercutido");
const QString kPeriodoCierre = QStringLiteral("Periodo");

} // namespace

// Returns an invalid date when the period cannot be read or has no real end, so callers test
// isValid(). An end of 31 December 9999 counts as open.
QDate FinPeriodo(const QString& periodo)
{
    QDate desde, hasta;
    try {
        TextToDateRange(PeriodNameToDateRangeText(periodo), desde, hasta);
    } catch (const std::exception&) {
        return QDate();
    }
    return hasta == QDate(9999, 12, 31) ? QDate() : hasta;
}

TkxDataSheetNode* AnadirFilaCarpeta(TkxDataSheet* sheet, const QString& caption, const QString& name)
{
    TkxDataSheetNode* fila = sheet->Add(caption, name, ntString);
    // The handler captures nothing and works on the node it is given, so it stays valid after this
    // function returns. The row changes only when the dialog is accepted.
    fila->OnButtonClick = [](TkxDataSheetNode* node) {
        QString carpeta = node->GetValue().IsEmpty() ? QString() : node->GetValue().ToString().trimmed();
        if (SelectFolderDialog(node->Caption(), QString(), carpeta)) node->SetValue(Variant(carpeta));
    };
    return fila;
}

// ------------------------------------------------------------ the entry

void TqzZEV568A::mfOnCreate()
{
    TkxModuleOptionsForm::mfOnCreate();
    SetTitle(QStringLiteral("Asiento Liquidación IVA"));
    SetButtonsMode(1);
    resize(520, 240);
    OptionSheet->Add(QStringLiteral("Fecha Asiento"), kFechaAsiento, ntDate);
    // A freshly built structure supplies the default accounts, which BeforeShowModule later uses
    // as fallbacks.
    const TCuentasLiquidacionIVA defecto;
    for (const auto& [caption, name, valor] :
         {std::tuple{"Cuenta H.P. Deudor por IVA", &kDeudor, defecto.DeudorPorIVA},
          std::tuple{"Cuenta H.P. Acreedor por IVA", &kAcreedor, defecto.AcreedorPorIVA},
          std::tuple{"Cuenta H.P. IVA Soportado", &kSoportado, defecto.IVASoportado},
          std::tuple{"Cuenta H.P. IVA Repercutido", &kRepercutido, defecto.IVARepercutido}})
    {
        TkxDataSheetNode* cuenta = OptionSheet->Add(QString::fromUtf8(caption), *name, ntString);
        cuenta->SetValue(Variant(valor));
        // Its button (F2) opens the account search.
        cuenta->LookupModule = QStringLiteral("TqzZEV512D");
    }
}

void TqzZEV568A::BeforeShowModule()
{
    TkxModuleOptionsForm::BeforeShowModule();
    for (const QString* name : {&kDeudor, &kAcreedor, &kSoportado, &kRepercutido}) {
        TkxDataSheetNode* n = OptionSheet->NodeByName(*name);
        // The row's present value is the fallback, so an account the user never stored keeps its
        // default.
        n->SetValue(Variant(ReadUserString(*name, n->GetValue().ToString())));
    }
}

void TqzZEV568A::SetPeriodo(const QString& periodo)
{
    m_periodo = periodo;
    const QDate fin = FinPeriodo(periodo);
    // Proposes the day after the period ends: a period ending on 31 March gives 1 April. Without a
    // usable end the row is left as it was.
    if (fin.isValid()) OptionSheet->NodeByName(kFechaAsiento)->SetValue(Variant(QDateTime(fin.addDays(1), QTime())));
}

void TqzZEV568A::Execute()
{
    const auto texto = [this](const QString& name) { return OptionSheet->NodeByName(name)->GetValue().ToString().trimmed(); };
    TCuentasLiquidacionIVA cuentas;
    cuentas.DeudorPorIVA = texto(kDeudor);
    cuentas.AcreedorPorIVA = texto(kAcreedor);
    cuentas.IVASoportado = texto(kSoportado);
    cuentas.IVARepercutido = texto(kRepercutido);
    const QDate fecha = OptionSheet->NodeByName(kFechaAsiento)->GetValue().ToDateTime().date();
    TkxConnection& conexion = *MainConnection();
    TNURLiquidacionIVA liquidacion(nullptr, &conexion);
    QString cuenta;
    Money compensar;
    // Must come before Calcular, which takes the amount to offset that this call fills in.
    liquidacion.CuotaACompensar(m_periodo, cuenta, compensar);
    liquidacion.Calcular(m_periodo, compensar);
    const accounting::TAsientoContabilizado hecho = ContabilizarLiquidacionIVA(
        conexion, fecha, cuentas, liquidacion.TotalDevengado(), liquidacion.TotalDeducible(), compensar,
        QStringLiteral("IVA ") + TNURLiquidacionIVA::TextoPeriodo(m_periodo));
    // Reached only if posting did not throw, so a failure leaves the result unset and the edited
    // accounts unsaved.
    SetModalResult(mrOk);
    for (const QString* name : {&kDeudor, &kAcreedor, &kSoportado, &kRepercutido}) WriteUserString(*name, texto(*name));
    // The entry is opened only when it has a number, with year and number as its key in that
    // order.
    if (hecho.Numero > 0)
        ShowModuleModalWithKey(QStringLiteral("TqzZEV521"), Variant(VariantList{Variant(hecho.Ejercicio), Variant(hecho.Numero)}), this);
}

// ------------------------------------------------------------ the closing

void TqzZEV568C::mfOnCreate()
{
    TkxModuleOptionsForm::mfOnCreate();
    SetTitle(QStringLiteral("Cerrar Periodo IVA"));
    SetButtonsMode(1);
    resize(480, 150);
    OptionSheet->Add(QStringLiteral("Contabilización IVA Cerrado hasta el"), kPeriodoCierre, ntDate);
}

void TqzZEV568C::SetPeriodo(const QString& periodo)
{
    m_periodo = periodo;
    // Keeps the closing date as it stood when the period was set; Execute passes it along with the
    // new one.
    m_leida = masters::GetLiquidacionIVAHastaFecha(MainConnection(), CurrentCompany()).date();
    // The proposal weighs the stored date against the period's end, and an invalid result leaves
    // the row empty.
    const QDate propuesta = PropuestaCierrePeriodoIVA(m_leida, FinPeriodo(periodo));
    if (propuesta.isValid()) OptionSheet->NodeByName(kPeriodoCierre)->SetValue(Variant(QDateTime(propuesta, QTime())));
}

void TqzZEV568C::Execute()
{
    const Variant valor = OptionSheet->NodeByName(kPeriodoCierre)->GetValue();
    // An emptied row becomes an invalid date and is still passed on, without converting an empty
    // value.
    const QDate fecha = valor.IsEmpty() ? QDate() : valor.ToDateTime().date();
    CambiarLiquidacionIVAHastaFecha(*MainConnection(), m_leida, fecha);
    // Set after the change, so an exception leaves the window without an accepted result.
    SetModalResult(mrOk);
}

} // namespace tax
