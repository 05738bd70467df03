// Purchase delivery notes on a real database, once per backend: a new
// header's defaults, the stamps a post leaves alone while UpdateStamp is
// off, navigation by the number compared as text; the lines' checks and
// amounts (freight and surcharge inside Importe, out of the gross amount;
// the expected values are the worked examples of the notes' rules: 10 x 5
// with freight 3 and surcharge 2 is 55, of which 50 gross), the moisture
// and impurities added; the analyses and lines go with their line and note.
#include "purchases/dmAlbaranesCompras.h"

#include "framework/data/kxExceptions.h"
#include "framework/data/kxFields.h"

#include "comprasDbTest.h"

using namespace purchases;

namespace {

// The product the lines name.
class AlbaranesCompras : public ComprasDbTest {
protected:
    void SetUp() override
    {
        ComprasDbTest::SetUp();
        Productos({"P1"});
    }
};

TEST_F(AlbaranesCompras, ANewHeaderTakesItsDefaultsAndAPostWithoutStampKeepsThem)
{
    Listas();
    Exec("INSERT INTO Proveedores (Empresa, Codigo, Nombre) VALUES (1, 101, 'Papeles del Norte')");
    auto cab = Make<TdcAlbaranesComprasCab>();
    cab->SelectAll();
    cab->Append();
    EXPECT_EQ(F(*cab, "Serie")->AsInteger(), 1);
    EXPECT_EQ(F(*cab, "Conforme")->AsInteger(), 1);
    EXPECT_EQ(F(*cab, "Cotizacion")->AsFloat(), 1.0);
    EXPECT_EQ(F(*cab, "MonedaDecimales")->AsInteger(), 2);
    EXPECT_TRUE(F(*cab, "Fecha")->IsNull());
    EXPECT_EQ(F(*cab, "FechaCreado")->AsDateTime(), QDateTime(QDate(2026, 4, 8), QTime(11, 0)));
    F(*cab, "Numero")->SetAsString(QStringLiteral("C1"));
    F(*cab, "Fecha")->SetAsDateTime(QDateTime(QDate(2026, 4, 8), QTime(0, 0)));
    for (const auto& [campo, valor] : {std::pair{"Centro", "CEN"}, {"FormaPago", "CONT"}, {"GrupoContable", "NAC"}, {"Almacen", "A1"}})
        F(*cab, campo)->SetAsString(QString::fromLatin1(valor));
    F(*cab, "ComProveedor")->SetAsInteger(101);
    F(*cab, "FrarProveedor")->SetAsInteger(101);
    cab->Post();
    const auto sello = [&] { return Rows("SELECT Operador, FechaActualizado FROM AlbaranesComprasCab"); };
    EXPECT_EQ(Rows("SELECT Operador FROM AlbaranesComprasCab"), QStringList{"7"});
    const QStringList primero = sello();
    // The invoicing's post: another user, later, without stamp.
    Session().CurrentUserNumber = 9;
    SetCurrentDateTime(QDateTime(QDate(2026, 4, 9), QTime(12, 0)));
    cab->UpdateStamp = false;
    cab->Edit();
    F(*cab, "NumFactura")->SetAsString(QStringLiteral("F1"));
    cab->Post();
    EXPECT_EQ(sello(), primero);
    cab->UpdateStamp = true;
    cab->Edit();
    F(*cab, "Comentario")->SetAsString(QStringLiteral("Revisado"));
    cab->Post();
    EXPECT_EQ(Rows("SELECT Operador FROM AlbaranesComprasCab"), QStringList{"9"});
    EXPECT_NE(sello(), primero);
}

// One numbering, compared as text: after B1 comes B10, then B2.
TEST_F(AlbaranesCompras, NavigationComparesTheNumbersAsText)
{
    Exec("INSERT INTO AlbaranesComprasCab (Empresa, Numero) VALUES (1, 'B2'), (1, 'B10'), (1, 'B1'), (2, 'B11')");
    auto cab = Make<TdcAlbaranesComprasCab>();
    QStringList vistos;
    ASSERT_TRUE(cab->Navigate(0));
    vistos << F(*cab, "Numero")->AsString();
    while (cab->Navigate(2)) vistos << F(*cab, "Numero")->AsString();
    EXPECT_EQ(vistos, (QStringList{"B1", "B10", "B2"}));
    ASSERT_TRUE(cab->Navigate(1));
    EXPECT_EQ(F(*cab, "Numero")->AsString(), QStringLiteral("B10"));
}

// The checks of a line, in their order, and the kind of a line.
TEST_F(AlbaranesCompras, TheLineChecks)
{
    Exec("INSERT INTO AlbaranesComprasCab (Empresa, Numero) VALUES (1, 'C1')");
    struct Caso {
        const char* nombre;
        const char *cantidad, *unidades, *precio;
        const char* producto;
        QString error; // empty: accepted
    } casos[] = {
        {"a product line", "2", "2", "5", "P1", QString()},
        {"a text line", "0", "0", "0", "", QString()},
        {"a priced line without quantity", "0", "0", "1", "P1", QStringLiteral("Cantidad: No puede ser 0 (Producto: P1)")},
        {"units without quantity", "0", "3", "1", "P1", QStringLiteral("Unidades: Valor Incorrecto")},
        {"a negative price first", "0", "0", "-1", "P1", QStringLiteral("Precio: No puede ser Negativo")},
    };
    auto lin = Make<TdcAlbaranesComprasLin>();
    lin->SelectAll();
    int linea = 0;
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        lin->Append();
        F(*lin, "Numero")->SetAsString(QStringLiteral("C1"));
        F(*lin, "Linea")->SetAsInteger(linea += 10000);
        F(*lin, "Producto")->SetAsString(QString::fromLatin1(c.producto));
        F(*lin, "Descripcion")->SetAsString(QStringLiteral("Folio"));
        F(*lin, "Cantidad")->SetAsCurrency(M(c.cantidad));
        F(*lin, "Unidades")->SetAsCurrency(M(c.unidades));
        F(*lin, "PrecioCompra")->SetAsCurrency(M(c.precio));
        QString error;
        try {
            lin->Post();
        } catch (const EkxBase& e) {
            error = e.Message();
            lin->Cancel();
        }
        if (c.error.isEmpty()) EXPECT_EQ(error, QString());
        else EXPECT_TRUE(error.startsWith(c.error)) << error.toStdString();
    }
    EXPECT_EQ(Rows("SELECT COUNT(*) FROM AlbaranesComprasLin"), QStringList{"2"});
}

// The amounts of a note line: the net amount of the order lines' rule plus
// freight and surcharge; the calculated gross amount and moisture with
// impurities.
TEST_F(AlbaranesCompras, TheLineAmountsCarryFreightAndSurcharge)
{
    struct Caso {
        const char* nombre;
        const char *cantAFacturar, *precio, *dto1, *portes, *recargo, *iva;
        double cotizacion;
        const char *importe, *bruto, *importeDL, *precioNetoDL, *conIVA;
    } casos[] = {
        {"10 x 5 with freight 3 and surcharge 2", "10", "5", "0", "3", "2", "0", 1, "55", "50", "55", "5.5", "55"},
        {"less 10 %, at 21 % VAT", "10", "5", "10", "0", "0", "21", 1, "45", "45", "45", "4.5", "54.45"},
        {"a rate of 0.5", "10", "5", "0", "1", "0", "0", 0.5, "51", "50", "25.5", "2.55", "51"},
    };
    Exec("INSERT INTO AlbaranesComprasCab (Empresa, Numero) VALUES (1, 'C1')");
    auto cab = Make<TdcAlbaranesComprasCab>();
    cab->SelectAll();
    cab->Append();
    auto lin = Make<TdcAlbaranesComprasLin>();
    lin->SelectAll();
    int linea = 0;
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        F(*cab, "Cotizacion")->SetAsFloat(c.cotizacion);
        lin->Append();
        F(*lin, "Numero")->SetAsString(QStringLiteral("C1"));
        F(*lin, "Linea")->SetAsInteger(linea += 10000);
        F(*lin, "Producto")->SetAsString(QStringLiteral("P1"));
        for (const char* cantidad : {"CantAFacturar", "Cantidad", "Unidades"}) F(*lin, cantidad)->SetAsCurrency(M(c.cantAFacturar));
        F(*lin, "PrecioCompra")->SetAsCurrency(M(c.precio));
        F(*lin, "DtoLinea1")->SetAsCurrency(M(c.dto1));
        F(*lin, "CostePortes")->SetAsCurrency(M(c.portes));
        F(*lin, "ImporteRecargo")->SetAsCurrency(M(c.recargo));
        F(*lin, "IVA")->SetAsCurrency(M(c.iva));
        lin->CalcularImportes(cab.get());
        EXPECT_EQ(F(*lin, "Importe")->AsCurrency(), M(c.importe));
        EXPECT_EQ(F(*lin, "ImporteDL")->AsCurrency(), M(c.importeDL));
        EXPECT_EQ(F(*lin, "PrecioNetoDL")->AsCurrency(), M(c.precioNetoDL));
        EXPECT_EQ(F(*lin, "ImporteConIVA")->AsCurrency(), M(c.conIVA));
        lin->Post();
        EXPECT_EQ(F(*lin, "CALImporteBruto")->AsCurrency(), M(c.bruto));
    }
    // Read back, the calculated columns again.
    ASSERT_TRUE(lin->SelectByPK(VariantList{Variant(QStringLiteral("C1")), Variant(10000)}));
    EXPECT_EQ(F(*lin, "CALImporteBruto")->AsCurrency(), M("50"));
    lin->Edit();
    F(*lin, "Humeded")->SetAsFloat(12.5);
    F(*lin, "Impurezas")->SetAsFloat(1.5);
    EXPECT_EQ(F(*lin, "CALTotalHumedImpur")->AsFloat(), 14.0);
    lin->Cancel();
}

// The analyses of a line go with it, and the lines with their note.
TEST_F(AlbaranesCompras, AnalysesAndLinesGoWithTheirLineAndNote)
{
    Exec("INSERT INTO CodigosAnalisis (Empresa, Codigo) VALUES (1, 'HUM')");
    Exec("INSERT INTO AlbaranesComprasCab (Empresa, Numero) VALUES (1, 'C1')");
    Exec("INSERT INTO AlbaranesComprasLin (Empresa, Numero, Linea) VALUES (1, 'C1', 10000), (1, 'C1', 20000)");
    Exec("INSERT INTO AlbaranesComprasLinAnalisis (Empresa, AlbaranNumero, AlbaranLinea, Analisis, Valor) VALUES "
         "(1, 'C1', 10000, 'HUM', 12.5), (1, 'C1', 20000, 'HUM', 3)");
    EXPECT_ANY_THROW(Exec("INSERT INTO AlbaranesComprasLinAnalisis (Empresa, AlbaranNumero, AlbaranLinea, Analisis) VALUES "
                          "(1, 'C1', 10000, 'NADA')"));
    Exec("DELETE FROM AlbaranesComprasLin WHERE Linea = 10000");
    EXPECT_EQ(Rows("SELECT AlbaranLinea FROM AlbaranesComprasLinAnalisis"), QStringList{"20000"});
    Exec("DELETE FROM AlbaranesComprasCab");
    EXPECT_EQ(Rows("SELECT COUNT(*) FROM AlbaranesComprasLin"), QStringList{"0"});
    EXPECT_EQ(Rows("SELECT COUNT(*) FROM AlbaranesComprasLinAnalisis"), QStringList{"0"});
}

} // namespace
