/*
 * Sets up a line report whose rows are bills joined to their remittance and, where those sources
 * exist, to the ledger account, customer and bank. The constructor registers sources, columns,
 * option and order; DefineQuery then links the sources by name, so the names in both places have
 * to agree. BeforeGenerate carries the user's option over to the engine, and DrillDown gets the
 * result field back as text to open a bill.
 */
#include "treasury/ui/qrRemesasCobros.h"

#include "framework/data/kxDBComponent.h"
#include "framework/data/kxQuery.h"
#include "framework/reports/ReportEngine.h"
#include "framework/windows/kxModulsFactory.h"
#include "framework/windows/kxModulsForm.h"
#include "portfolio/dmEfectos.h"

namespace treasury {

namespace {
const QString kEfectosRemesa = QStringLiteral("Efectos");
const QString kSoloTotalesRemesa = QStringLiteral("SoloTotales");
} // namespace

TqrRemesasCobros::TqrRemesasCobros(QObject* owner, TkxConnection* connection) : TkxQueryLineReport(owner)
{
    GetSources().Add(CreateDataComponent<portfolio::TdcRemesasCobros>(this, connection));
    auto* efectos = CreateDataComponent<portfolio::TdcEfectos>(this, connection);
    efectos->SetTipoCartera(portfolio::TCartera::Cobro);
    GetSources().Add(efectos);
    // Components created by class name may come back null; the report then goes on without that
    // source, and DefineQuery leaves out its join.
    for (const char* clase : {"TdcZEVCuentas", "TdcClientes", "TdcBancos"})
        if (TkxDataComponent* dc = CreateDataComponentByName(QString::fromLatin1(clase), this, connection)) GetSources().Add(dc);
    // The same bill number serves as result and drill-down field, so the key that reaches
    // DrillDown is a bill's number, not a remittance's.
    GetResultFields().Add(kEfectosRemesa, QStringLiteral("Numero"));
    DrillDownFields.Add(kEfectosRemesa, QStringLiteral("Numero"));
    Options.Add(QStringLiteral("Solo Totales"), kSoloTotalesRemesa, ifBoolean)->SetValue(Variant(false));
    for (const char* campo : {"Documento", "NumeroVto", "Cuenta", "Nombre", "FechaVto", "ImportePdte"})
        DesignColumns.Add(QString::fromLatin1(campo), kEfectosRemesa)->Width = 110;
    GetOrder().Add(kEfectosRemesa, QStringLiteral("FechaVto"));
}

void TqrRemesasCobros::DefineQuery(TkxQueryMaker* maker)
{
    maker->Joins.Add(QStringLiteral("RemesasCobros"), QStringLiteral("Numero"), kEfectosRemesa, QStringLiteral("Remesa"), 0);
    // Joins a table only when it is among the sources, because a join to an absent one would name
    // a table the query does not have.
    const auto unir = [maker](const char* tabla0, const char* campo, const char* tabla, const char* clave) {
        if (maker->Sources.Find(QString::fromLatin1(tabla)))
            maker->Joins.Add(QString::fromLatin1(tabla0), QString::fromLatin1(campo), QString::fromLatin1(tabla),
                             QString::fromLatin1(clave), 0);
    };
    unir("Efectos", "Cuenta", "ZEVCuentas", "Cuenta");
    unir("Efectos", "ClienteProveedor", "Clientes", "Codigo");
    unir("RemesasCobros", "Banco", "Bancos", "Codigo");
    // Payment remittances keep their bills in the same table under Cartera 1, so the remittance
    // number alone does not tell the two kinds apart.
    maker->Filters.Add(kEfectosRemesa, QStringLiteral("Cartera"))->Expression = QStringLiteral("0");
}

void TqrRemesasCobros::BeforeGenerate(TLineReport* /*engine*/)
{
    // An option without a value counts as off.
    const Variant solo = Options.FindByName(kSoloTotalesRemesa)->GetValue();
    SetOnlyTotals(!solo.IsEmpty() && solo.ToBool());
}

void TqrRemesasCobros::DrillDown(const QString& key)
{
    TkxModuleForm* window = CreateModule(QStringLiteral("TqzCA601"));
    if (!window) return;
    window->Link().InputValue = Variant(key.toInt());
    window->Link().SetInputKind(QStringLiteral("PK"));
    window->ShowModule();
}

} // namespace treasury
