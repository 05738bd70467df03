// A small sales-lines table, its data component and a query line report
// over it, shared by the tests of the query line report and its windows.
#pragma once

#include "framework/data/kxDB.h"
#include "framework/data/kxDBComponent.h"
#include "framework/data/kxFields.h"
#include "framework/data/kxSchema.h"
#include "framework/reports/kxQueryLineReport.h"
#include "support/kxTestTables.h"

namespace queryreporttest {

inline const TkxTableDecl& LineasVentaTable()
{
    using T = TFieldType;
    // Built on the first call and kept for the rest of the program, so the address that GetParams
    // stores stays valid. Seven columns are declared here, while FillLineasVenta inserts eight
    // values: the company comes first and has no SchemaColumn entry.
    static const TkxTableDecl t = KxTestTable(
        QStringLiteral("LineasVenta"),
        {SchemaColumn("Linea", T::Integer), SchemaColumn("Zona", T::String, 20), SchemaColumn("Cliente", T::String, 40),
         SchemaColumn("Estado", T::Smallint), SchemaColumn("Unidades", T::Integer), SchemaColumn("Importe", T::BCD),
         SchemaColumn("Fecha", T::Date)},
        {QStringLiteral("Linea")}, true);
    return t;
}

class TdcLineasVenta : public TkxDataComponent {
public:
    using TkxDataComponent::TkxDataComponent;

protected:
    void GetParams(TkxDCParams& p) override
    {
        CustomDefinitions = false;
        p.Table = &LineasVentaTable();
    }
    void DefineFields() override
    {
        DeclaredField(QStringLiteral("Cliente"))->SetDisplayLabel(QStringLiteral("Nombre del cliente"));
        DeclaredField(QStringLiteral("Estado"))->SetDisplayFormat(QStringLiteral("|Abierta|Cerrada"));
        DeclaredField(QStringLiteral("Importe"))->SetDisplayFormat(QStringLiteral("#,##0.00"));
        DeclaredField(QStringLiteral("Fecha"))->SetDisplayLabel(QStringLiteral("Fecha de venta"));
    }
};

// Rows of company 1 (and one of company 2, which the report never shows):
// Norte: Ana 10.50 + 4.25, Luis 100.00; Sur: Ana 7.00, O'Brien 1,000.10.
struct TRow {
    int Empresa, Linea;
    const char* Zona;
    const char* Cliente;
    int Estado, Unidades;
    int64_t ImporteUnits; // 1/10000
};
// The rows already stand in the order that StandardDesign asks for: zone, customer, line. Linea
// also gives the day of the sale, so it must stay a valid day of March. ImporteUnits 42500 is
// 4.25, and the Norte total of company 1 is 105000 + 42500 + 1000000 = 1147500, or 114.75.
inline const TRow kRows[] = {
    {1, 1, "Norte", "Ana", 0, 1, 105000},   {1, 2, "Norte", "Ana", 1, 2, 42500},
    {1, 3, "Norte", "Luis", 0, 3, 1000000}, {1, 4, "Sur", "Ana", 1, 4, 70000},
    {1, 5, "Sur", "O'Brien", 0, 5, 10001000}, {2, 6, "Norte", "Otra", 0, 9, 990000},
};

inline void FillLineasVenta(TkxConnection& conn)
{
    CreateTables(conn, {LineasVentaTable()});
    TkxDBCommand cmd;
    cmd.SetConnection(&conn);
    cmd.SetCommandText(QStringLiteral("INSERT INTO LineasVenta VALUES (:E, :L, :Z, :C, :S, :U, :I, :F)"));
    for (const TRow& r : kRows) {
        // The values must stand in the order of the parameters in the INSERT, because they are
        // bound by position and not by name.
        const VariantList v{r.Empresa, r.Linea, QString::fromUtf8(r.Zona), QString::fromUtf8(r.Cliente), r.Estado,
                            r.Unidades, Money::FromUnits(r.ImporteUnits), QDate(2024, 3, r.Linea)};
        // One command serves the six rows; a pass overwrites the eight parameter values before it
        // executes.
        for (int i = 0; i < v.size(); ++i) cmd.Parameters().Item(i).SetValue(v[i]);
        cmd.Execute();
    }
}

// The report: lines by zone and customer with units and amount totalled.
class TqrLineasVenta : public TkxQueryLineReport {
public:
    TqrLineasVenta(QObject* owner, TkxConnection* conn) : TkxQueryLineReport(owner)
    {
        lineas = CreateDataComponent<TdcLineasVenta>(this, conn);
        GetSources().Add(lineas);
        DrillDownFields.Add(QStringLiteral("LineasVenta"), QStringLiteral("Linea"));
    }
    // The usual design: zone, customer, state, units and amount; grouped
    // by zone (and by customer when twoGroups).
    void StandardDesign(bool twoGroups = true)
    {
        const QString t = QStringLiteral("LineasVenta");
        // The lists are emptied before they are filled, so a test can call this again on the same
        // report: a second call with twoGroups false leaves no customer group behind.
        DesignColumns.Clear();
        for (const char* f : {"Linea", "Zona", "Cliente", "Estado"}) DesignColumns.Add(QString::fromLatin1(f), t);
        DesignColumns.Add(QStringLiteral("Unidades"), t)->Total = true;
        DesignColumns.Add(QStringLiteral("Importe"), t)->Total = true;
        GroupBy.Clear();
        GroupBy.Add(t, QStringLiteral("Zona"));
        GroupByShow.Clear();
        GroupByShow.Add(t, QStringLiteral("Zona"));
        GroupBy2.Clear();
        GroupByShow2.Clear();
        if (twoGroups) {
            GroupBy2.Add(t, QStringLiteral("Cliente"));
            GroupByShow2.Add(t, QStringLiteral("Cliente"));
        }
        // Sorting by zone and customer keeps the rows of a group together. Linea settles the order
        // within a customer, so Ana's lines in Norte come as 1 and then 2.
        GetOrder().Clear();
        GetOrder().Add(t, QStringLiteral("Zona"));
        GetOrder().Add(t, QStringLiteral("Cliente"));
        GetOrder().Add(t, QStringLiteral("Linea"));
        DesignTitle = QStringList{QStringLiteral("Ventas por zona")};
    }
    TdcLineasVenta* lineas;
};

} // namespace queryreporttest
