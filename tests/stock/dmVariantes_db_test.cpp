// The variants of a product as the variant grids lay them out, on both
// backends: rows and keys in every view order, prices and EANs saved and
// read back, the price and its VAT-inclusive price in step, stock subtotals
// per group and warehouse, the selector's values in attribute order, the
// templates applied to a product, and the checks before a variant value is
// changed. Expected figures are worked by hand or with Python's decimal;
// check digits come from python3-stdnum (stdnum.ean.calc_check_digit).
#include "stockDatabase.h"

#include "framework/data/kxExceptions.h"
#include "framework/data/kxFields.h"
#include "masters/dmEmpresa.h"
#include "masters/qzParametrosEmpresa.h"
#include "products/dmProductos.h"
#include "products/dmProductosVariantes.h"
#include "products/dmVariantes.h"
#include "products/pcDetallesProducto.h"
#include "products/puGenerarEAN.h"
#include "stock/qmStock.h"
#include "stock/qmStockVariantes.h"
#include "support/kxTestQuestions.h"

using namespace products;
using stock::TqmStockProductoPorVariantes;

namespace {

class Variantes : public StockDatabase {
protected:
    void SetUp() override
    {
        StockDatabase::SetUp();
        Exec(QStringLiteral("INSERT INTO TiposIVA (Empresa, Nombre, IVA) VALUES (1, 'General', 21)"));
        std::unique_ptr<masters::TdcEmpresa> e(CreateDataComponent<masters::TdcEmpresa>(nullptr, conn.get()));
        e->AppendRecord();
        e->FieldByName(QStringLiteral("ID"))->SetAsInteger(1);
        e->FieldByName(QStringLiteral("Nombre"))->SetAsString(QStringLiteral("Uno"));
        e->FieldByName(QStringLiteral("NIF"))->SetAsString(QStringLiteral("B12345678"));
        e->Post();
        for (const char* code : {"Central", "Norte"})
            Exec(QStringLiteral("INSERT INTO Almacenes (Empresa, Codigo) VALUES (1, '%1')").arg(QString::fromLatin1(code)));
        Exec(QStringLiteral("INSERT INTO Almacenes (Empresa, Codigo, Activo) VALUES (1, 'Viejo', 0)"));
        Producto("CAM", "Talla", "Color");
        Producto("OTRO", "", "", "8412345999994");
        for (const char* v : {"S", "M"}) Valor("CAM", 1, v);
        for (const char* v : {"Rojo", "Azul"}) Valor("CAM", 2, v);
        productos.reset(CreateDataComponent<TdcProductos>(nullptr, conn.get()));
        productos->SelectByPK(QStringLiteral("CAM"));
        reader = std::make_unique<TqmStockProductoPorVariantes>(nullptr, conn.get());
        pc = std::make_unique<TpcVariantes>(nullptr, productos.get());
        ean = std::make_unique<stock::TqzBuscarPorEAN>(nullptr, conn.get());
        pc->ProductoDeCodBarras = [this](const QString& codigo) { return ean->Buscar(codigo) ? ean->Producto() : QString(); };
        pc->Stock.Abrir = [this](int e, const QString& p) { reader->Abrir(e, p); };
        pc->Stock.GetStock = [this](const QString& w, const QString& a1, const QString& a2, const QString& a3) {
            return reader->GetStock(w, a1, a2, a3);
        };
        pc->Stock.Cerrar = [this] { reader->Cerrar(); };
    }
    void TearDown() override
    {
        pc.reset();
        reader.reset();
        productos.reset();
        StockDatabase::TearDown();
    }
    void Producto(const char* codigo, const char* a1, const char* a2, const char* ean = nullptr)
    {
        Exec(QStringLiteral("INSERT INTO Productos (Empresa, Codigo, Nombre, TipoIVA, GrupoContable, Atributo1, Atributo2, "
                            "CodBarras, TVTarifaVenta) VALUES (1, '%1', 'P', 'General', 'Mercaderias', '%2', '%3', %4, 7)")
                 .arg(QString::fromLatin1(codigo), QString::fromLatin1(a1), QString::fromLatin1(a2),
                      ean ? QStringLiteral("'%1'").arg(QString::fromLatin1(ean)) : QStringLiteral("NULL")));
    }
    void Valor(const char* producto, int n, const char* valor)
    {
        Exec(QStringLiteral("INSERT INTO ProductosVariantes (Empresa, CodProducto, NumVariante, Atributo) VALUES (1, '%1', %2, '%3')")
                 .arg(QString::fromLatin1(producto))
                 .arg(n)
                 .arg(QString::fromLatin1(valor)));
    }
    void Move(const char* almacen, const char* a1, const char* a2, int tipo, const char* unidades)
    {
        Exec(QStringLiteral("INSERT INTO Movimientos (Empresa, Producto, Almacen, Atributo1, Atributo2, Tipo, Unidades, "
                            "Cantidad, Origen, Recalcular) VALUES (1, 'CAM', '%1', '%2', '%3', %4, %5, %5, 0, 1)")
                 .arg(QString::fromLatin1(almacen), QString::fromLatin1(a1), QString::fromLatin1(a2))
                 .arg(tipo)
                 .arg(QString::fromLatin1(unidades)));
    }
    // Each row as Variante|Master|Clave.
    QStringList Filas(const QString& extra = QString())
    {
        QStringList rows;
        TDataSet* ds = pc->DataSet();
        for (ds->First(); !ds->Eof(); ds->Next()) {
            QString row = ds->FieldByName(QStringLiteral("Variante"))->AsString() + u'|' +
                          ds->FieldByName(QStringLiteral("Master"))->AsString() + u'|' +
                          ds->FieldByName(QStringLiteral("Clave"))->AsString();
            for (const QString& f : extra.split(u';', Qt::SkipEmptyParts)) row += u'|' + ds->FieldByName(f)->AsString();
            rows << row;
        }
        return rows;
    }
    bool Ir(const QString& variante)
    {
        return pc->DataSet()->Locate(QStringLiteral("Variante"), variante);
    }
    TField* F(const char* name) { return pc->DataSet()->FieldByName(QString::fromLatin1(name)); }
    QStringList Precios()
    {
        return KxQueryRows(*conn, QStringLiteral("SELECT ClaveVariante, PrecioVenta, Referencia, CodBarras FROM "
                                                 "ProductosVariantesPrecios ORDER BY ClaveVariante"));
    }

    std::unique_ptr<TdcProductos> productos;
    std::unique_ptr<TqmStockProductoPorVariantes> reader;
    std::unique_ptr<TpcVariantes> pc;
    std::unique_ptr<stock::TqzBuscarPorEAN> ean;
};

// Sizes and colours laid out in each view order: the value of the
// dimension shown first, under it the values of the second indented by five
// blanks; the keys keep the attribute order (size first) in every view.
TEST_F(Variantes, RowsAndKeysInEveryViewOrder)
{
    pc->SetModo(kModoPrecios);
    pc->CargarVariantes();
    EXPECT_EQ(Filas(), (QStringList{"M|1|", "     Azul|0|M:Azul", "     Rojo|0|M:Rojo", "S|1|", "     Azul|0|S:Azul",
                                    "     Rojo|0|S:Rojo"}));
    const QList<TOpcionVer> ver = pc->OpcionesVer();
    ASSERT_EQ(ver.size(), 2);
    EXPECT_EQ(ver[0].Caption, QStringLiteral("por Talla y Color"));
    EXPECT_EQ(ver[1].Caption, QStringLiteral("por Color y Talla"));
    EXPECT_EQ(pc->TextoVer(ver[0].Caption), QStringLiteral("Ver: por Talla y Color"));

    pc->SetPrimeraDimension(ver[1].Dimension);
    pc->CargarVariantes();
    EXPECT_EQ(Filas(), (QStringList{"Azul|1|", "     M|0|M:Azul", "     S|0|S:Azul", "Rojo|1|", "     M|0|M:Rojo",
                                    "     S|0|S:Rojo"}));
    // The menu offers the same two views whichever is shown.
    EXPECT_EQ(pc->OpcionesVer().size(), 2);
}

// Three dimensions shown with the third first: (Atributo3, Atributo1,
// Atributo2) on screen, Atributo1:Atributo2:Atributo3 in the key.
TEST_F(Variantes, ThirdDimensionFirstKeepsTheKeyInAttributeOrder)
{
    Exec(QStringLiteral("UPDATE Productos SET Atributo3 = 'Copa' WHERE Codigo = 'CAM'"));
    Exec(QStringLiteral("DELETE FROM ProductosVariantes WHERE NumVariante = 2 AND Atributo = 'Azul'"));
    Valor("CAM", 3, "B");
    productos->SelectByPK(QStringLiteral("CAM"));
    pc->SetModo(kModoPrecios);
    pc->SetPrimeraDimension(3);
    pc->CargarVariantes();
    EXPECT_EQ(Filas(), (QStringList{"B|1|", "     M|1|", "          Rojo|0|M:Rojo:B", "     S|1|",
                                    "          Rojo|0|S:Rojo:B"}));
    const QList<TOpcionVer> ver = pc->OpcionesVer();
    ASSERT_EQ(ver.size(), 3);
    EXPECT_EQ(ver[2].Caption, QStringLiteral("por Copa y Talla y Color"));
    EXPECT_EQ(ver[2].Dimension, 3);
}

// A product without variant values: an empty list in the price mode, only
// the grand-total row in the stock mode, and "No tiene Variantes".
TEST_F(Variantes, ProductWithoutValues)
{
    productos->SelectByPK(QStringLiteral("OTRO"));
    pc->SetModo(kModoPrecios);
    pc->CargarVariantes();
    EXPECT_TRUE(Filas().isEmpty());
    EXPECT_EQ(pc->TextoVer(QStringLiteral("por ")), kSinVariantes);
    pc->SetModo(kModoStocks);
    pc->CargarVariantes();
    EXPECT_EQ(Filas(), (QStringList{kVarianteTotales + QStringLiteral("|1|")}));
}

// Prices, reference and EAN of a variant are stored under its key and read
// back; a row emptied again loses its price row. A group row cannot be
// edited, and rows are neither added nor deleted.
TEST_F(Variantes, PricesAndEANsSaveAndReload)
{
    pc->SetModo(kModoPrecios);
    pc->SetPrimeraDimension(2); // stored by key whatever the view
    pc->CargarVariantes();
    TDataSet* ds = pc->DataSet();
    ASSERT_TRUE(Ir(QStringLiteral("Rojo")));
    EXPECT_THROW(ds->Edit(), EAbort);
    EXPECT_THROW(ds->Append(), EAbort);
    ASSERT_TRUE(ds->Locate(QStringLiteral("Clave"), QStringLiteral("S:Rojo")));
    EXPECT_THROW(ds->Delete(), EAbort);
    ds->Edit();
    F("PrecioVenta")->SetAsCurrency(*Money::FromSqlText(u"10"));
    F("Referencia")->SetAsString(QStringLiteral("Ref-1"));
    F("CodBarras")->SetAsString(QStringLiteral("8412345000201")); // check digit 1 by stdnum
    ds->Post();
    EXPECT_EQ(Precios(), (QStringList{"S:Rojo|10|Ref-1|8412345000201"}));

    pc->SetPrimeraDimension(1);
    pc->CargarVariantes();
    ASSERT_TRUE(ds->Locate(QStringLiteral("Clave"), QStringLiteral("S:Rojo")));
    EXPECT_EQ(F("PrecioVenta")->AsCurrency(), Money::FromInt(10));
    EXPECT_EQ(F("PrecioVentaConIVA")->AsCurrency(), *Money::FromSqlText(u"12.1"));
    EXPECT_EQ(F("CodBarras")->AsString(), QStringLiteral("8412345000201"));
    EXPECT_EQ(F("Referencia")->AsString(), QStringLiteral("Ref-1"));

    // Emptied: the price row goes.
    ds->Edit();
    F("PrecioVenta")->Clear();
    F("Referencia")->Clear();
    F("CodBarras")->Clear();
    ds->Post();
    EXPECT_TRUE(Precios().isEmpty());
}

// A variant without its own figures shows the product's (tariff 7 here)
// in the grid and nothing when edited; a group row shows none.
TEST_F(Variantes, VariantWithoutPricesShowsTheProducts)
{
    pc->SetModo(kModoPrecios);
    pc->CargarVariantes();
    ASSERT_TRUE(pc->DataSet()->Locate(QStringLiteral("Clave"), QStringLiteral("M:Azul")));
    EXPECT_EQ(F("PrecioVenta")->DisplayText(), productos->FieldByName(QStringLiteral("TVTarifaVenta"))->DisplayText());
    EXPECT_FALSE(F("PrecioVenta")->DisplayText().isEmpty());
    EXPECT_EQ(F("PrecioVenta")->Text(), QString());
    ASSERT_TRUE(Ir(QStringLiteral("M")));
    EXPECT_EQ(F("PrecioVenta")->DisplayText(), QString());
}

// The price and the VAT-inclusive price follow each other with the
// product's 21 % (Python's decimal: 10 × 1.21 = 12.1000, 12.10 / 1.21 =
// 10.0000, 9.99 × 1.21 = 12.0879, 12.09 / 1.21 = 9.9917 to four decimals);
// 0 clears the other.
TEST_F(Variantes, PriceAndVATInclusivePriceFollowEachOther)
{
    pc->SetModo(kModoPrecios);
    pc->CargarVariantes();
    TDataSet* ds = pc->DataSet();
    ASSERT_TRUE(ds->Locate(QStringLiteral("Clave"), QStringLiteral("M:Rojo")));
    struct Case {
        const char* Field;
        const char* Typed;
        const char* Other;
        const char* Expected;
    } cases[] = {
        {"PrecioVentaConIVA", "12.10", "PrecioVenta", "10"},
        {"PrecioVenta", "10", "PrecioVentaConIVA", "12.1"},
        {"PrecioVenta", "9.99", "PrecioVentaConIVA", "12.0879"},
        {"PrecioVentaConIVA", "12.09", "PrecioVenta", "9.9917"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Field);
        ds->Edit();
        F(c.Field)->SetAsCurrency(*Money::FromSqlText(QString::fromLatin1(c.Typed)));
        EXPECT_EQ(F(c.Other)->AsCurrency(), *Money::FromSqlText(QString::fromLatin1(c.Expected)));
        // The typed value stays as typed.
        EXPECT_EQ(F(c.Field)->AsCurrency(), *Money::FromSqlText(QString::fromLatin1(c.Typed)));
        ds->Post();
    }
    ds->Edit();
    F("PrecioVenta")->SetAsCurrency(Money());
    EXPECT_TRUE(F("PrecioVentaConIVA")->IsNull());
    ds->Cancel();
}

// The stock mode: each variant's stock per active warehouse and in total,
// the group rows the sum of their variants, the grand total the product's
// whole stock; the same in the other view order.
TEST_F(Variantes, StockSubtotalsPerGroupAndWarehouse)
{
    Move("Central", "S", "Rojo", 0, "10");
    Move("Central", "S", "Rojo", 1, "3");
    Move("Norte", "S", "Azul", 0, "2.5");
    Move("Norte", "M", "Rojo", 0, "4");
    Move("Central", "M", "Azul", 1, "1");
    pc->SetModo(kModoStocks);
    // Active warehouses only, by code.
    EXPECT_EQ(pc->Variantes()->Almacenes(), (QStringList{"Central", "Norte"}));
    pc->CargarVariantes();
    const QString cols = QStringLiteral("StockTotal;Almacen_Central;Almacen_Norte");
    EXPECT_EQ(Filas(cols), (QStringList{"M|1||3|-1|4", "     Azul|0|M:Azul|-1|-1|0", "     Rojo|0|M:Rojo|4|0|4",
                                        "S|1||9.5|7|2.5", "     Azul|0|S:Azul|2.5|0|2.5", "     Rojo|0|S:Rojo|7|7|0",
                                        kVarianteTotales + QStringLiteral("|1||12.5|6|6.5")}));
    pc->SetPrimeraDimension(2);
    pc->CargarVariantes();
    EXPECT_EQ(Filas(cols), (QStringList{"Azul|1||1.5|-1|2.5", "     M|0|M:Azul|-1|-1|0", "     S|0|S:Azul|2.5|0|2.5",
                                        "Rojo|1||11|7|4", "     M|0|M:Rojo|4|0|4", "     S|0|S:Rojo|7|7|0",
                                        kVarianteTotales + QStringLiteral("|1||12.5|6|6.5")}));
}

// The selector: quantities typed before a change of view survive the
// reload, and the chosen variants come back in attribute order (from the
// key) whatever the view; the line's own variant gets its quantity on the
// first load only.
TEST_F(Variantes, SelectorReturnsAttributeOrderAfterAViewChange)
{
    pc->SetModo(kModoSelector);
    pc->SetDatosLinea(QStringLiteral("S"), QStringLiteral("Azul"), QString(), 2);
    pc->CargarVariantes();
    TDataSet* ds = pc->DataSet();
    ASSERT_TRUE(ds->Locate(QStringLiteral("Clave"), QStringLiteral("M:Rojo")));
    ds->Edit();
    F("Unidades")->SetAsFloat(5);
    ds->Post();

    pc->SetPrimeraDimension(2);
    pc->CargarVariantes();
    // Shown colour first: V1 holds the colour...
    ASSERT_TRUE(ds->Locate(QStringLiteral("Clave"), QStringLiteral("M:Rojo")));
    EXPECT_EQ(F("V1")->AsString(), QStringLiteral("Rojo"));
    EXPECT_EQ(F("Unidades")->AsFloat(), 5);
    // ...the selection gives size first.
    QStringList chosen;
    for (const TVarianteSeleccionada& s : pc->Seleccion())
        chosen << s.Atributo1 + u'|' + s.Atributo2 + u'|' + s.Atributo3 + u'|' + QString::number(s.Unidades);
    chosen.sort();
    EXPECT_EQ(chosen, (QStringList{"M|Rojo||5", "S|Azul||2"}));
}

// A new variant EAN: the manufacturer number as it is written (its length
// decides the digits left for the item), the item from counter 34 and the
// check digit (stdnum: 841234500027 → 0, 841234567027 → 5). Without the
// manufacturer number nothing is given.
TEST_F(Variantes, NewEANFromTheManufacturerNumberAndTheCounter)
{
    pc->SetModo(kModoPrecios);
    try {
        pc->NuevoEANVariante();
        ADD_FAILURE() << "no manufacturer number";
    } catch (const std::exception& ex) {
        EXPECT_EQ(QString::fromUtf8(ex.what()), kFaltaEANFabricante);
    }
    struct Case {
        const char* Fabricante;
        const char* Expected;
    } cases[] = {{"8412345", "8412345000270"}, {"841234567", "8412345670275"}};
    for (const Case& c : cases) {
        masters::SetParametroEmpresa(conn.get(), 1, kParametroEANFabricante, QString::fromLatin1(c.Fabricante));
        TpcVariantes fresh(nullptr, productos.get());
        fresh.NuevoEANVariante(); // makes the counter when there is none
        Exec(QStringLiteral("UPDATE Contadores SET UltimoUsado = '26' WHERE Codigo = 34"));
        EXPECT_EQ(fresh.NuevoEANVariante(), QString::fromLatin1(c.Expected));
    }
}

// Generating codes gives one to every variant row without one (group rows
// and rows that have one are left alone) and stores them; a barcode of
// another product is refused naming it; an invalid one asks "Valor
// Incorrecto" and is kept only when accepted.
TEST_F(Variantes, BarcodesGeneratedAndChecked)
{
    masters::SetParametroEmpresa(conn.get(), 1, kParametroEANFabricante, QStringLiteral("8412345"));
    pc->SetModo(kModoPrecios);
    pc->CargarVariantes();
    TDataSet* ds = pc->DataSet();
    ASSERT_TRUE(ds->Locate(QStringLiteral("Clave"), QStringLiteral("M:Azul")));
    ds->Edit();
    F("CodBarras")->SetAsString(QStringLiteral("8412345000201"));
    ds->Post();
    {
        TkxScriptedQuestions q;
        q.Answers = {mrYes};
        pc->GenerarCodigosBarras();
        ASSERT_EQ(q.Asked.size(), 1);
        EXPECT_EQ(q.Asked[0].Message, kGenerarCodigos);
    }
    // Items 1 to 3 (stdnum check digits 0, 7, 4).
    EXPECT_EQ(Precios(), (QStringList{"M:Azul|0|<NULL>|8412345000201", "M:Rojo|0|<NULL>|8412345000010",
                                      "S:Azul|0|<NULL>|8412345000027", "S:Rojo|0|<NULL>|8412345000034"})
                             .replaceInStrings(QStringLiteral("<NULL>"), QString()));

    ASSERT_TRUE(ds->Locate(QStringLiteral("Clave"), QStringLiteral("S:Rojo")));
    ds->Edit();
    try {
        F("CodBarras")->SetAsString(QStringLiteral("8412345999994"));
        ADD_FAILURE() << "another product's barcode";
    } catch (const EStop& ex) {
        EXPECT_EQ(QString::fromUtf8(ex.what()),
                  QStringLiteral("Código Duplicado. El Producto: OTRO tiene el mismo Código de Barras."));
    }
    EXPECT_EQ(F("CodBarras")->AsString(), QStringLiteral("8412345000034"));
    {
        TkxScriptedQuestions q;
        q.Answers = {mrCancel};
        EXPECT_THROW(F("CodBarras")->SetAsString(QStringLiteral("1234")), EAbort);
        ASSERT_EQ(q.Asked.size(), 1);
        EXPECT_EQ(q.Asked[0].Message, QStringLiteral("Cód. EAN: ") + kValorIncorrecto);
        q.Answers = {mrOk};
        F("CodBarras")->SetAsString(QStringLiteral("1234"));
        EXPECT_EQ(F("CodBarras")->AsString(), QStringLiteral("1234"));
    }
    ds->Cancel();
}

// Templates: the dimension names and values of "Tallas+Color" reach a
// product without variants; a second template keeps the values the product
// has and adds those missing; a template without values for dimension 1
// adds none for the others. The dimension count follows the names.
TEST_F(Variantes, TemplatesAppliedToAProduct)
{
    CrearPlantillasPredefinidas(conn.get());
    Producto("PAN", "", "");
    productos->SelectByPK(QStringLiteral("PAN"));
    AplicarPlantillaVariantes(productos.get(), QStringLiteral("Tallas+Color"));
    const auto valores = [this](int n) {
        return KxQueryRows(*conn, QStringLiteral("SELECT Atributo FROM ProductosVariantes WHERE CodProducto = 'PAN' AND "
                                                 "NumVariante = %1 ORDER BY Atributo")
                                      .arg(n));
    };
    EXPECT_EQ(KxQueryRows(*conn, QStringLiteral("SELECT Atributo1, Atributo2 FROM Productos WHERE Codigo = 'PAN'")),
              (QStringList{"Talla|Color"}));
    EXPECT_EQ(valores(1), (QStringList{"L", "M", "S", "XL", "XS", "XXL"}));
    EXPECT_EQ(valores(2).size(), 9);
    EXPECT_EQ(DimensionesVariantes(QStringLiteral("Talla"), QStringLiteral("Color"), QStringLiteral(" ")), 2);

    AplicarPlantillaVariantes(productos.get(), QStringLiteral("Pantalones H"));
    EXPECT_EQ(valores(1), (QStringList{"40", "42", "44", "46", "48", "50", "52", "54", "L", "M", "S", "XL", "XS", "XXL"}));
    EXPECT_EQ(valores(2).size(), 9); // its five colours are among the nine

    Exec(QStringLiteral("INSERT INTO ProductosVariantesPlantillas (Codigo, Variante1Definicion, Variante2Definicion, "
                        "FechaCreado, OperadorCreado, FechaModificado, OperadorModificado) VALUES ('Vacia', 'Largo', "
                        "'Color', '2024-01-01', 1, '2024-01-01', 1)"));
    Exec(QStringLiteral("INSERT INTO ProductosVariantesPlantillasAtributos (CodPlantilla, NumVariante, Atributo) VALUES "
                        "('Vacia', 2, 'Lila')"));
    Producto("VAC", "", "");
    productos->SelectByPK(QStringLiteral("VAC"));
    AplicarPlantillaVariantes(productos.get(), QStringLiteral("Vacia"));
    EXPECT_TRUE(KxQueryRows(*conn, QStringLiteral("SELECT Atributo FROM ProductosVariantes WHERE CodProducto = 'VAC'")).isEmpty());
    EXPECT_THROW(AplicarPlantillaVariantes(productos.get(), QStringLiteral("Nada")), std::exception);
}

struct DimensionsCase {
    const char *A1, *A2, *A3;
    int Expected;
};
TEST(VariantesDimensiones, CountFollowsTheFilledNames)
{
    const DimensionsCase cases[] = {{"", "", "", 0},       {"T", "", "", 1},       {"T", "C", "", 2}, {"T", "C", "X", 3},
                                    {" ", "C", "X", 0},    {"T", " ", "X", 1},     {"T", "C", "  ", 2}};
    for (const DimensionsCase& c : cases)
        EXPECT_EQ(DimensionesVariantes(QString::fromLatin1(c.A1), QString::fromLatin1(c.A2), QString::fromLatin1(c.A3)),
                  c.Expected)
            << c.A1 << '|' << c.A2 << '|' << c.A3;
}

// Before a value of a dimension is changed: refused when a price row's key
// holds it in that dimension (S is not part of XS:Rojo), or when its
// variants have stock; movements that net to zero do not count.
TEST_F(Variantes, VariantValueInUseIsRefused)
{
    Valor("CAM", 1, "XS");
    Exec(QStringLiteral("INSERT INTO ProductosVariantesPrecios (Empresa, CodProducto, ClaveVariante, PrecioVenta) VALUES "
                        "(1, 'CAM', 'XS:Rojo', 5)"));
    Move("Central", "M", "Azul", 0, "2");
    Move("Central", "M", "Azul", 1, "2");
    Move("Norte", "M", "Rojo", 0, "1");
    struct Case {
        int Dimension;
        const char* Valor;
        const QString* Refused; // nullptr: allowed
    } cases[] = {
        {1, "S", nullptr},                         // only part of XS
        {1, "xs", &stock::kAtributoConPropiedades}, // letter case ignored
        {2, "rojo", &stock::kAtributoConPropiedades},
        {1, "Rojo", nullptr},                      // Rojo is a colour, not a size
        {2, "Azul", nullptr},                      // stock nets to zero
        {1, "M", &stock::kAtributoConStock},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QStringLiteral("%1 %2").arg(c.Dimension).arg(QString::fromLatin1(c.Valor)).toStdString());
        try {
            stock::CheckAtributoVarianteLibre(conn.get(), 1, QStringLiteral("CAM"), c.Dimension, QString::fromLatin1(c.Valor));
            EXPECT_EQ(c.Refused, nullptr);
        } catch (const EStop& ex) {
            ASSERT_NE(c.Refused, nullptr) << ex.what();
            EXPECT_EQ(QString::fromUtf8(ex.what()), *c.Refused);
        }
    }
}

// The grouped stock rows are read once; every question is answered from
// them, an empty argument matching everything.
TEST_F(Variantes, StockReaderAnswersFromOneRead)
{
    Move("Central", "S", "Rojo", 0, "10");
    Move("Norte", "S", "Azul", 0, "2.5");
    Move("Norte", "M", "Rojo", 1, "4");
    reader->Abrir(1, QStringLiteral("CAM"));
    EXPECT_EQ(reader->RowCount(), 3);
    // With the movements gone the answers do not change: nothing is read again.
    Exec(QStringLiteral("DELETE FROM Movimientos"));
    struct Case {
        const char *W, *A1, *A2;
        const char* Stock;
    } cases[] = {{"", "", "", "8.5"},     {"Norte", "", "", "-1.5"}, {"", "S", "", "12.5"},
                 {"", "", "Rojo", "6"},   {"Norte", "M", "Rojo", "-4"}, {"Central", "M", "", "0"}};
    for (const Case& c : cases)
        EXPECT_EQ(reader->GetStock(QString::fromLatin1(c.W), QString::fromLatin1(c.A1), QString::fromLatin1(c.A2), QString()),
                  *Money::FromSqlText(QString::fromLatin1(c.Stock)))
            << c.W << '|' << c.A1 << '|' << c.A2;
    reader->Cerrar();
    EXPECT_EQ(reader->GetStock(QString(), QString(), QString(), QString()), Money());
}

} // namespace
