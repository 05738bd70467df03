// The stage of the delivery-note tests on a real database, once per backend:
// the sales stage (salesDbTest.h) with the stock and portfolio tables, the
// stock and sales views, and a
// company ready to take notes: two decimals, the business group "NAC", the
// withholding types IR15 (15 %) and IR07 (7 %), the VAT types G21 (21 % with
// 5.2 % surcharge), R10 (10 %, 1.4 %), S4 (4 %, 0.5 %) and EX (exempt), the
// warehouse "ALM", the user's centre "CEN" (series 1, warehouse "ALM"), the
// payment method "CON", the delivery-note counters (kind 9) of series 1
// ("00001" next) and 2 ("B00001" next), customer 1 in regime 0 and customer 2 in regime 1 (both on tariff
// "T1"), and the products P21 (G21, 10.00), P10 (R10, 5.00), P4 (S4, 2.00)
// with their "T1" prices 9.00, 4.50 and 1.80, and PUM (G21, 3.00) sold in
// boxes "CAJA" of 12.
// Helpers write rows directly (no rule runs): AltaProducto, AltaCliente,
// NuevoAlbaran, NuevaLinea; Lineas() gives the lines of a note as rows.
#pragma once

#include "production/productionSchema.h"
#include "salesDbTest.h"

#include "framework/data/kxMoney.h"
#include "masters/qzRegistroEmpresaActiva.h"
#include "portfolio/portfolioSchema.h"
#include "sales/pcVistasVentas.h"
#include "purchases/purchasesSchema.h"
#include "stock/stockSchema.h"

#include <QDate>
#include <QDateTime>
#include <algorithm>
#include <cstring>
#include <string>

class AlbaranesDbTest : public SalesDbTest {
protected:
    using TValores = QList<std::pair<const char*, Variant>>;

    static Money D(const char* text) { return *Money::FromSqlText(QString::fromLatin1(text)); }
    static QDateTime Dia(int y, int m, int d) { return QDateTime(QDate(y, m, d), QTime(0, 0)); }

    void MoreTables(TkxConnection& c) const override
    {
        SalesDbTest::MoreTables(c);
        CreateTables(c, portfolio::PortfolioTables());
        // The purchase orders, which stock's view of the units to receive reads.
        CreateTables(c, purchases::PurchasesTables());
        CreateTables(c, stock::StockTables());
        // The production orders' lines, which stock's views of launched orders read.
        CreateTables(c, production::ProductionTables());
        CreateViews(c, stock::StockViews());
        CreateViews(c, sales::SalesViews());
    }
    QString MoreTablesName() const override { return SalesDbTest::MoreTablesName() + QStringLiteral(" AlbaranesDbTest"); }
    void SetUp() override
    {
        SalesDbTest::SetUp();
        savedCentre = Session().CurrentCentre;
        masters::RegistroEmpresaActiva().Decimales = 2;
        masters::RegistroEmpresaActiva().GrupoContableNego = QStringLiteral("NAC");
        Session().CurrentCentre = QStringLiteral("CEN");

        Insert(QStringLiteral("TiposIVA"), {{"Nombre", "G21"}, {"IVA", D("21")}, {"RE", D("5.2")}});
        Insert(QStringLiteral("TiposIVA"), {{"Nombre", "R10"}, {"IVA", D("10")}, {"RE", D("1.4")}});
        Insert(QStringLiteral("TiposIVA"), {{"Nombre", "S4"}, {"IVA", D("4")}, {"RE", D("0.5")}});
        Insert(QStringLiteral("TiposIVA"), {{"Nombre", "EX"}, {"IVA", D("0")}, {"RE", D("0")}});
        Insert(QStringLiteral("TiposIRPF"), {{"Codigo", "IR15"}, {"PorcIRPF", D("15")}});
        Insert(QStringLiteral("TiposIRPF"), {{"Codigo", "IR07"}, {"PorcIRPF", D("7")}});
        Insert(QStringLiteral("Almacenes"), {{"Codigo", "ALM"}, {"Descripcion", "Almacén"}});
        Insert(QStringLiteral("Centros"), {{"Codigo", "CEN"}, {"Descripcion", "Central"}, {"Almacen", "ALM"}, {"Serie", 1}});
        Insert(QStringLiteral("FormasPago"), {{"Codigo", "CON"}, {"Descripcion", "Contado"}});
        Insert(QStringLiteral("Contadores"), {{"Codigo", 9}, {"Serie", 1}, {"FechaInicio", Dia(2000, 1, 1)}, {"UltimoUsado", "00000"}});
        Insert(QStringLiteral("Contadores"), {{"Codigo", 9}, {"Serie", 2}, {"FechaInicio", Dia(2000, 1, 1)}, {"UltimoUsado", "B00000"}});

        AltaCliente(1, "Cliente Uno", 0);
        AltaCliente(2, "Cliente Dos", 1);

        AltaProducto("P21", "G21", "10", {});
        AltaProducto("P10", "R10", "5", {});
        AltaProducto("P4", "S4", "2", {});
        AltaProducto("PUM", "G21", "3", {{"UnidadMedidaVenta", "CAJA"}});
        Insert(QStringLiteral("ProductosTarifas"), {{"Producto", "P21"}, {"Tarifa", "T1"}, {"PrecioVenta", D("9")}});
        Insert(QStringLiteral("ProductosTarifas"), {{"Producto", "P10"}, {"Tarifa", "T1"}, {"PrecioVenta", D("4.5")}});
        Insert(QStringLiteral("ProductosTarifas"), {{"Producto", "P4"}, {"Tarifa", "T1"}, {"PrecioVenta", D("1.8")}});
        Insert(QStringLiteral("ProductosUnidadesMed"), {{"Producto", "PUM"}, {"UnidadMedida", "CAJA"}, {"Cantidad", D("12")}});
    }
    void TearDown() override
    {
        SalesDbTest::TearDown();
        Session().CurrentCentre = savedCentre;
    }

    // The values with those of `mas` in place of the same names, and the
    // new ones after.
    static TValores Mezclar(TValores valores, const TValores& mas)
    {
        for (const auto& m : mas) {
            auto it = std::find_if(valores.begin(), valores.end(),
                                   [&](const auto& v) { return std::strcmp(v.first, m.first) == 0; });
            if (it != valores.end()) it->second = m.second;
            else valores << m;
        }
        return valores;
    }

    // A product of the VAT type at the standard price (text), in the
    // accounting group "MER", and more (or other) columns.
    void AltaProducto(const char* codigo, const char* tipoIVA, const char* precio, const TValores& mas)
    {
        TValores v{{"Codigo", codigo}, {"Nombre", codigo}, {"TipoIVA", tipoIVA}, {"TVTarifaVenta", D(precio)}, {"GrupoContable", "MER"}};
        Insert(QStringLiteral("Productos"), Mezclar(v, mas));
    }
    // A customer in the VAT regime, on tariff "T1", paying "CON", and more
    // columns.
    void AltaCliente(int codigo, const char* nombre, int regimen, const TValores& mas = {})
    {
        TValores v{{"Codigo", codigo},       {"Nombre", nombre},   {"RegimenIVA", regimen},
                   {"Tarifa", "T1"},         {"FormaPago", "CON"}, {"NIF", "12345678Z"},
                   {"DirFiscal1", "Calle 1"}, {"Poblacion", "Valencia"}};
        Insert(QStringLiteral("Clientes"), Mezclar(v, mas));
    }
    // A stored note of series 1 in edition, for the customer, dated
    // 2026-03-10, centre "CEN", warehouse "ALM", paid "CON", and more (or
// other) columns.
    void NuevoAlbaran(const char* numero, int cliente, const TValores& mas = {})
    {
        TValores v{{"Numero", numero},    {"Serie", 1},        {"Fecha", Dia(2026, 3, 10)}, {"Estado", 0},
                   {"VenCliente", cliente}, {"FraCliente", cliente}, {"Almacen", "ALM"}, {"Centro", "CEN"}, {"GrupoContable", "NAC"}, {"FormaPago", "CON"},
                   {"RegimenIVA", cliente == 2 ? 1 : 0}, {"Moneda", ""}, {"Cotizacion", 1.0}};
        Insert(QStringLiteral("AlbaranesVentasCab"), Mezclar(v, mas));
    }
    // A stored product line of the note: units at the price, amount =
    // units x price (as text), and more columns.
    void NuevaLinea(const char* numero, int linea, const char* producto, const char* unidades, const char* precio,
                    const char* importe, const TValores& mas = {})
    {
        TValores v{{"Numero", numero},         {"Linea", linea},           {"Producto", producto},
                   {"Descripcion", producto},   {"Almacen", "ALM"},         {"Unidades", D(unidades)},
                   {"Cantidad", D(unidades)},   {"CantAFacturar", D("0")},  {"PrecioVenta", D(precio)},
                   {"Importe", D(importe)},     {"TipoIVA", "G21"},         {"IVA", D("21")}, {"RE", D("0")}};
        Insert(QStringLiteral("AlbaranesVentasLin"), Mezclar(v, mas));
    }
    // The lines of a note: Linea|Producto|Unidades|PrecioVenta|Importe|TipoIVA|IVA|RE.
    QStringList Lineas(const QString& numero)
    {
        return Rows(QStringLiteral("SELECT Linea, Producto, Unidades, PrecioVenta, Importe, TipoIVA, IVA, RE "
                                   "FROM AlbaranesVentasLin WHERE Empresa = 1 AND Numero = '%1' ORDER BY Linea")
                        .arg(numero));
    }

    // Rows joined by new lines, for readable comparisons.
    static std::string Texto(const QStringList& filas) { return filas.join(u'\n').toStdString(); }

    QString savedCentre;
};
