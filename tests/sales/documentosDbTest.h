// The stage of the quote and order tests on a real database, once per
// backend: the company ready to take delivery notes (albaranesDbTest.h:
// VAT types G21/R10/S4/EX, warehouse "ALM", centre "CEN" of series 1,
// customers 1 (regime 0) and 2 (regime 1) on tariff "T1", products P21,
// P10, P4 and PUM), the sales and stock libraries, the quote (kind 7) and
// order (kind 8) counters of series 1 ("00001" next) and 2 ("B00001"
// next), and products "P1" (cost 60) and "P2" (cost 20) with their stock
// rows in "ALM". The stock left is checked only where a test asks for it.
//
// Rows are written directly (no rule runs) with NuevoDocumento and
// NuevaLineaDoc; Componente(tipo) gives the editing component of that kind
// on the test's connection, its hooks unset (a test sets those it needs),
// and Abrir(tipo, numero) loads a stored document into it.
#pragma once

#include "albaranesDbTest.h"

#include "framework/data/kxDB.h"
#include "framework/data/kxDBComponent.h"
#include "framework/data/kxDataSet.h"
#include "framework/data/kxMemData.h"
#include "framework/data/kxSchema.h"
#include "sales/dmDocumentosVentas.h"
#include "sales/pcEdicionDocumentosVentas.h"
#include "stock/stockLibrary.h"
#include "support/kxTestQuestions.h"

#include <QDate>
#include <memory>

class DocumentosDbTest : public AlbaranesDbTest {
protected:
    void SetUp() override
    {
        AlbaranesDbTest::SetUp();
        RegisterLibraries({&sales::Library(), &stock::Library()});
        masters::RegistroEmpresaActiva().AvisaStockNegativo = false;
        for (int clase : {7, 8}) {
            Insert(QStringLiteral("Contadores"),
                   {{"Codigo", clase}, {"Serie", 1}, {"FechaInicio", Dia(2000, 1, 1)}, {"UltimoUsado", "00000"}});
            Insert(QStringLiteral("Contadores"),
                   {{"Codigo", clase}, {"Serie", 2}, {"FechaInicio", Dia(2000, 1, 1)}, {"UltimoUsado", "B00000"}});
        }
        ProductoConStock("P1", "60");
        ProductoConStock("P2", "20");
    }
    void TearDown() override
    {
        comp.reset();
        AlbaranesDbTest::TearDown();
    }

    // A product of VAT type G21 in group "GC" at the standard cost, with its
    // stock row in "ALM" (average cost the same), and more columns.
    void ProductoConStock(const char* codigo, const char* coste, const TValores& mas = {})
    {
        AltaProducto(codigo, "G21", "0",
                     Mezclar({{"Nombre", QStringLiteral("Producto %1").arg(QString::fromLatin1(codigo))},
                              {"GrupoContable", "GC"}, {"TCCosteEstandard", D(coste)}, {"DimVariantes", 0}},
                             mas));
        Insert(QStringLiteral("ProductosStocks"), {{"Producto", codigo}, {"Almacen", "ALM"}, {"CosteMedio", D(coste).ToDouble()}});
    }

    // A stored quote (tipo 1) or order (2) of series 1 in state 0, for the
    // customer, dated 2026-03-10 (delivery the same day), centre "CEN",
    // warehouse "ALM", paid "CON", group "NAC", two decimals, rate 1, and
    // more (or other) columns.
    void NuevoDocumento(int tipo, const char* numero, int cliente, const TValores& mas = {})
    {
        TValores v{{"TipoDoc", tipo},         {"Numero", numero},        {"Serie", 1},
                   {"Fecha", Dia(2026, 3, 10)}, {"FechaEntrega", Dia(2026, 3, 10)}, {"Estado", 0},
                   {"VenCliente", cliente},    {"FraCliente", cliente},   {"Almacen", "ALM"},
                   {"Centro", "CEN"},          {"GrupoContable", "NAC"},  {"FormaPago", "CON"},
                   {"RegimenIVA", cliente == 2 ? 1 : 0}, {"Moneda", ""}, {"MonedaDecimales", 2},
                   {"Cotizacion", 1.0},        {"PreciosConIVAIncluido", 0}, {"Conforme", 1}};
        Insert(QStringLiteral("DocumentosVentasCab"), Mezclar(v, mas));
    }
    // A stored product line: `cantidad` ordered and to send (units the
    // same), at `precio`, amount cantidad x precio, VAT G21, and more (or
    // other) columns.
    void NuevaLineaDoc(int tipo, const char* numero, int linea, const char* producto, const char* cantidad,
                       const char* precio, const TValores& mas = {})
    {
        const Money importe = D(cantidad) * D(precio);
        TValores v{{"TipoDoc", tipo},              {"Numero", numero},             {"Linea", linea},
                   {"Producto", producto},          {"Descripcion", producto},      {"Almacen", "ALM"},
                   {"Cantidad", D(cantidad)},       {"Unidades", D(cantidad)},      {"Envases", D(cantidad)},
                   {"CantAEnviar", D(cantidad)},    {"UnidadesAEnviar", D(cantidad)}, {"EnvasesAEnviar", D(cantidad)},
                   {"CantAFacturar", D(cantidad)},  {"CantPorEnvase", 1.0},         {"PrecioVenta", D(precio)},
                   {"Importe", importe},            {"ImporteConIVA", importe + importe * D("21") / 100},
                   {"TipoIVA", "G21"},              {"IVA", D("21")},               {"RE", D("0")},
                   {"GrupoContable", "GC"}};
        Insert(QStringLiteral("DocumentosVentasLin"), Mezclar(v, mas));
    }

    // The component of the kind (1 quote, 2 order), made once per test.
    sales::TpcEdicionDocumentosVentas& Componente(int tipo)
    {
        if (comp) return *comp;
        comp = std::make_unique<sales::TpcEdicionDocumentosVentas>(&owner, conn.get());
        comp->Cab()->SetTipoDoc(tipo);
        return *comp;
    }
    // The component of the kind with the stored document loaded.
    sales::TpcEdicionDocumentosVentas& Abrir(int tipo, const char* numero)
    {
        Componente(tipo).AbrirDocumento(VariantList{Variant(tipo), Variant(QString::fromLatin1(numero))});
        return *comp;
    }
    TField* C(const char* campo) { return comp->Cab()->FieldByName(QString::fromLatin1(campo)); }
    TField* L(const char* campo) { return comp->Lin()->FieldByName(QString::fromLatin1(campo)); }
    Money V(const char* nombre) { return comp->Variable(QString::fromLatin1(nombre)); }

    // The stored lines of a document, "Linea|Producto|Cantidad|CantAEnviar|PrecioVenta|Importe".
    QStringList LineasDoc(int tipo, const char* numero)
    {
        return Rows(QStringLiteral("SELECT Linea, Producto, Cantidad, CantAEnviar, PrecioVenta, Importe FROM DocumentosVentasLin "
                                   "WHERE Empresa = 1 AND TipoDoc = %1 AND Numero = '%2' ORDER BY Linea")
                        .arg(tipo)
                        .arg(QString::fromLatin1(numero)));
    }

    std::unique_ptr<sales::TpcEdicionDocumentosVentas> comp;
};
