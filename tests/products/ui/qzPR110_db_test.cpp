// The kit finder (PR110), the finder by reference (PR012) and the products
// and stocks query (PR010M) over their tables, once per backend: a kit
// listed once whatever its components and never a product without them,
// active ones unless "Todos"; a reference matched against the product's and
// the suppliers' references with "*" any text and "%" only text, one row
// per supplier row, the supplier's reference first; the stock of every
// warehouse with the VAT-inclusive tariff, always of the open company; the
// codes each returns when picked; restricted products hidden from a user
// without the right in all three.
#include "products/ui/qzPR010M.h"
#include "products/ui/qzPR012.h"
#include "products/ui/qzPR110.h"

#include "framework/data/kxDataSet.h"
#include "framework/data/kxProcess.h"
#include "framework/data/kxQuery.h"
#include "framework/data/kxSession.h"
#include "framework/windows/kxApplication.h"
#include "framework/windows/kxGrids.h"
#include "productsWindowsFixture.h"

#include <QLineEdit>

using namespace products;

namespace {

class ProductFinders : public ProductsWindowsTest {
protected:
    void SetUp() override
    {
        ProductsWindowsTest::SetUp();
        masters::RegistroEmpresaActiva().FmtStocks = QStringLiteral("#,##0.##;; ");
        Producto(QStringLiteral("K1"), QStringLiteral("Kit mesa"), QString(), QStringLiteral("10"));
        Producto(QStringLiteral("K2"), QStringLiteral("Kit silla"));
        Producto(QStringLiteral("KS"), QStringLiteral("Kit secreto"), QString(), QStringLiteral("0"), 1);
        Producto(QStringLiteral("P1"), QStringLiteral("Tablero"), QString(), QStringLiteral("2.5"));
        Producto(QStringLiteral("P2"), QStringLiteral("Pata"));
        Producto(QStringLiteral("P3"), QStringLiteral("Tornillo"));
        Exec(QStringLiteral("UPDATE Productos SET Estatus = 1 WHERE Codigo = 'K2'"));
        Exec(QStringLiteral("UPDATE Productos SET Referencia = 'AB1' WHERE Codigo = 'P1'"));
        Exec(QStringLiteral("UPDATE Productos SET Referencia = 'XY' WHERE Codigo = 'P2'"));
        Exec(QStringLiteral("UPDATE Productos SET Referencia = 'A%B' WHERE Codigo = 'P3'"));
        Exec(QStringLiteral("INSERT INTO ProductosConjuntos (Empresa, Conjunto, Linea, Elemento, Cantidad) VALUES "
                            "(1, 'K1', 1, 'P1', 1), (1, 'K1', 2, 'P2', 4), (1, 'K2', 1, 'P2', 4), (1, 'KS', 1, 'P3', 1)"));
        Exec(QStringLiteral("INSERT INTO Proveedores (Empresa, Codigo, Nombre) VALUES (1, 7, 'Siete'), (1, 3, 'Tres')"));
        Exec(QStringLiteral("INSERT INTO ProductosProveedores (Empresa, Producto, Proveedor, Referencia) VALUES "
                            "(1, 'P2', 7, 'AB9'), (1, 'P2', 3, 'ZZ'), (1, 'P3', 7, 'AXB'), (1, 'KS', 7, 'AB7')"));
        saved = Session();
        Session().UserLoggedIn = true;
        Session().UserRestrictedAreaAccess = true;
    }
    void TearDown() override
    {
        Session() = saved;
        ProductsWindowsTest::TearDown();
    }
    static QStringList Shown(TDataSet* ds, const char* columns)
    {
        QStringList rows;
        if (!ds || !ds->Active()) return rows;
        for (ds->First(); !ds->Eof(); ds->Next()) {
            QStringList values;
            for (const QString& f : QString::fromLatin1(columns).split(u';')) values << ds->FieldByName(f)->DisplayText();
            rows << values.join(u'|');
        }
        return rows;
    }
    // The query window run with these filter texts on its design's rows.
    QStringList Run(TkxModuleQuery* w, const QList<std::pair<QString, QString>>& filters, const char* columns)
    {
        TkxQueryMaker& design = *w->DesignQueryMaker();
        for (int i = 0; i < design.Filters.Count(); ++i) design.Filters.Items(i)->Expression.clear();
        for (const auto& [tableDotField, text] : filters) {
            const QString table = tableDotField.section(u'.', 0, 0), field = tableDotField.section(u'.', 1);
            TkxQueryFilter* f = design.Filters.Find(table, field);
            if (!f) f = design.Filters.Add(table, field);
            f->Expression = text;
        }
        w->RebuildSheet();
        w->ExecuteQuery();
        QApplication::processEvents();
        return Shown(w->QueryMaker()->GetQuery(), columns);
    }
    TkxSession saved;
};

TEST_F(ProductFinders, TheKitFinderListsEachKitOnce)
{
    auto* w = Open<TqzPR110>(QStringLiteral("TqzPR110"));
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->Title(), QStringLiteral("Buscar Conjuntos"));
    const auto search = [&](const char* text) {
        w->SetSearchMode(true);
        w->edtTexto->setText(QString::fromUtf8(text));
        w->Search();
        return Shown(w->gridQuery->DataSet(), "Codigo");
    };
    EXPECT_EQ(search("kit"), (QStringList{"K1", "KS"}));
    EXPECT_EQ(search("k"), (QStringList{"K1", "KS"}));
    // "Tablero" and "Pata" have no components.
    EXPECT_EQ(search("a"), QStringList{"K1"});
    EXPECT_EQ(search("kit%"), QStringList());
    w->Options().FindByName(QStringLiteral("Estatus"))->SetValue(1);
    w->RebuildSheet();
    EXPECT_EQ(search("kit"), (QStringList{"K1", "K2", "KS"}));
    Session().UserRestrictedAreaAccess = false;
    EXPECT_EQ(search("kit"), (QStringList{"K1", "K2"}));
    w->Link().SetMode(QStringLiteral("LOOKUP"));
    search("silla");
    w->SelectRecord();
    EXPECT_EQ(w->Link().ResultKind(), QStringLiteral("PK"));
    EXPECT_EQ(w->Link().ResultValue.ToString(), QStringLiteral("K2"));
}

TEST_F(ProductFinders, AReferenceMatchesTheProductsAndTheSuppliersOnes)
{
    auto* w = Open<TqzPR012>(QStringLiteral("TqzPR012"));
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->Title(), QStringLiteral("Buscar Productos por MultiReferencia"));
    const char* columns = "Codigo;Proveedor";
    // AB* over both references: P1 by its own, P2 by supplier 7's row only,
    // KS by its supplier's.
    EXPECT_EQ(Run(w, {{QStringLiteral("ProductosProveedores.Referencia"), QStringLiteral("AB*")}}, columns),
              (QStringList{"KS|7", "P1|", "P2|7"}));
    // Given for both, the supplier's reference is the one taken.
    EXPECT_EQ(Run(w, {{QStringLiteral("ProductosProveedores.Referencia"), QStringLiteral("ZZ")},
                      {QStringLiteral("Productos.Referencia"), QStringLiteral("AB1")}},
                  columns),
              QStringList{"P2|3"});
    // The product's reference alone, as typed: "%" is only text.
    EXPECT_EQ(Run(w, {{QStringLiteral("Productos.Referencia"), QStringLiteral("A%B")}}, columns), QStringList{"P3|7"});
    EXPECT_EQ(Run(w, {{QStringLiteral("Productos.Referencia"), QStringLiteral("A_B")}}, columns), QStringList());
    // Without a reference every supplier row is a row.
    QStringList pata = Run(w, {{QStringLiteral("Productos.Nombre"), QStringLiteral("Pata")}}, columns);
    pata.sort();
    EXPECT_EQ(pata, (QStringList{"P2|3", "P2|7"}));
    Session().UserRestrictedAreaAccess = false;
    EXPECT_EQ(Run(w, {{QStringLiteral("ProductosProveedores.Referencia"), QStringLiteral("AB*")}}, columns),
              (QStringList{"P1|", "P2|7"}));
    // Opened to pick, the row's product goes back.
    w->Link().SetMode(QStringLiteral("LOOKUP"));
    w->QueryMaker()->GetQuery()->Last();
    w->OpenRecord();
    EXPECT_EQ(w->Link().ResultValue.ToString(), QStringLiteral("P2"));
}

TEST_F(ProductFinders, ProductsAndStocksOfTheOpenCompanyWithTheirVatInclusiveTariff)
{
    Exec(QStringLiteral("INSERT INTO Almacenes (Empresa, Codigo, Descripcion) VALUES (1, 'A1', 'Uno'), (1, 'A2', 'Dos')"));
    Exec(QStringLiteral("INSERT INTO Movimientos (Empresa, Producto, Almacen, Tipo, Unidades) VALUES "
                        "(1, 'K1', 'A1', 0, 10), (1, 'K1', 'A2', 0, 4), (1, 'K1', 'A1', 1, 3)"));
    Exec(QStringLiteral("INSERT INTO Productos (Empresa, Codigo, Nombre, TipoIVA, GrupoContable) VALUES (2, 'K1', 'Otra', 'General', 'M')"));
    auto* w = Open<TqzPR010M>(QStringLiteral("TqzPR010M"));
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->Title(), QStringLiteral("Consulta Productos y Stocks"));
    const char* columns = "Empresa;Codigo;StockActual;TVTarifaVenta;TarifaVentaConIVA";
    // 10 + 4 - 3 over both warehouses; 10.00 at 21 % is 12.10; no movements: empty.
    EXPECT_EQ(Run(w, {{QStringLiteral("Productos.Codigo"), QStringLiteral("K*|P1")}}, columns),
              (QStringList{"1|K1|11|10,00|12,10", "1|KS|| | ", "1|P1||2,50|3,03"}));
    // A filter row on the company is not followed.
    EXPECT_EQ(Run(w, {{QStringLiteral("Productos.Empresa"), QStringLiteral("2")}, {QStringLiteral("Productos.Codigo"), QStringLiteral("K1")}},
                  "Empresa;Codigo"),
              QStringList{"1|K1"});
    // Withdrawn products; restricted ones hidden.
    w->Options().FindByName(QStringLiteral("Estatus"))->SetValue(1);
    w->RebuildSheet();
    EXPECT_EQ(Run(w, {}, "Codigo"), QStringList{"K2"});
    w->Options().FindByName(QStringLiteral("Estatus"))->SetValue(0);
    w->RebuildSheet();
    Session().UserRestrictedAreaAccess = false;
    EXPECT_EQ(Run(w, {{QStringLiteral("Productos.Codigo"), QStringLiteral("K*")}}, "Codigo"), QStringList{"K1"});
}

} // namespace
