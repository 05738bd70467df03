/*
 * Prints a list with one line per commission, joined to its invoice and agent by the helper that
 * the commission reports share. The constructor sets up the sources, the option and the starting
 * columns; DefineQuery then adds the joins and BeforeGenerate applies the option. The window only
 * creates the report and hands it to its base class.
 */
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

    // The design a new user starts from (widths in 1/96 inch, one A4 line).
    const struct {
        const char* field;
        const QString& table;
        int width;
    } columns[] = {{"Numero", kFacturasVentas, 70},          {"Fecha", kFacturasVentas, 70},
                   {"Nombre", kFacturasVentas, 170},         {"Vendedor", kFacturasVentasComi, 60},
                   {"Nombre", kVendedores, 110},             {"Base", kFacturasVentasComi, 70},
                   {"PorcComision", kFacturasVentasComi, 50}, {"ImporteComision", kFacturasVentasComi, 70}};
    // The widths add up to 670, about 177 mm, so some 33 mm of a 210 mm wide A4 page stay free for
    // margins. Nombre occurs in two tables, so a column is identified by field and table together.
    for (const auto& c : columns) DesignColumns.Add(QString::fromLatin1(c.field), c.table)->Width = c.width;
    GetOrder().Add(kFacturasVentasComi, QStringLiteral("Numero"));
    // Keeps the lines of an invoice shared by several agents in a fixed order.
    GetOrder().Add(kFacturasVentasComi, QStringLiteral("Vendedor"));
}

void TqrDiarioComisiones::DefineQuery(TkxQueryMaker* maker)
{
    JoinCommissions(*maker);
}

void TqrDiarioComisiones::BeforeGenerate(TLineReport*)
{
    // Relies on the constructor having added the option; a null value counts as false.
    const TkxInputField* soloTotales = Options.FindByName(QStringLiteral("SoloTotales"));
    SetOnlyTotals(!soloTotales->GetValue().IsNull() && soloTotales->GetValue().ToBool());
}

void TqrDiarioComisiones::DrillDown(const QString& key)
{
    // The key is the invoice number, the field registered in DrillDownFields.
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
