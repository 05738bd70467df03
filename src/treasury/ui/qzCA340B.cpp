/*
 * Defines a line report of bills to pay grouped with their remittance, and the window that hosts
 * it. The constructor sets up sources, default columns, order and the totals option; DefineQuery
 * then joins whichever sources are present, and BeforeGenerate applies the option just before the
 * lines are produced. DrillDown takes the bill number of a line back to the window of that bill.
 */
#include "treasury/ui/qzCA340B.h"

#include "framework/data/kxDBComponent.h"
#include "framework/data/kxProcess.h"
#include "framework/data/kxQuery.h"
#include "framework/reports/ReportEngine.h"
#include "framework/windows/kxModulsFactory.h"
#include "framework/windows/kxModulsForm.h"
#include "portfolio/dmEfectos.h"

namespace treasury {

namespace {
const QString kLrpEfectos = QStringLiteral("Efectos");
const QString kLrpRemesas = QStringLiteral("RemesasPagos");
const QString kLrpSoloTotales = QStringLiteral("SoloTotales");
} // namespace

TqrRemesaPagos::TqrRemesaPagos(QObject* owner, TkxConnection* connection) : TkxQueryLineReport(owner)
{
    GetSources().Add(CreateDataComponent<portfolio::TdcRemesasPagos>(this, connection));
    auto* efectos = CreateDataComponent<portfolio::TdcEfectos>(this, connection);
    efectos->SetTipoCartera(portfolio::TCartera::Pago);
    GetSources().Add(efectos);
    // These three are created by class name and may come back null; a missing one is left out of
    // the sources, and DefineQuery then leaves out its join.
    for (const char* clase : {"TdcZEVCuentas", "TdcProveedores", "TdcBancos"})
        if (TkxDataComponent* dc = CreateDataComponentByName(QString::fromLatin1(clase), this, connection)) GetSources().Add(dc);
    GetResultFields().Add(kLrpEfectos, QStringLiteral("Numero"));
    // This field supplies the key DrillDown receives, so it has to stay a bill number.
    DrillDownFields.Add(kLrpEfectos, QStringLiteral("Numero"));
    Options.Add(QStringLiteral("Solo Totales"), kLrpSoloTotales, ifBoolean)->SetValue(Variant(false));
    for (const char* campo : {"Numero", "Documento", "Nombre", "FechaVto", "ImportePdte"})
        DesignColumns.Add(QString::fromLatin1(campo), kLrpEfectos)->Width = 110;
    GetOrder().Add(kLrpEfectos, QStringLiteral("FechaVto"));
}

void TqrRemesaPagos::DefineQuery(TkxQueryMaker* maker)
{
    maker->Joins.Add(kLrpRemesas, QStringLiteral("Numero"), kLrpEfectos, QStringLiteral("Remesa"), 0);
    // Joins a bill field to a table only if that table is among the sources, since a join to an
    // absent one would have nothing to refer to.
    const auto unir = [maker](const char* campo, const char* tabla, const char* clave) {
        if (maker->Sources.Find(QString::fromLatin1(tabla)))
            maker->Joins.Add(kLrpEfectos, QString::fromLatin1(campo), QString::fromLatin1(tabla), QString::fromLatin1(clave), 0);
    };
    unir("Cuenta", "ZEVCuentas", "Cuenta");
    unir("ClienteProveedor", "Proveedores", "Codigo");
    // The bank hangs from the remittance, not from the bill, so it can't go through unir, which
    // starts every join at Efectos.
    if (maker->Sources.Find(QStringLiteral("Bancos")))
        maker->Joins.Add(kLrpRemesas, QStringLiteral("Banco"), QStringLiteral("Bancos"), QStringLiteral("Codigo"), 0);
    maker->Filters.Add(kLrpEfectos, QStringLiteral("Cartera"))->Expression = QStringLiteral("1");
}

void TqrRemesaPagos::BeforeGenerate(TLineReport* /*engine*/)
{
    // An option without a value counts as false, and the bill lines are then printed.
    const Variant solo = Options.FindByName(kLrpSoloTotales)->GetValue();
    SetOnlyTotals(!solo.IsEmpty() && solo.ToBool());
}

void TqrRemesaPagos::DrillDown(const QString& key)
{
    TkxModuleForm* window = CreateModule(QStringLiteral("TqzCA401"));
    if (!window) return;
    // The key arrives as text and the window is given an integer: "1523" becomes 1523. The link
    // has to be filled before ShowModule.
    window->Link().InputValue = Variant(key.toInt());
    window->Link().SetInputKind(QStringLiteral("PK"));
    window->ShowModule();
}

void TqzCA340B::mfOnCreate()
{
    SetTitle(QStringLiteral("Listado Remesa Pagos"));
    report = new TqrRemesaPagos(this, Connection());
    SetReport(report);
}

} // namespace treasury
