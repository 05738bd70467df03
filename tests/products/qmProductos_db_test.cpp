// The product lookups on a real database, once per backend: what each
// returns for a product that exists, a blank code, a code that does not
// exist and one of another company; a kit component's net cost made as the
// product record makes it; the joined texts of the phytosanitary classes
// and the phase instructions; the products changed since a time, that time
// bound as a parameter; and the kit VAT split over the components' net
// costs, also as the VAT-inclusive price of a "Lote" product.
#include "products/dmProductos.h"
#include "products/pcCalculadoraIVALotes.h"
#include "products/productsLibrary.h"
#include "products/productsOptions.h"
#include "products/productsSchema.h"
#include "products/qmProductos.h"
#include "productsDatabase.h"

#include "framework/data/kxDB.h"
#include "framework/data/kxSchema.h"
#include "framework/data/kxSession.h"
#include "masters/mastersSchema.h"
#include "masters/qzRegistroEmpresaActiva.h"
#include "support/kxTestConnection.h"

#include <QDateTime>
#include <gtest/gtest.h>

using namespace products;

namespace {

Money M(const char* text) { return *Money::FromSqlText(QString::fromLatin1(text)); }

class Lookups : public ProductsDatabase {
protected:
    void SetUp() override
    {
        savedRegistro = masters::RegistroEmpresaActiva();
        savedOptions = ProductsOptions();
        masters::RegistroEmpresaActiva().Decimales = 2;
        ProductsOptions() = TProductsOptions();
        ProductsOptions().TratarRAEEComoCoste = true;
        RegisterLibraries({&products::Library()});
        ProductsDatabase::SetUp();
        Exec("INSERT INTO Productos (Empresa, Codigo, Nombre, Atributo1, Atributo2, Atributo3, Atributo4, DimVariantes, "
             "TCCosteEstandard, TCDto1, TCDto2, TCRecargo1, TCRecargo2, IPV, UltimoCoste, TVTarifaVenta, TipoIVA, "
             "PesoBruto, PesoNeto, Volumen) VALUES "
             "(1, 'P1', 'Tornillo', 'Rojo', 'XL', 'Mate', 'Caja', 0, 40, 50, 50, 5, 0, 5, 7, 30, 'General', 1.5, 1.25, 0.5), "
             "(1, 'P2', 'Tuerca', 'Azul', 'S', '', '', 2, 40, 0, 0, 0, 0, 0, 0, 12, 'reducido', 0, 0, 0), "
             "(1, 'P3', 'Arandela', '', '', '', '', 0, 0, 0, 0, 0, 0, 0, 0, 0, 'Exento', 0, 0, 0), "
             "(2, 'P1', 'Otra', 'Verde', '', '', '', 0, 1, 0, 0, 0, 0, 0, 0, 0, 'General', 0, 0, 0)");
        // When each was last changed (P3 never).
        TkxDBCommand stamp;
        stamp.SetConnection(conn.get());
        stamp.SetCommandText(QStringLiteral("UPDATE Productos SET Actualizado = :A WHERE Empresa = :E AND Codigo = :C"));
        const struct {
            int Empresa;
            const char* Codigo;
            int Day;
        } stamps[] = {{1, "P1", 1}, {1, "P2", 2}, {2, "P1", 5}};
        for (const auto& s : stamps) {
            stamp.ParamByName(QStringLiteral("A")).SetValue(QDateTime(QDate(2024, 3, s.Day), QTime(10, 0)));
            stamp.ParamByName(QStringLiteral("E")).SetValue(s.Empresa);
            stamp.ParamByName(QStringLiteral("C")).SetValue(QString::fromLatin1(s.Codigo));
            stamp.Execute();
        }
    }
    void TearDown() override
    {
        ProductsDatabase::TearDown();
        masters::RegistroEmpresaActiva() = savedRegistro;
        ProductsOptions() = savedOptions;
    }
    void Exec(const char* sql) { conn->ExecuteDirect(QString::fromUtf8(sql)); }

    masters::TqzRegistroEmpresaActiva savedRegistro;
    TProductsOptions savedOptions;
};

TEST_F(Lookups, NameAndAttributesOfAProduct)
{
    TqzGetNombreProducto lookup(nullptr, conn.get());
    const struct {
        int Company;
        const char* Codigo;
        bool Found;
        const char* Text; // name and attributes joined by "|"
    } cases[] = {
        {1, "P1", true, "Tornillo|Rojo|XL|Mate|Caja"},
        {1, "Nada", false, "||||"},
        {1, "  ", false, "||||"},
        {2, "P1", true, "Otra|Verde|||"},
        {2, "P2", false, "||||"},
    };
    for (const auto& c : cases) {
        Session().CurrentCompany = c.Company;
        SCOPED_TRACE(c.Codigo);
        EXPECT_EQ(lookup.Execute(QString::fromLatin1(c.Codigo)), c.Found);
        QStringList text{lookup.Nombre()};
        for (int n = 1; n <= 4; ++n) text << lookup.Atributo(n);
        EXPECT_EQ(text.join(u'|'), QString::fromUtf8(c.Text));
    }
}

// The component's net cost is the product record's: 40 less 50 % less 50 %
// (chained: 10, not 0 as discounts added would give) plus the surcharge 5
// and, with the special tax as a cost, the tax 5.
TEST_F(Lookups, DataOfAKitComponent)
{
    TqzGetDatosConjunto lookup(nullptr, conn.get());
    ASSERT_TRUE(lookup.Execute(QStringLiteral("P1")));
    EXPECT_EQ(lookup.Nombre(), QStringLiteral("Tornillo"));
    EXPECT_EQ(lookup.Atributo(1), QStringLiteral("Rojo"));
    EXPECT_EQ(lookup.Atributo(4), QStringLiteral("Caja"));
    EXPECT_EQ(lookup.CosteNeto(), M("20"));
    EXPECT_EQ(lookup.UltimoCoste(), M("7"));
    EXPECT_EQ(lookup.TVTarifaVenta(), M("30"));
    EXPECT_EQ(lookup.TipoIVA(), QStringLiteral("General"));
    EXPECT_DOUBLE_EQ(lookup.PesoBruto(), 1.5);
    EXPECT_DOUBLE_EQ(lookup.PesoNeto(), 1.25);
    EXPECT_DOUBLE_EQ(lookup.Volumen(), 0.5);
    ProductsOptions().TratarRAEEComoCoste = false;
    ASSERT_TRUE(lookup.Execute(QStringLiteral("P1")));
    EXPECT_EQ(lookup.CosteNeto(), M("15"));
    // A product with variants leaves its attributes to the variant.
    ASSERT_TRUE(lookup.Execute(QStringLiteral("P2")));
    EXPECT_EQ(lookup.DimVariantes(), 2);
    for (int n = 1; n <= 4; ++n) EXPECT_TRUE(lookup.Atributo(n).isEmpty()) << n;
    // Not found: everything cleared.
    EXPECT_FALSE(lookup.Execute(QStringLiteral("Nada")));
    EXPECT_TRUE(lookup.Nombre().isEmpty());
    EXPECT_EQ(lookup.CosteNeto(), Money());
    EXPECT_EQ(lookup.DimVariantes(), 0);
    EXPECT_FALSE(lookup.Execute(QString()));
}

TEST_F(Lookups, DescriptionOfACategory)
{
    Exec("INSERT INTO ProductosCategorias (Empresa, Codigo, Descripcion) VALUES (1, 'Ferr', 'Ferretería'), "
         "(2, 'Ferr', 'Otra')");
    TqzGetDescripcionCategoriaProducto lookup(nullptr, conn.get());
    EXPECT_EQ(lookup.Execute(QStringLiteral("Ferr")), QStringLiteral("Ferretería"));
    EXPECT_EQ(lookup.Execute(QStringLiteral("Nada")), QString());
    EXPECT_EQ(lookup.Execute(QStringLiteral(" ")), QString());
    Session().CurrentCompany = 2;
    EXPECT_EQ(lookup.Execute(QStringLiteral("Ferr")), QStringLiteral("Otra"));
}

TEST_F(Lookups, PhytosanitaryClassesAndPhaseInstructions)
{
    using T = TFieldType;
    // The instructions of the phases, as the lookup reads them, until the
    // products library declares their table.
    if (!FindTable(ProductsTables(), QStringLiteral("ProductosFasesFabricacionInstrucciones")))
        CreateTables(*conn, {DeclareTable("ProductosFasesFabricacionInstrucciones",
                                          {SchemaColumn("Producto", T::String, 30), SchemaColumn("Fase", T::String, 20),
                                           SchemaColumn("Linea", T::Integer), SchemaColumn("Descripcion", T::String, 255)},
                                          {QStringLiteral("Producto"), QStringLiteral("Fase"), QStringLiteral("Linea")}, true)});
    Exec("INSERT INTO ProductosClasificacionFitosanitarios (Empresa, Producto, ClasificacionFitosanitario) VALUES "
         "(1, 'P1', 'Xn'), (1, 'P1', 'N'), (1, 'P1', 'T'), (2, 'P1', 'Xi')");
    TqpProductosClasficacionFitosanitario clases(nullptr, conn.get());
    EXPECT_EQ(clases.Execute(QStringLiteral("P1")), QStringLiteral("N; T; Xn"));
    EXPECT_EQ(clases.Execute(QStringLiteral("P2")), QString());
    EXPECT_EQ(clases.Execute(QString()), QString());

    const QString long120(120, u'a');
    const QString text60(60, u'b');
    TkxDBCommand insert;
    insert.SetConnection(conn.get());
    insert.SetCommandText(QStringLiteral("INSERT INTO ProductosFasesFabricacionInstrucciones (Empresa, Producto, Fase, "
                                         "Linea, Descripcion) VALUES (1, :P, :F, :L, :D)"));
    const struct {
        const char* Producto;
        const char* Fase;
        int Linea;
        QString Descripcion;
    } rows[] = {{"P1", "F1", 1, long120}, {"P1", "F1", 2, QStringLiteral("después")},
                {"P1", "F2", 1, text60},  {"P1", "F2", 2, text60},
                {"P1", "F2", 3, QStringLiteral("fuera")}, {"P1", "F3", 1, QStringLiteral("corta")},
                {"P1", "F3", 2, QStringLiteral("otra")}};
    for (const auto& r : rows) {
        insert.ParamByName(QStringLiteral("P")).SetValue(QString::fromLatin1(r.Producto));
        insert.ParamByName(QStringLiteral("F")).SetValue(QString::fromLatin1(r.Fase));
        insert.ParamByName(QStringLiteral("L")).SetValue(r.Linea);
        insert.ParamByName(QStringLiteral("D")).SetValue(r.Descripcion);
        insert.Execute();
    }
    TBuscarInstruccionesFasesFabricacion instrucciones(nullptr, conn.get());
    // A first text over 100 characters stands alone; the joining stops after
    // the text that passes 100 (60 + 2 + 60).
    EXPECT_EQ(instrucciones.Execute(QStringLiteral("P1"), QStringLiteral("F1")), long120);
    EXPECT_EQ(instrucciones.Execute(QStringLiteral("P1"), QStringLiteral("F2")), text60 + QStringLiteral("; ") + text60);
    EXPECT_EQ(instrucciones.Execute(QStringLiteral("P1"), QStringLiteral("F3")), QStringLiteral("corta; otra"));
    EXPECT_EQ(instrucciones.Execute(QStringLiteral("P1"), QStringLiteral("F9")), QString());
    EXPECT_EQ(instrucciones.Execute(QStringLiteral("P2"), QStringLiteral("F1")), QString());
}

// The products of the current company changed at or after a time; the time
// is bound: a text that would end the statement is only a value.
TEST_F(Lookups, ProductsChangedSinceATime)
{
    TdcProductosSync sync;
    sync.SetConnection(conn.get());
    const auto codes = [&sync] {
        QStringList out;
        for (sync.Query()->First(); !sync.Query()->Eof(); sync.Query()->Next()) out << sync.Codigo();
        out.sort();
        return out;
    };
    sync.Abrir(QDateTime());
    EXPECT_EQ(codes(), (QStringList{"P1", "P2", "P3"}));
    sync.Abrir(QDateTime(QDate(2024, 3, 2), QTime(10, 0)));
    EXPECT_EQ(codes(), QStringList{"P2"});
    EXPECT_EQ(sync.Actualizado(), QDateTime(QDate(2024, 3, 2), QTime(10, 0)));
    EXPECT_FALSE(sync.Query()->SQLText().contains(QStringLiteral("2024")));
    sync.Abrir(QDateTime(QDate(2024, 3, 3), QTime(0, 0)));
    EXPECT_EQ(codes(), QStringList());
    Session().CurrentCompany = 2;
    sync.Abrir(QDateTime(QDate(2024, 3, 1), QTime(0, 0)));
    EXPECT_EQ(codes(), QStringList{"P1"});
}

// A kit of P1 (net cost 20) × 3 at "General" 21 % and P2 (net cost 40) × 1
// at "reducido" 10 % (the type is "Reducido": letter case aside), sold for
// 100: shares 60 and 40, quotas 12.60 and 4.00, 116.60 with VAT.
class KitSplit : public Lookups {
protected:
    void SetUp() override
    {
        Lookups::SetUp();
        Exec("INSERT INTO TiposIVA (Empresa, Nombre, IVA) VALUES (1, 'General', 21), (1, 'Reducido', 10)");
        Exec("INSERT INTO Productos (Empresa, Codigo, Nombre, TipoIVA, TVTarifaVenta) VALUES "
             "(1, 'LOTE', 'Lote', 'Lote', 100), (1, 'VACIO', 'Lote', 'lote', 100), (1, 'CERO', 'Lote', 'Lote', 100), "
             "(1, 'MIXTO', 'Lote', 'Lote', 100)");
        Exec("INSERT INTO ProductosConjuntos (Empresa, Conjunto, Linea, Elemento, Cantidad) VALUES "
             "(1, 'LOTE', 1, 'P1', 3), (1, 'LOTE', 2, 'P2', 1), (1, 'CERO', 1, 'P3', 4), "
             "(1, 'MIXTO', 1, 'P1', 1), (1, 'MIXTO', 2, 'P3', 1), (1, 'MIXTO', 3, 'P2', 0.5)");
    }
};

TEST_F(KitSplit, SplitOverTheComponentsNetCosts)
{
    TCalculadoraIVALotes calculadora(nullptr, conn.get());
    const struct {
        const char* Kit;
        QStringList Shares; // type|share|% |quota
        const char* ConIVA;
    } cases[] = {
        {"LOTE", {"General|60|21|12.6", "reducido|40|10|4"}, "116.6"},
        // P3 costs nothing: its type "Exento" weighs 0 and has no %.
        {"MIXTO", {"General|50|21|10.5", "Exento|0|0|0", "reducido|50|10|5"}, "115.5"},
        {"CERO", {"Exento|0|0|0"}, "0"},
        {"VACIO", {}, "0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Kit);
        calculadora.Calcular(QString::fromLatin1(c.Kit), M("100"));
        QStringList shares;
        for (int i = 0; i < calculadora.Bases().Count(); ++i) {
            const TBaseIVA& b = calculadora.Bases().GetItem(i);
            shares << QStringLiteral("%1|%2|%3|%4")
                          .arg(b.Codigo)
                          .arg(double(b.Parte))
                          .arg(b.PctIVA.ToSqlText(), b.GetCuota().ToSqlText());
        }
        EXPECT_EQ(shares, c.Shares);
        EXPECT_EQ(calculadora.Bases().GetTotalConIVA(), M(c.ConIVA));
    }
}

// The product record shows a "Lote" product's VAT-inclusive price through
// the split the products library installs.
TEST_F(KitSplit, TheRecordShowsTheSplitPriceOfALote)
{
    std::unique_ptr<TdcProductos> dc(CreateDataComponent<TdcProductos>(nullptr, conn.get()));
    const struct {
        const char* Codigo;
        const char* ConIVA;
    } cases[] = {{"LOTE", "116.6"}, {"MIXTO", "115.5"}, {"VACIO", "0"}};
    for (const auto& c : cases) {
        ASSERT_TRUE(dc->SelectByPK(QString::fromLatin1(c.Codigo)));
        EXPECT_TRUE(dc->IsLote());
        EXPECT_EQ(dc->GetPrecioConIVALote(), M(c.ConIVA)) << c.Codigo;
        EXPECT_EQ(dc->FieldByName(QStringLiteral("CALPrecioConIVA"))->AsCurrency(), M(c.ConIVA)) << c.Codigo;
    }
}

} // namespace
