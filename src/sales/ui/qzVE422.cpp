#include "sales/ui/qzVE422.h"

#include "framework/windows/kxModulsFactory.h"
#include "framework/windows/kxModulsForm.h"
#include "sales/dmFacturasVentas.h"
#include "sales/dmVendedores.h"
#include "sales/ui/qzVendedoresReports_p.h"

namespace sales {

namespace qzVE422 {

TqrDiarioComisiones::TqrDiarioComisiones(QObject* owner, TkxConnection* connection) : TkxQueryLineReport(owner)
{
    dcFacturasVentasComi = CreateDataComponent<TdcFacturasVentasComi>(this, connection);
    dcFacturasVentas = CreateDataComponent<TdcFacturasVentas>(this, connection);
    dcVendedores = CreateDataComponent<TdcVendedores>(this, connection);
    GetSources().Add(dcFacturasVentasComi, QStringLiteral("Comisiones"));
    GetSources().Add(dcFacturasVentas, QStringLiteral("Facturas"));
    GetSources().Add(dcVendedores);
    DrillDownFields.Add(kFacturasVentas, QStringLiteral("Numero"));
    Options.Add(QStringLiteral("Solo Totales"), QStringLiteral("SoloTotales"), ifBoolean)->SetValue(Variant(false));

    // The design a new user starts from.
    DesignColumns.Add(QStringLiteral("Numero"), kFacturasVentas);
    DesignColumns.Add(QStringLiteral("Fecha"), kFacturasVentas);
    DesignColumns.Add(QStringLiteral("Nombre"), kFacturasVentas);
    DesignColumns.Add(QStringLiteral("Vendedor"), kFacturasVentasComi);
    DesignColumns.Add(QStringLiteral("Nombre"), kVendedores);
    DesignColumns.Add(QStringLiteral("Base"), kFacturasVentasComi);
    DesignColumns.Add(QStringLiteral("PorcComision"), kFacturasVentasComi);
    DesignColumns.Add(QStringLiteral("ImporteComision"), kFacturasVentasComi);
    GetOrder().Add(kFacturasVentasComi, QStringLiteral("Numero"));
    GetOrder().Add(kFacturasVentasComi, QStringLiteral("Vendedor"));
}

void TqrDiarioComisiones::DefineQuery(TkxQueryMaker* maker)
{
    JoinCommissions(*maker);
}

void TqrDiarioComisiones::BeforeGenerate(TLineReport*)
{
    const TkxInputField* soloTotales = Options.FindByName(QStringLiteral("SoloTotales"));
    SetOnlyTotals(!soloTotales->GetValue().IsNull() && soloTotales->GetValue().ToBool());
}

void TqrDiarioComisiones::DrillDown(const QString& key)
{
    TkxModuleForm* window = CreateModule(QStringLiteral("TqzVE402"));
    window->Link().InputValue = Variant(key);
    window->Link().SetInputKind(QStringLiteral("PK"));
    window->ShowModule();
}

} // namespace qzVE422

void TqzVE422::mfOnCreate()
{
    SetTitle(QStringLiteral("Diario de Comisiones"));
    report = new qzVE422::TqrDiarioComisiones(this, ReportConnection(this));
    SetReport(report);
}

} // namespace sales
