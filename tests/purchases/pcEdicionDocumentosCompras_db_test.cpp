// The purchase quote and order editing component on a real database, once
// per backend, driven as the windows drive it (set a field, post, cancel,
// delete) without a display, its questions answered from a script: the
// line arithmetic from the supplier's tariff, the unit factor, the
// numbering by counter kind, the states, the exempt series, the supplier
// change, the delivery date, the line checks and the kept totals.
#include "purchases/pcEdicionDocumentosCompras.h"

#include "framework/data/kxDBQuery.h"
#include "framework/data/kxDataSet.h"
#include "framework/data/kxDialect.h"
#include "framework/data/kxExceptions.h"
#include "framework/data/kxMemData.h"
#include "framework/data/kxUtilsCompany.h"
#include "products/productsOptions.h"
#include "purchases/dmDocumentosCompras.h"
#include "purchases/pcCopiarLineasCompras.h"
#include "purchases/pcVistasCompras.h"
#include "purchases/qzPreciosHistoricosCompra.h"
#include "purchases/purchasesOptions.h"
#include "stock/stockSchema.h"
#include "support/kxTestQuestions.h"

#include "comprasDbTest.h"

#include <cstring>
#include <functional>

using namespace purchases;

namespace {

// Tests share one open component at a time, comp, built on the fixture's connection. They type
// through its header (Cab) and line (Lin) datasets and mostly check the result by reading the
// stored rows with SQL, so a value that is right on the screen but not stored fails. SetUp gives
// the company, suppliers, products and counters that the worked amounts rest on: changing a price,
// discount or counter there changes expected values in many tests.
class EdicionCompras : public ComprasDbTest {
protected:
    // The views are created last, after the base's tables and the stock tables, for backends that
    // check a view's tables when it is created.
    void MoreTables(TkxConnection& c) const override
    {
        ComprasDbTest::MoreTables(c);
        CreateTables(c, stock::StockTables());
        CreateViews(c, PurchasesViews());
    }
    // Adds its own word to the base's name, so this larger set of tables and views does not go
    // under the same name as the base's set.
    QString MoreTablesName() const override { return ComprasDbTest::MoreTablesName() + QStringLiteral(" EdicionCompras"); }
    void SetUp() override
    {
        ComprasDbTest::SetUp();
        // Both copies must be taken before the assignments below. Taken later, TearDown would put
        // the test's own values back and leave them to the tests that follow.
        savedProducts = products::ProductsOptions();
        savedPurchases = PurchasesOptions();
        products::ProductsOptions().AlmacenCentral = QStringLiteral("A1");
        // Several tests compare the whole list of questions asked, or its size, so the switches
        // that could add questions start off. The tariff update test turns its own one on again.
        PurchasesOptions().ComprasActualizarTarifasProveedores = false;
        PurchasesOptions().ComprasAvisarPedidosDuplicados = false;
        PurchasesOptions().AvisaMargenMinimo = false;
        masters::RegistroEmpresaActiva().TipoIVA = QStringLiteral("GEN");
        masters::RegistroEmpresaActiva().GrupoContableProd = QStringLiteral("MER");
        Session().CurrentCentre = QStringLiteral("CEN");
        Listas();
        // The surcharge RE of 5.2 reaches a line only under regime 1, supplier 102's; under regime
        // 0, supplier 101's, the same type gives 21 and 0.
        Exec("INSERT INTO TiposIVA (Empresa, Nombre, IVA, RE) VALUES (1, 'GEN', 21, 5.2)");
        Exec("INSERT INTO GruposContablesProductos (Empresa, Codigo) VALUES (1, 'MER')");
        // An order needs a payment method and a business group.
        masters::RegistroEmpresaActiva().GrupoContableNego = QStringLiteral("NAC");
        // The two suppliers differ in regime and discount, and that is what the supplier change
        // test reads on the lines: 101 has regime 0 and no discount, 102 has regime 1 and 5 %.
        Exec("INSERT INTO Proveedores (Empresa, Codigo, Nombre, RegimenIVA, Dto, FormaPago) VALUES (1, 101, 'Papeles del Norte', 0, 0, "
             "'CONT'), (1, 102, 'Sobres del Sur', 1, 5, 'CONT')");
        // P1 priced by supplier 101's tariff at 5 less 10 % and 5 %; PUM
        // bought in boxes of 12.
        Exec("INSERT INTO Productos (Empresa, Codigo, Nombre, TipoIVA, GrupoContable, TCCosteEstandard, CantPorEnvase) VALUES "
             "(1, 'P1', 'Folio', 'GEN', 'MER', 3, 0), (1, 'P2', 'Sobre', 'GEN', 'MER', 2, 0)");
        // PUM gets no tariff row below, so its price comes from its own cost of 1 a unit: a box of
        // 12 costs 12.
        Exec("INSERT INTO Productos (Empresa, Codigo, Nombre, TipoIVA, GrupoContable, UnidadMedidaCompra, TCCosteEstandard, "
             "CantPorEnvase) VALUES (1, 'PUM', 'Caja', 'GEN', 'MER', 'CAJA12', 1, 0)");
        Exec("INSERT INTO ProductosUnidadesMed (Empresa, Producto, UnidadMedida, Cantidad) VALUES (1, 'PUM', 'CAJA12', 12)");
        // The discounts apply one after the other, not added up: 10 units are 50, less 10 % is 45,
        // less 5 % is 42.75. This is the only tariff row, so the updates of this table without a
        // WHERE in the tests touch P1 alone.
        Exec("INSERT INTO ProductosProveedores (Empresa, Producto, Proveedor, TCCosteEstandard, TCDto1, TCDto2) VALUES "
             "(1, 'P1', 101, 5, 10, 5)");
        // A counter is found by its code and series: 3 numbers the quotes (type 1) and 4 the
        // orders (type 2), with a counter of its own for series 2. The row keeps the last number
        // used, so the first quote is PR0002, the first order PC0010 and the first order of series
        // 2 EX0001.
        for (const char* contador : {"(1, 3, 1, '2026-01-01 00:00:00', 'PR0001')", "(1, 4, 1, '2026-01-01 00:00:00', 'PC0009')",
                                     "(1, 4, 2, '2026-01-01 00:00:00', 'EX0000')"})
            KxExecWithDates(*conn, QStringLiteral("INSERT INTO Contadores (Empresa, Codigo, Serie, FechaInicio, UltimoUsado) VALUES ") +
                                       QString::fromLatin1(contador));
    }
    // The component goes first because it was built on the connection, which belongs to the base
    // fixture; the base's own TearDown therefore runs last.
    void TearDown() override
    {
        comp.reset();
        products::ProductsOptions() = savedProducts;
        PurchasesOptions() = savedPurchases;
        ComprasDbTest::TearDown();
    }

    // The component of the kind on an empty document.
    TpcEdicionDocumentosCompras& Componente(int tipo)
    {
        // Assigning here destroys the component of an earlier call, so no dataset or field pointer
        // taken from it may be kept across Componente, Nuevo or Abrir.
        comp = std::make_unique<TpcEdicionDocumentosCompras>(nullptr, conn.get());
        comp->Cab()->SetTipoDoc(tipo);
        // Keeps the last text the component shows, which a test can read in info after a refusal.
        comp->MostrarInfo = [this](const QString& texto) { info = texto; };
        // "-" is a number no document here has, so the component opens with the right type and no
        // rows, ready for an Append.
        comp->IrADocumento(VariantList{Variant(tipo), Variant(QStringLiteral("-"))});
        return *comp;
    }
    // C and L look the field up in the current component on every call, so they stay right after
    // Componente has replaced it. Both need an open component.
    TField* C(const char* campo) { return comp->Cab()->FieldByName(QString::fromLatin1(campo)); }
    TField* L(const char* campo) { return comp->Lin()->FieldByName(QString::fromLatin1(campo)); }
    // A new document of the supplier, stored.
    QString Nuevo(int tipo, int proveedor)
    {
        // Only the supplier has to be typed: the payment method and the business group that an
        // order requires come from the data of SetUp. The number is read after the Post, once the
        // document has it, and the header stays current so that Linea can add lines to it.
        Componente(tipo);
        comp->Cab()->Append();
        C("ComProveedor")->SetAsInteger(proveedor);
        comp->Cab()->Post();
        return C("Numero")->AsString();
    }
    // A line of the product and quantity typed, stored.
    void Linea(const char* producto, const char* cantidad)
    {
        // The product must be typed before the quantity. Typing it fills the unit and the price,
        // and also the quantity when the product has a minimum order, which the quantity typed
        // afterwards replaces.
        comp->Lin()->Append();
        L("Producto")->SetAsString(QString::fromLatin1(producto));
        L("Cantidad")->SetAsCurrency(M(cantidad));
        comp->Lin()->Post();
    }
    void Abrir(int tipo, const QString& numero)
    {
        // A fresh component reads the document as stored, so nothing remembered from an earlier
        // opening, such as old line values or an answer already given, reaches the test.
        Componente(tipo);
        comp->IrADocumento(VariantList{Variant(tipo), Variant(numero)});
    }
    // "" when the work passes, else the exception's class and message.
    static std::string Rechazo(const std::function<void()>& trabajo)
    {
        // Gives the class, a colon and the message. A silent refusal is therefore "EAbort:", with
        // nothing after the colon. An exception not derived from EkxBase is not caught and fails
        // the test.
        try {
            trabajo();
            return {};
        } catch (const EkxBase& e) {
            return (QString::fromLatin1(e.ClassName()) + u':' + e.Message()).toStdString();
        }
    }
    static QStringList Preguntas(const TkxScriptedQuestions& q)
    {
        // Comparing the whole list checks the number and the order of the questions as well as
        // their texts.
        QStringList textos;
        for (const auto& a : q.Asked) textos << a.Message;
        return textos;
    }
    // The kept totals of the quotes and orders and the GROUP BY over their lines.
    void TotalesIguales()
    {
        // Both queries cover every document in the table, not just the open one, and sort by the
        // same columns, so the two lists match row by row. Without lines both are empty and equal:
        // call it when lines have been stored.
        const TkxDialect& d = conn->Dialect();
        const QString grupo = QStringLiteral("Empresa, TipoDoc, Numero, IVA, RE");
        EXPECT_EQ(Filas(QStringLiteral("SELECT %1, Importe, ImporteConIVA, NumMovi FROM VistaDocumentosComprasTotales ORDER BY %1")
                            .arg(grupo)
                            .toUtf8()
                            .constData()),
                  Filas(QStringLiteral("SELECT %1, %2 AS I, %3 AS C, COUNT(*) AS N FROM DocumentosComprasLin GROUP BY %1 ORDER BY %1")
                            .arg(grupo, d.SumMoney(QStringLiteral("Importe")), d.SumMoney(QStringLiteral("ImporteConIVA")))
                            .toUtf8()
                            .constData()));
    }

    // Copies and not references, as the options themselves are changed by the tests while these
    // wait for TearDown.
    products::TProductsOptions savedProducts;
    TPurchasesOptions savedPurchases;
    std::unique_ptr<TpcEdicionDocumentosCompras> comp;
    QString info;
};

// ------------------------------------------------------------ arithmetic and numbering

TEST_F(EdicionCompras, AQuoteAndAnOrderAreNumberedByTheirCountersAndPricedFromTheTariff)
{
    // Type 1 is a quote and type 2 an order; each takes its number from its own counter, one after
    // the last used in SetUp.
    struct TCaso {
        int Tipo;
        const char* Numero;
    } casos[] = {{1, "PR0002"}, {2, "PC0010"}};
    for (const TCaso& caso : casos) {
        const QString numero = Nuevo(caso.Tipo, 101);
        EXPECT_EQ(numero.toStdString(), caso.Numero);
        Linea("P1", "10");
        // 10 x 5 less 10 % and then 5 %: 50 - 5 - 2.25.
        EXPECT_EQ(Filas(QStringLiteral("SELECT PrecioCompra, DtoLinea1, DtoLinea2, CantAFacturar, Importe, ImporteDtos, TipoIVA, IVA "
                                       "FROM DocumentosComprasLin WHERE TipoDoc = %1")
                            .arg(caso.Tipo)
                            .toUtf8()
                            .constData()),
                  QStringList{"5|10|5|10|42.75|7.25|GEN|21"});
        // The sum is that of the open document alone: in the second round the table holds two
        // lines of 42.75, yet the result is 42.75 and not 85.50.
        EXPECT_EQ(comp->Variable(QStringLiteral("SumaImportes")), M("42.75"));
    }
    // Each counter moved on by exactly one, so storing the line used up no number.
    EXPECT_EQ(Rows("SELECT Codigo, UltimoUsado FROM Contadores WHERE Serie = 1 ORDER BY Codigo"),
              (QStringList{"3|PR0002", "4|PC0010"}));
    TotalesIguales();
}

// Follows one line through the unit factor: 2 boxes of 12 give 24 units as soon as the quantity is
// typed, before any Post.
TEST_F(EdicionCompras, AUnitOfTwelveGivesTwentyFourUnitsForTwoAndRefusesTwenty)
{
    Nuevo(2, 101);
    comp->Lin()->Append();
    L("Producto")->SetAsString(QStringLiteral("PUM"));
    EXPECT_EQ(L("UnidadMedida")->AsString(), QStringLiteral("CAJA12"));
    L("Cantidad")->SetAsCurrency(M("2"));
    EXPECT_EQ(L("Unidades")->AsCurrency(), M("24"));
    comp->Lin()->Post();
    comp->Lin()->Edit();
    // 20 units are neither the 24 of the stored 2 boxes nor a whole number of boxes. The field
    // takes the value and the refusal comes at the Post, with the field named in its message.
    L("Unidades")->SetAsCurrency(M("20"));
    const std::string error = Rechazo([&] { comp->Lin()->Post(); });
    EXPECT_NE(error.find("Unidades"), std::string::npos) << error;
    // The refused line is still in edition; cancelling it brings back the stored values, which the
    // query then finds untouched.
    comp->Lin()->Cancel();
    // The received quantity and units were never typed: they follow the ordered ones, 2 and 24.
    EXPECT_EQ(Filas("SELECT Cantidad, Unidades, CantRecibida, UnidadesRecibidas FROM DocumentosComprasLin"),
              QStringList{"2|24|2|24"});
}

// A product's line takes its purchase unit, else its base unit, else none;
// a unit typed on the line must be the product's base unit or one of its
// units, else the line is refused with the missing unit named.
TEST_F(EdicionCompras, TheLineTakesThePurchaseUnitElseTheBaseUnitAndRefusesAUnitNotOfTheProduct)
{
    // PKG has a base unit but no purchase unit, so its line starts in KG. SACO is one of its other
    // units and LITRO is none of them.
    Exec("INSERT INTO Productos (Empresa, Codigo, Nombre, TipoIVA, GrupoContable, UnidadMedidaBase, CantPorEnvase) VALUES "
         "(1, 'PKG', 'Harina', 'GEN', 'MER', 'KG', 1)");
    Exec("INSERT INTO ProductosUnidadesMed (Empresa, Producto, UnidadMedida, Cantidad) VALUES (1, 'PKG', 'SACO', 25)");
    Nuevo(2, 101);
    struct TCaso {
        const char* Producto;
        const char* Unidad;    // the unit the product gives the line
        const char* Factor;
        const char* Escrita;   // the unit typed afterwards
        bool Aceptada;
        const char* Guardada;  // the unit stored
    } casos[] = {
        {"P1", "", "0", "CAJA12", false, "<null>"},
        {"P1", "", "0", "", true, "<null>"},
        {"PKG", "KG", "0", "SACO", true, "SACO"},
        {"PKG", "KG", "0", "LITRO", false, "KG"},
        {"PKG", "KG", "0", "KG", true, "KG"},
        {"PUM", "CAJA12", "12", "SACO", false, "CAJA12"},
    };
    // Lines are numbered in steps of 10000 and each case stores exactly one, so adding a step per
    // case finds the row of that case. A case that stored no line would shift all the later ones.
    int linea = 0;
    for (const TCaso& caso : casos) {
        SCOPED_TRACE(std::string(caso.Producto) + " " + caso.Escrita);
        comp->Lin()->Append();
        L("Producto")->SetAsString(QString::fromLatin1(caso.Producto));
        EXPECT_EQ(L("UnidadMedida")->AsString().toStdString(), caso.Unidad);
        // The factor is 0, not 1, both without a unit and in the base unit; only a unit with its
        // own row of units, such as PUM's box, gives one.
        EXPECT_EQ(L("CantPorUnidadMedida")->AsCurrency(), M(caso.Factor));
        L("Cantidad")->SetAsCurrency(M("1"));
        comp->Lin()->Post();
        linea += 10000;
        // The line is stored with the product's own unit before the other is typed, so a refused
        // unit has a stored value to fall back on.
        comp->Lin()->Edit();
        // The unit is checked when the field is set, not at the Post, so only the assignment is
        // wrapped here.
        const std::string error = Rechazo([&] { L("UnidadMedida")->SetAsString(QString::fromLatin1(caso.Escrita)); });
        if (caso.Aceptada) {
            EXPECT_EQ(error, "");
            comp->Lin()->Post();
        } else {
            const std::string falta = std::string(caso.Escrita) + "\" no existe";
            EXPECT_NE(error.find(falta), std::string::npos) << error;
            // Leaves the line as stored and the dataset out of edition, ready for the Append of
            // the next case.
            comp->Lin()->Cancel();
        }
        // An empty unit is stored as NULL, hence the "<null>" expected for the lines of P1.
        EXPECT_EQ(Rows(QStringLiteral("SELECT UnidadMedida FROM DocumentosComprasLin WHERE Linea = %1").arg(linea).toUtf8().constData()),
                  QStringList{QString::fromLatin1(caso.Guardada)});
    }
}

// Packages of 24 units of a box of 12: 3 packages are 72 units, 6 boxes
// (the quantity the units stand for, not the units as boxes).
TEST_F(EdicionCompras, PackagesOfAUnitWithAFactorGiveTheQuantityTheirUnitsStandFor)
{
    // PUM's box is the only row of units here, so no WHERE is needed. One package now holds 24
    // units, which are 2 boxes.
    Exec("UPDATE ProductosUnidadesMed SET CantPorEnvase = 24");
    Nuevo(2, 101);
    comp->Lin()->Append();
    L("Producto")->SetAsString(QStringLiteral("PUM"));
    L("Envases")->SetAsFloat(3);
    EXPECT_EQ(L("Unidades")->AsCurrency(), M("72"));
    EXPECT_EQ(L("Cantidad")->AsCurrency(), M("6"));
    comp->Lin()->Post();
    comp->Lin()->Edit();
    // The quantity to invoice follows what is received and not what was ordered: 1 package is 24
    // units or 2 boxes, so 2 are invoiced although 6 were ordered.
    L("EnvasesRecibidos")->SetAsFloat(1);
    EXPECT_EQ(L("UnidadesRecibidas")->AsCurrency(), M("24"));
    EXPECT_EQ(L("CantRecibida")->AsCurrency(), M("2"));
    EXPECT_EQ(L("CantAFacturar")->AsCurrency(), M("2"));
    comp->Lin()->Post();
    // 2 boxes at the box's price of 12 x 1.
    EXPECT_EQ(Filas("SELECT Envases, Unidades, Cantidad, EnvasesRecibidos, UnidadesRecibidas, CantRecibida, Importe "
                    "FROM DocumentosComprasLin"),
              QStringList{"3|72|6|1|24|2|24"});
}

// ------------------------------------------------------------ states

TEST_F(EdicionCompras, AHistoryDocumentRefusesEveryChangeUntilItIsSteppedBack)
{
    const QString numero = Nuevo(2, 101);
    Linea("P1", "1");
    {
        // The block ends the script before the next step, so the question of stepping back is
        // collected in a list of its own.
        TkxScriptedQuestions q;
        q.Answers = {mrYes};
        comp->PasarAHistorico();
        EXPECT_EQ(Preguntas(q), QStringList{QString::fromUtf8("¿Confirma el paso a Histórico?")});
    }
    // Estado 2 is a history document and 0 an open one; 1, used in the next test, is a printed
    // one.
    EXPECT_EQ(Rows("SELECT Estado FROM DocumentosComprasCab"), QStringList{"2"});
    // The exception carries no message. The reason reaches the user through MostrarInfo, which is
    // why info is checked after the first refusal.
    const std::string historico = "EAbort:";
    EXPECT_EQ(Rechazo([&] { comp->Cab()->Edit(); }), historico);
    EXPECT_EQ(info, QString::fromUtf8("HISTÓRICO.       (Para poder realizar cambios, es necesario retrocederlo)"));
    EXPECT_EQ(Rechazo([&] { comp->Lin()->Edit(); }), historico);
    EXPECT_EQ(Rechazo([&] { comp->Lin()->Append(); }), historico);
    EXPECT_EQ(Rechazo([&] { comp->Cab()->Delete(); }), historico);
    // The Append and the Delete refused above left the table as it was, with the one line typed
    // before the document went to history.
    EXPECT_EQ(Rows("SELECT COUNT(*) FROM DocumentosComprasLin"), QStringList{"1"});
    {
        TkxScriptedQuestions q;
        q.Answers = {mrYes};
        comp->Retroceder();
        EXPECT_EQ(Preguntas(q), QStringList{QStringLiteral("¿Confirma Retroceso?")});
    }
    EXPECT_EQ(Rows("SELECT Estado FROM DocumentosComprasCab"), QStringList{"0"});
    Linea("P1", "2");
    EXPECT_EQ(Rows("SELECT COUNT(*) FROM DocumentosComprasLin"), QStringList{"2"});
    TotalesIguales();
}

// The question comes back until it is answered Yes, and that answer then holds for the header and
// the lines until the document is opened again.
TEST_F(EdicionCompras, APrintedDocumentAsksOncePerOpening)
{
    const QString numero = Nuevo(1, 101);
    // The state is written straight into the table, before the component below opens the document,
    // so that the opening reads it as printed.
    Exec("UPDATE DocumentosComprasCab SET Estado = 1");
    const QString pregunta = QString::fromUtf8("¡Documento Impreso! ¿Desea Continuar?");
    Componente(1);
    // The same component serves both rounds, which shows that IrADocumento itself makes the
    // question come back, without a new component.
    for (int apertura = 0; apertura < 2; ++apertura) {
        comp->IrADocumento(VariantList{Variant(1), Variant(numero)});
        TkxScriptedQuestions q;
        // No refuses the first Edit and Yes lets the second one pass. The line and the third Edit
        // ask nothing, so each opening ends with exactly two questions.
        q.Answers = {mrNo, mrYes};
        EXPECT_EQ(Rechazo([&] { comp->Cab()->Edit(); }), "EAbort:");
        comp->Cab()->Edit();
        C("Comentario")->SetAsString(QStringLiteral("uno"));
        comp->Cab()->Post();
        Linea("P1", "1");
        comp->Cab()->Edit();
        comp->Cab()->Post();
        EXPECT_EQ(Preguntas(q), (QStringList{pregunta, pregunta}));
        ASSERT_EQ(q.Asked.size(), 2);
        EXPECT_EQ(q.Asked.at(0).Caption, QStringLiteral("Documento Impreso"));
        // The second button, No, is the one proposed, so pressing Enter does not start a change by
        // accident.
        EXPECT_EQ(q.Asked.at(0).DefaultButton, 2);
    }
    // One line was stored in each of the two openings.
    EXPECT_EQ(Rows("SELECT COUNT(*) FROM DocumentosComprasLin"), QStringList{"2"});
}

// ------------------------------------------------------------ header rules

TEST_F(EdicionCompras, TheExemptSeriesAndTheExemptRegimesLeaveTheLinesWithoutVAT)
{
    // Must be set before the series is typed below, as it is what makes series 2 the exempt one.
    // TearDown puts the option back.
    PurchasesOptions().SerieIVAExento = 2;
    Componente(2);
    comp->Cab()->Append();
    C("ComProveedor")->SetAsInteger(101);
    // Typed after the supplier, whose own regime is 0: the exempt series turns it into regime 2.
    // The series also picks the counter, so the order becomes EX0001 and not PC0010.
    C("Serie")->SetAsInteger(2);
    EXPECT_EQ(C("RegimenIVA")->AsInteger(), 2);
    comp->Cab()->Post();
    EXPECT_EQ(C("Numero")->AsString(), QStringLiteral("EX0001"));
    Linea("P1", "1");
    EXPECT_EQ(Filas("SELECT TipoIVA, IVA, RE FROM DocumentosComprasLin"), QStringList{"<null>|0|0"});
    // Back to the normal regime the lines take the product's type; to
    // intra-community they lose it again.
    struct TCaso {
        int Regimen;
        const char* Linea;
    } casos[] = {{0, "GEN|21|0"}, {1, "GEN|21|5.2"}, {4, "<null>|0|0"}, {5, "<null>|0|0"}};
    // The regimes are applied in turn to the same stored line, each from the state the last one
    // left: 0 gives back the type without surcharge, 1 adds the 5.2, and 4 and 5 clear type and
    // rates. The header's Post rewrites the line; the test never edits it.
    for (const TCaso& caso : casos) {
        comp->Cab()->Edit();
        C("RegimenIVA")->SetAsInteger(caso.Regimen);
        comp->Cab()->Post();
        EXPECT_EQ(Filas("SELECT TipoIVA, IVA, RE FROM DocumentosComprasLin"), QStringList{QString::fromLatin1(caso.Linea)})
            << caso.Regimen;
    }
    TotalesIguales();
}

// Checks both answers on one order. After Yes the lines carry the new supplier's discount and
// surcharge: P1 is 42.75 less 5 %, 40.6125, stored as 40.61, and P2 is 2 less 5 %, 1.90.
// PrecioCompra stays at 5 and 2.
TEST_F(EdicionCompras, ChangingTheSupplierAsksAndRewritesVATAndDiscountButNotPrices)
{
    const QString numero = Nuevo(2, 101);
    Linea("P1", "10");
    Linea("P2", "1");
    struct TCaso {
        int Respuesta;
        const char* Error;
        const char* Lineas;
    } casos[] = {
        {mrNo, "EAbort:", "P1|5|0|21|0|42.75;P2|2|0|21|0|2"},
        // Supplier 102: regime 1 and a discount of 5 %; the prices stay.
        {mrYes, "", "P1|5|5|21|5.2|40.61;P2|2|5|21|5.2|1.9"},
    };
    for (const TCaso& caso : casos) {
        // Opened again for each answer, so the second case starts from the stored supplier 101 and
        // not from the attempt refused before.
        Abrir(2, numero);
        TkxScriptedQuestions q;
        q.Answers = {caso.Respuesta};
        comp->Cab()->Edit();
        // The question comes when the field is set, before any Post, and a No aborts the
        // assignment itself.
        EXPECT_EQ(Rechazo([&] { C("ComProveedor")->SetAsInteger(102); }), caso.Error);
        // The test posts nothing after Yes: by the time the assignment returns the new supplier is
        // already stored, as the header read at the end shows, and this Cancel does not undo it.
        // After No it drops the header's edition.
        if (comp->Cab()->GetState() != TDataSetState::Browse) comp->Cab()->Cancel();
        EXPECT_EQ(Preguntas(q), QStringList{QString::fromUtf8("¿Confirma el cambio de Proveedor para este documento?")});
        EXPECT_EQ(Filas("SELECT Producto, PrecioCompra, DtoProveedor, IVA, RE, Importe FROM DocumentosComprasLin ORDER BY Linea")
                      .join(u';')
                      .toStdString(),
                  caso.Lineas);
    }
    EXPECT_EQ(Rows("SELECT ComProveedor, ComNombre, RegimenIVA FROM DocumentosComprasCab"), QStringList{"102|Sobres del Sur|1"});
    TotalesIguales();
}

// A change of the header's date reaches the lines already stored, including a change to no date at
// all.
TEST_F(EdicionCompras, TheDeliveryDateIsCarriedToEveryLine)
{
    Nuevo(2, 101);
    comp->Cab()->Edit();
    C("FechaEntrega")->SetAsDateTime(QDateTime(QDate(2026, 5, 2), QTime(0, 0)));
    comp->Cab()->Post();
    Linea("P1", "1");
    Linea("P2", "1");
    comp->Cab()->Edit();
    C("FechaEntrega")->SetAsDateTime(QDateTime(QDate(2026, 6, 1), QTime(0, 0)));
    comp->Cab()->Post();
    // The dialect writes the date, since the form of a date literal differs between backends.
    const QString junio = conn->Dialect().DateTimeLiteral(QDateTime(QDate(2026, 6, 1), QTime(0, 0)));
    EXPECT_EQ(Rows(QStringLiteral("SELECT COUNT(*) FROM DocumentosComprasLin WHERE FechaEntrega = %1").arg(junio).toUtf8().constData()),
              QStringList{"2"});
    comp->Cab()->Edit();
    // Clearing the date must reach the lines as NULL; they may not keep the last date they had.
    C("FechaEntrega")->Clear();
    comp->Cab()->Post();
    EXPECT_EQ(Rows("SELECT COUNT(*) FROM DocumentosComprasLin WHERE FechaEntrega IS NULL"), QStringList{"2"});
}

// ------------------------------------------------------------ line rules

TEST_F(EdicionCompras, APricelessLinePassesWithoutChecksAndAPricedOneWithoutQuantityAsks)
{
    Nuevo(2, 101);
    // A free line without price, VAT type or group.
    comp->Lin()->Append();
    L("Descripcion")->SetAsString(QStringLiteral("Portes"));
    // Clearing both fields makes sure the line has neither, whatever the Append filled in. With no
    // price it is stored all the same.
    L("TipoIVA")->Clear();
    L("GrupoContable")->Clear();
    comp->Lin()->Post();
    // The counts add up over the cases: one line is there already, Cancel adds none and Ok stores
    // the second.
    struct TCaso {
        int Respuesta;
        const char* Error;
        int Lineas;
    } casos[] = {{mrCancel, "EAbort:", 1}, {mrOk, "", 2}};
    for (const TCaso& caso : casos) {
        TkxScriptedQuestions q;
        q.Answers = {caso.Respuesta};
        comp->Lin()->Append();
        // Only the product is typed: its price of 5 comes from the tariff and the quantity stays
        // 0, which is what the question is about.
        L("Producto")->SetAsString(QStringLiteral("P1"));
        EXPECT_EQ(Rechazo([&] { comp->Lin()->Post(); }), caso.Error);
        if (comp->Lin()->GetState() != TDataSetState::Browse) comp->Lin()->Cancel();
        ASSERT_EQ(q.Asked.size(), 1);
        EXPECT_NE(q.Asked.at(0).Message.indexOf(QStringLiteral("es 0")), -1) << q.Asked.at(0).Message.toStdString();
        EXPECT_EQ(Rows("SELECT COUNT(*) FROM DocumentosComprasLin"), QStringList{QString::number(caso.Lineas)});
    }
    // A priced line without its group is refused.
    comp->Lin()->Append();
    L("Descripcion")->SetAsString(QStringLiteral("Montaje"));
    L("Cantidad")->SetAsCurrency(M("1"));
    // The price is what brings the checks in: the line without price above was stored with no
    // group, while this one at 8 is refused for it.
    L("PrecioCompra")->SetAsCurrency(M("8"));
    L("GrupoContable")->Clear();
    EXPECT_NE(Rechazo([&] { comp->Lin()->Post(); }).find("No puede quedarse sin rellenar."), std::string::npos);
    comp->Lin()->Cancel();
}

// Sets a supplier minimum of 6 against the product's own limits of 4 and 50, and types quantities
// around them. Each limit asks and does not forbid: a Yes stores the line.
TEST_F(EdicionCompras, TheOrderLimitsAskTheTariffMinimumFirstAndNothingOnceReceived)
{
    Exec("UPDATE ProductosProveedores SET CantMinima = 6");
    Exec("UPDATE Productos SET CantPedidoMin = 4, CantPedidoMax = 50 WHERE Codigo = 'P1'");
    const QString numero = Nuevo(2, 101);
    struct TCaso {
        const char* Cantidad;
        int Preguntas; // asked (each answered Yes)
        const char* Contiene;
    } casos[] = {
        {"5", 1, "es 6"},     // below the tariff's minimum: the product's is not asked
        {"8", 0, ""},         // between both
        {"60", 1, "máximo"},  // above the product's maximum
    };
    for (const TCaso& caso : casos) {
        TkxScriptedQuestions q;
        // Two answers are scripted where at most one question is expected, so that a surplus
        // question would be answered and show up in the count.
        q.Answers = {mrYes, mrYes};
        Linea("P1", caso.Cantidad);
        ASSERT_EQ(q.Asked.size(), caso.Preguntas) << caso.Cantidad;
        if (caso.Preguntas) {
            EXPECT_NE(q.Asked.at(0).Message.indexOf(QString::fromUtf8(caso.Contiene)), -1) << q.Asked.at(0).Message.toStdString();
            EXPECT_EQ(q.Asked.at(0).DefaultButton, 2);
        }
    }
    // Declined, the line stays in edition; received, nothing is asked.
    {
        TkxScriptedQuestions q;
        q.Answers = {mrNo};
        comp->Lin()->Append();
        L("Producto")->SetAsString(QStringLiteral("P1"));
        // 2 is below both minimums, yet a single No is enough to stop the Post.
        L("Cantidad")->SetAsCurrency(M("2"));
        EXPECT_EQ(Rechazo([&] { comp->Lin()->Post(); }), "EAbort:");
        comp->Lin()->Cancel();
    }
    // The receipt is written into the table, so the order is opened again for the line to carry
    // it. From then on the same quantity of 2 passes without a question.
    Exec("UPDATE DocumentosComprasLin SET TotCantRecibida = 1");
    Abrir(2, numero);
    TkxScriptedQuestions q;
    comp->Lin()->First();
    comp->Lin()->Edit();
    L("Cantidad")->SetAsCurrency(M("2"));
    comp->Lin()->Post();
    // The text after << is built only when the check fails, so at(0) is not called on the empty
    // list.
    EXPECT_TRUE(q.Asked.isEmpty()) << q.Asked.at(0).Message.toStdString();
    TotalesIguales();
}

// Typing the product is enough to propose the quantity: 5, with the received and invoiced
// quantities following it, and 5 x 2 = 10 as the amount.
TEST_F(EdicionCompras, AProductsMinimumOrderIsItsFirstQuantity)
{
    Exec("UPDATE Productos SET CantPedidoMin = 5 WHERE Codigo = 'P2'");
    Nuevo(2, 101);
    comp->Lin()->Append();
    L("Producto")->SetAsString(QStringLiteral("P2"));
    EXPECT_EQ(L("Cantidad")->AsCurrency(), M("5"));
    EXPECT_EQ(L("CantRecibida")->AsCurrency(), M("5"));
    EXPECT_EQ(L("CantAFacturar")->AsCurrency(), M("5"));
    comp->Lin()->Post();
    EXPECT_EQ(Filas("SELECT Cantidad, Importe FROM DocumentosComprasLin"), QStringList{"5|10"});
}

TEST_F(EdicionCompras, TheTariffUpdateIsOfferedOnlyWhenThePriceOrADiscountWasTyped)
{
    // SetUp turns this off, so it is turned on here, before the component is built.
    PurchasesOptions().ComprasActualizarTarifasProveedores = true;
    Nuevo(2, 101);
    {
        TkxScriptedQuestions q;
        // Price and discounts came from the tariff itself, so there is nothing to write back to it
        // and no question is asked.
        Linea("P1", "10");
        EXPECT_TRUE(Preguntas(q).isEmpty()) << Preguntas(q).join(u'\n').toStdString();
    }
    TkxScriptedQuestions q;
    // The number of questions is left open: three answers are scripted and the test only requires
    // that at least one was asked.
    q.Answers = {mrNo, mrNo, mrNo};
    comp->Lin()->Edit();
    L("PrecioCompra")->SetAsCurrency(M("4"));
    comp->Lin()->Post();
    EXPECT_FALSE(q.Asked.isEmpty());
    // 10 x 4 less 10 % and then 5 %.
    EXPECT_EQ(Filas("SELECT PrecioCompra, Importe FROM DocumentosComprasLin"), QStringList{"4|34.2"});
    TotalesIguales();
}

TEST_F(EdicionCompras, ALineIsTypedByCodeBarcodeWeightBarcodeOrTheSuppliersReference)
{
    masters::TqzRegistroEmpresaActiva& r = masters::RegistroEmpresaActiva();
    // With these lengths a weight barcode splits into 2 digits of prefix, 5 of product code and 5
    // of weight, the last 3 of them decimals: 01250 reads as 1.250.
    r.EANPesoDigitosPrefijo = QStringLiteral("21");
    r.EANPesoCodigoLong = 5;
    r.EANPesoPesoLong = 5;
    r.EANPesoPesoPosDecimales = 3;
    // TearDown puts back the products and purchases options but not this prefix, so it is kept
    // here and set again at the end of the test.
    const QString prefijo = CompanyOptions().EANPesoDigitosPrefijo;
    SetWeightBarcodePrefix(QStringLiteral("21"));
    // Bought by weight: the quantity is the weight, one unit a piece.
    Exec("INSERT INTO Productos (Empresa, Codigo, Nombre, TipoIVA, GrupoContable, UnidadMedidaBase, CantPorEnvase, CodBarras) VALUES "
         "(1, '12345', 'Queso', 'GEN', 'MER', 'KG', 0, NULL)");
    Exec("UPDATE Productos SET CodBarras = '8412345678905' WHERE Codigo = 'P2'");
    Exec("UPDATE ProductosProveedores SET Referencia = 'FOL-80'");
    Nuevo(2, 101);
    // Uses SetText, the way of typed text, instead of SetAsString. EAbort has to be caught before
    // EkxBase, its base class, or the silent abort could not be told apart from a refusal with a
    // message.
    const auto teclear = [&](const char* texto) {
        try {
            L("Producto")->SetText(QString::fromLatin1(texto));
            return std::string();
        } catch (const EAbort&) {
            return std::string("abort");
        } catch (const EkxBase& e) {
            return e.Message().toStdString();
        }
    };
    // 21 12345 01250 6: product 12345, 1.250 kg; its line posted, a new
    // one begun, the scanned text stored nowhere.
    comp->Lin()->Append();
    EXPECT_EQ(teclear("2112345012506"), "abort");
    // The line in insertion is a new one, begun after the weighed product was stored. The next
    // barcode is typed straight into it, with no Append.
    EXPECT_EQ(comp->Lin()->GetState(), TDataSetState::Insert);
    EXPECT_EQ(Filas("SELECT Producto, CodEAN, Unidades, Cantidad, CantRecibida, UnidadesRecibidas FROM DocumentosComprasLin"),
              QStringList{"12345|2112345012506|1|1.25|1.25|1"});
    // An EAN names its product; a plain code is stored as typed.
    EXPECT_EQ(teclear("8412345678905"), "");
    EXPECT_EQ(L("Producto")->AsString(), QStringLiteral("P2"));
    L("Cantidad")->SetAsCurrency(M("1"));
    comp->Lin()->Post();
    comp->Lin()->Append();
    EXPECT_EQ(teclear("P1"), "");
    // The supplier's reference comes along with the product from the tariff row; further down the
    // same row is used the other way round.
    EXPECT_EQ(L("Referencia")->AsString(), QStringLiteral("FOL-80"));
    comp->Lin()->Cancel();
    // The supplier's reference names his product.
    comp->Lin()->Append();
    L("Referencia")->SetAsString(QStringLiteral("FOL-80"));
    EXPECT_EQ(L("Producto")->AsString(), QStringLiteral("P1"));
    EXPECT_EQ(L("PrecioCompra")->AsCurrency(), M("5"));
    comp->Lin()->Cancel();
    SetWeightBarcodePrefix(prefijo);
    TotalesIguales();
}

// The counter moves only when a number is really given: the first assignment takes L0042, No takes
// none and Yes takes L0043.
TEST_F(EdicionCompras, TheBatchIsNumberedFromItsCounterAndATypedOneReplacedOnlyWhenConfirmed)
{
    KxExecWithDates(*conn, QStringLiteral("INSERT INTO Contadores (Empresa, Codigo, Serie, FechaInicio, UltimoUsado) VALUES "
                                          "(1, 23, 1, '2026-01-01 00:00:00', 'L0041')"));
    Nuevo(2, 101);
    comp->Lin()->Append();
    L("Producto")->SetAsString(QStringLiteral("P1"));
    L("Cantidad")->SetAsCurrency(M("1"));
    // The line has no batch yet, so the number is put in without a question.
    comp->AsignarNumeroSerie();
    EXPECT_EQ(L("NumeroSerie")->AsString(), QStringLiteral("L0042"));
    comp->Lin()->Post();
    struct TCaso {
        int Respuesta;
        const char* Lote;
    } casos[] = {{mrNo, "L0042"}, {mrYes, "L0043"}};
    for (const TCaso& caso : casos) {
        TkxScriptedQuestions q;
        q.Answers = {caso.Respuesta};
        comp->AsignarNumeroSerie();
        // After Yes the line is in edition with its new number and has to be posted; after No
        // there may be nothing to post.
        if (comp->Lin()->GetState() != TDataSetState::Browse) comp->Lin()->Post();
        EXPECT_EQ(Preguntas(q), QStringList{QStringLiteral("¿Desea sustituir el número actual?")});
        ASSERT_FALSE(q.Asked.isEmpty());
        EXPECT_EQ(q.Asked.at(0).DefaultButton, 2);
        EXPECT_EQ(Rows("SELECT NumeroSerie FROM DocumentosComprasLin"), QStringList{QString::fromLatin1(caso.Lote)});
    }
    // L0043 and not L0044: the assignment that was declined used up no number.
    EXPECT_EQ(Rows("SELECT UltimoUsado FROM Contadores WHERE Codigo = 23"), QStringList{"L0043"});
}

TEST_F(EdicionCompras, TheProductFinderFillsTheLineOrAddsALinePerProductChosen)
{
    Nuevo(2, 101);
    QStringList elegidos;
    bool varios = false;
    QString texto;
    // Stands in for the finder window. It reads elegidos and varios by reference, so the test
    // changes the choice between calls without setting the hook again, and it returns false when
    // nothing is chosen.
    comp->ElegirProductos = [&](const QString& t, QStringList& codigos, bool& muchos) {
        texto = t;
        codigos = elegidos;
        muchos = varios;
        return !codigos.isEmpty();
    };
    // One product: the line takes it, priced from the tariff.
    comp->Lin()->Append();
    L("Descripcion")->SetAsString(QStringLiteral("Folio"));
    elegidos = {QStringLiteral("P1")};
    // A mark that the finder must overwrite: the empty text found afterwards proves that it was
    // called, and that it did not get the description typed on the line.
    texto = QStringLiteral("-");
    comp->BuscarProducto();
    EXPECT_EQ(texto, QString());
    EXPECT_EQ(L("Producto")->AsString(), QStringLiteral("P1"));
    EXPECT_EQ(L("PrecioCompra")->AsCurrency(), M("5"));
    L("Cantidad")->SetAsCurrency(M("2"));
    comp->Lin()->Post();
    // Several: a line each with quantity 1, a blank code skipped.
    elegidos = {QStringLiteral("P2"), QString(), QStringLiteral("PUM")};
    // The finder now says several, so each code gets a line of its own even though one line is
    // already stored. PUM's quantity of 1 is one box, 12 units.
    varios = true;
    comp->BuscarProducto();
    // The call may leave a line begun; it is dropped so that only stored lines are counted.
    if (comp->Lin()->GetState() != TDataSetState::Browse) comp->Lin()->Cancel();
    EXPECT_EQ(Filas("SELECT Producto, Cantidad, Unidades FROM DocumentosComprasLin ORDER BY Linea"),
              (QStringList{"P1|2|2", "P2|1|1", "PUM|1|12"}));
    // Closed without a choice: nothing.
    elegidos.clear();
    comp->BuscarProducto();
    EXPECT_EQ(Rows("SELECT COUNT(*) FROM DocumentosComprasLin"), QStringList{"3"});
    TotalesIguales();
}

// ------------------------------------------------------------ line tools

// The button of Cantidad on the polo shirt PV (sizes S, M, L, 4 each from
// supplier 101): the selector gets the line's product, size and 3; its S 2,
// M 0 and L 1 become two lines priced from the tariff. On a line that is
// neither new nor the last one the selector is refused; a product without
// variants opens its stocks.
TEST_F(EdicionCompras, TheVariantsGivenAQuantityInTheSelectorBecomeLinesOfTheNewOrLastLine)
{
    // The card's cost of 9 differs from the tariff's 4, so the prices of 4 on the lines show that
    // the tariff was used.
    Exec("INSERT INTO Productos (Empresa, Codigo, Nombre, TipoIVA, GrupoContable, TCCosteEstandard, CantPorEnvase, DimVariantes) VALUES "
         "(1, 'PV', 'Polo', 'GEN', 'MER', 9, 0, 1)");
    for (const char* talla : {"S", "M", "L"})
        Exec(QStringLiteral("INSERT INTO ProductosVariantes (Empresa, CodProducto, NumVariante, Atributo) VALUES (1, 'PV', 1, '%1')")
                 .arg(QLatin1String(talla))
                 .toUtf8()
                 .constData());
    Exec("INSERT INTO ProductosProveedores (Empresa, Producto, Proveedor, TCCosteEstandard, TCDto1, TCDto2) VALUES (1, 'PV', 101, 4, 0, 0)");
    Nuevo(2, 101);
    QStringList pedidos, abiertos;
    // Notes the class, the value and whether it was opened modally, in place of opening a window.
    comp->AbrirModulo = [&](const QString& clase, const Variant& valor, bool modal) {
        abiertos << clase + u':' + valor.ToString() + (modal ? QStringLiteral(":modal") : QString());
    };
    // Stands in for the selector: it notes what it was given and answers with S 2, M 0 and L 1,
    // whatever the line had.
    comp->ElegirVariantes = [&](const QString& producto, const products::TVarianteSeleccionada& linea,
                                QList<products::TVarianteSeleccionada>& variantes) {
        pedidos << QStringLiteral("%1|%2|%3").arg(producto, linea.Atributo1).arg(linea.Unidades);
        variantes = {{QStringLiteral("S"), QString(), QString(), 2}, {QStringLiteral("M"), QString(), QString(), 0},
                     {QStringLiteral("L"), QString(), QString(), 1}};
        return true;
    };
    comp->Lin()->Append();
    L("Producto")->SetAsString(QStringLiteral("PV"));
    L("Atributo1")->SetAsString(QStringLiteral("M"));
    L("Cantidad")->SetAsCurrency(M("3"));
    comp->SeleccionarVariantes();
    EXPECT_EQ(pedidos, QStringList{"PV|M|3"});
    EXPECT_EQ(comp->Lin()->GetState(), TDataSetState::Insert);
    // Drops the line still in insertion. The M 3 typed at the start was not stored: the chosen
    // variants took its place, and M with quantity 0 makes no line.
    comp->Lin()->Cancel();
    EXPECT_EQ(Filas("SELECT Producto, Atributo1, Cantidad, Unidades, PrecioCompra, Importe FROM DocumentosComprasLin ORDER BY Linea"),
              (QStringList{"PV|S|2|2|4|8", "PV|L|1|1|4|4"}));
    // The first line, stored and not the last: a warning, no selector.
    comp->Lin()->First();
    {
        TkxScriptedQuestions q;
        comp->SeleccionarVariantes();
        EXPECT_EQ(Preguntas(q), QStringList{QString::fromUtf8("Solo es posible seleccionar Variantes si la línea es nueva o es la "
                                                              "última de la lista")});
    }
    // The selector was not opened again: the warning stopped the call before the hook.
    EXPECT_EQ(pedidos.size(), 1);
    // The last line may.
    comp->Lin()->Last();
    comp->SeleccionarVariantes();
    EXPECT_EQ(pedidos.size(), 2);
    if (comp->Lin()->GetState() != TDataSetState::Browse) comp->Lin()->Cancel();
    // A product without variants: its stocks, modally.
    Linea("P1", "1");
    comp->SeleccionarVariantes();
    EXPECT_EQ(abiertos, QStringList{"TqzPR032:P1:modal"});
    TotalesIguales();
}

// "Históricos" on a line of P1 (tariff 5 less 10 % and 5 %): the earlier
// line chosen gives 4 less 10 %, 0 % and 5 % by quantity, so 10 cost
// 10 x 4 x 0.9 x 0.95 = 34.20. Closed without a choice, the line keeps
// its price.
TEST_F(EdicionCompras, TheSuppliersEarlierLineChosenGivesTheLineItsPriceAndDiscounts)
{
    Nuevo(2, 101);
    Linea("P1", "10");
    struct TCaso {
        bool Elegido;
        const char* Linea;
    } casos[] = {{false, "5|10|5|0|42.75"}, {true, "4|10|0|5|34.2"}};
    for (const TCaso& caso : casos) {
        QString pedido;
        // The hook is set again in each round because it holds pedido and caso by reference, and
        // both end with the round.
        comp->ElegirHistoricoPrecios = [&](int proveedor, const QString& producto, TPrecioHistoricoCompra& precio) {
            pedido = QString::number(proveedor) + u'|' + producto;
            // The price is filled in even when the answer is false, so the first case shows that
            // the returned value alone decides whether the line changes.
            precio = {M("4"), M("10"), M("0"), M("5")};
            return caso.Elegido;
        };
        comp->ElegirPrecioHistorico();
        // A chosen price leaves the line in edition, to be posted; without a choice it may still
        // be in browse, where there is nothing to post.
        if (comp->Lin()->GetState() != TDataSetState::Browse) comp->Lin()->Post();
        EXPECT_EQ(pedido, QStringLiteral("101|P1"));
        EXPECT_EQ(Filas("SELECT PrecioCompra, DtoLinea1, DtoLinea2, DtoCantidad, Importe FROM DocumentosComprasLin"),
                  QStringList{QString::fromLatin1(caso.Linea)});
    }
    TotalesIguales();
}

// The rows the price history lists: the supplier's note lines of the
// product, newest first, neither another supplier's nor another product's.
TEST_F(EdicionCompras, ThePriceHistoryListsTheSuppliersLinesOfTheProductNewestFirst)
{
    // AC2 belongs to supplier 102, and the second line of AC1 is of P2: neither may appear in the
    // list. AC3 is the later of the two notes left, so it comes first.
    const struct {
        const char* Numero;
        int Proveedor;
        const char* Fecha;
    } notas[] = {{"AC1", 101, "2026-01-10"}, {"AC2", 102, "2026-02-10"}, {"AC3", 101, "2026-03-10"}};
    for (const auto& n : notas)
        KxExecWithDates(*conn, QStringLiteral("INSERT INTO AlbaranesComprasCab (Empresa, Numero, Fecha, ComProveedor, NumFactura) VALUES "
                                              "(1, '%1', '%2 00:00:00', %3, 'F-%1')")
                                   .arg(QLatin1String(n.Numero), QLatin1String(n.Fecha))
                                   .arg(n.Proveedor));
    const struct {
        const char* Numero;
        int Linea;
        const char* Producto;
        const char* Precio;
    } lineas[] = {{"AC1", 10000, "P1", "4.1"}, {"AC1", 20000, "P2", "1"}, {"AC2", 10000, "P1", "3"}, {"AC3", 10000, "P1", "4.3"}};
    for (const auto& l : lineas)
        Exec(QStringLiteral("INSERT INTO AlbaranesComprasLin (Empresa, Numero, Linea, Producto, Cantidad, CantAFacturar, PrecioCompra, "
                            "DtoLinea1, DtoLinea2, DtoCantidad, DtoProveedor) VALUES (1, '%1', %2, '%3', 5, 5, %4, 10, 0, 2, 0)")
                 .arg(QLatin1String(l.Numero))
                 .arg(l.Linea)
                 .arg(QLatin1String(l.Producto), QLatin1String(l.Precio))
                 .toUtf8()
                 .constData());
    TqzPreciosHistoricosCompra historico(nullptr, conn.get());
    historico.Execute(101, QStringLiteral("P1"));
    QStringList filas;
    TkxQuery* q = historico.Query();
    for (q->First(); !q->Eof(); q->Next())
        filas << q->FieldByName(QStringLiteral("Numero"))->AsString() + u'|' + q->FieldByName(QStringLiteral("NumFactura"))->AsString() +
                     u'|' + q->FieldByName(QStringLiteral("PrecioCompra"))->AsCurrency().ToSqlText();
    EXPECT_EQ(filas, (QStringList{"AC3|F-AC3|4.3", "AC1|F-AC1|4.1"}));
    // The loop ran to the end of the rows, and Fila gives the row the query stands on, so it has
    // to go back to the first.
    q->First();
    const TPrecioHistoricoCompra elegido = historico.Fila();
    EXPECT_EQ(elegido.Precio, M("4.3"));
    EXPECT_EQ(elegido.Dto1, M("10"));
    EXPECT_EQ(elegido.DtoCantidad, M("2"));
}

// A reference no product of the supplier has, typed on a line without
// product: the question (No proposed); Yes makes the product for the
// supplier and the reference and the line takes it, No leaves the line
// without product. A reference of a known product asks nothing.
TEST_F(EdicionCompras, AnUnknownReferenceOnALineWithoutProductOffersToMakeTheProduct)
{
    Exec("UPDATE ProductosProveedores SET Referencia = 'FOL-80'");
    Nuevo(2, 101);
    QStringList pedidos;
    // Stands in for making the product: it stores one at a cost of 7 with the reference given and
    // returns its code. The request is noted first, so the count gives N1 for the first product
    // and N2 for the second.
    comp->CrearProductoProveedor = [&](int proveedor, const QString& referencia) {
        pedidos << QString::number(proveedor) + u'|' + referencia;
        Exec(QStringLiteral("INSERT INTO Productos (Empresa, Codigo, Nombre, TipoIVA, GrupoContable, TCCosteEstandard, CantPorEnvase, "
                            "Referencia) VALUES (1, 'N%1', '%2', 'GEN', 'MER', 7, 0, '%2')")
                 .arg(pedidos.size())
                 .arg(referencia)
                 .toUtf8()
                 .constData());
        return QStringLiteral("N%1").arg(pedidos.size());
    };
    const QString pregunta = QString::fromUtf8("¿No existe ningun producto de este Proveedor con la Referencia: CAJ-9\r\n¿Desea crearlo?");
    struct TCaso {
        int Respuesta;
        const char* Producto;
        int Creados;
    } casos[] = {{mrNo, "", 0}, {mrYes, "N1", 1}};
    for (const TCaso& caso : casos) {
        TkxScriptedQuestions q;
        q.Answers = {caso.Respuesta};
        comp->Lin()->Append();
        // The question comes when the reference is typed, not at the Post.
        L("Referencia")->SetAsString(QStringLiteral("CAJ-9"));
        EXPECT_EQ(Preguntas(q), QStringList{pregunta});
        ASSERT_FALSE(q.Asked.isEmpty());
        EXPECT_EQ(q.Asked.at(0).DefaultButton, 2);
        EXPECT_EQ(L("Producto")->AsString().toStdString(), caso.Producto);
        EXPECT_EQ(pedidos.size(), caso.Creados);
        // Only the line is dropped: the product made after Yes stays in its table, so the next one
        // made is N2.
        comp->Lin()->Cancel();
    }
    EXPECT_EQ(pedidos, QStringList{"101|CAJ-9"});
    // Priced as the product's card says when the supplier has no tariff row.
    comp->Lin()->Append();
    {
        TkxScriptedQuestions q;
        q.Answers = {mrYes};
        L("Referencia")->SetAsString(QStringLiteral("CAJ-10"));
        L("Cantidad")->SetAsCurrency(M("2"));
        comp->Lin()->Post();
    }
    // 2 units at the card's cost of 7 are 14.
    EXPECT_EQ(Filas("SELECT Producto, Referencia, Importe FROM DocumentosComprasLin"), QStringList{"N2|CAJ-10|14"});
    // A known reference: its product, without a question.
    TkxScriptedQuestions q;
    // No answer is scripted, as none should be needed: FOL-80 is in the supplier's tariff row for
    // P1.
    comp->Lin()->Append();
    L("Referencia")->SetAsString(QStringLiteral("FOL-80"));
    EXPECT_EQ(L("Producto")->AsString(), QStringLiteral("P1"));
    EXPECT_TRUE(q.Asked.isEmpty()) << Preguntas(q).join(u'|').toStdString();
    comp->Lin()->Cancel();
}

// A line typed and stored is edited again in the same opening: the
// columns the table fills with 0 are 0 on the line too, so the change of
// its quantity discount (20 % more off 42.75: 34.20) finds the row.
TEST_F(EdicionCompras, ALineJustStoredTakesAQuantityDiscountInTheSameOpening)
{
    Nuevo(2, 101);
    Linea("P1", "10");
    // The line is edited without Abrir in between. Opening the order again would read the zeros
    // from the table, and the values left on the line by its own Post would go unchecked.
    comp->Lin()->Edit();
    L("DtoCantidad")->SetAsCurrency(M("20"));
    EXPECT_EQ(Rechazo([&] { comp->Lin()->Post(); }), "");
    EXPECT_EQ(Filas("SELECT DtoCantidad, Importe FROM DocumentosComprasLin"), QStringList{"20|34.2"});
    TotalesIguales();
}

// The buttons of a line's fields: the description in the text editor
// (the text accepted goes into the line), and the sales order, production
// order and work order the line comes from opened on their keys.
TEST_F(EdicionCompras, TheButtonsOfALineOpenItsTextAndTheDocumentsItComesFrom)
{
    const QString numero = Nuevo(2, 101);
    Linea("P1", "1");
    // The links are written straight into the table, so the order has to be opened again before
    // the buttons can find them.
    Exec("UPDATE DocumentosComprasLin SET PedidoVentaNumero = 'PV7', PedidoVentaLinea = 10000, NumeroOP = 'OP1', NumeroOT = 'OT1'");
    Abrir(2, numero);
    QStringList abiertos;
    comp->AbrirModulo = [&](const QString& clase, const Variant& valor, bool) {
        QStringList partes;
        for (const Variant& v : valor.Elements()) partes << v.ToString();
        abiertos << clase + u':' + partes.join(u',');
    };
    // The text goes in and out through the same parameter, and true means accepted. Putting the
    // title in the result lets the final check prove the title too.
    comp->EditarTexto = [](const QString& titulo, QString& texto) {
        texto = titulo + QStringLiteral(": ") + texto + QStringLiteral(" 80 g");
        return true;
    };
    // Calls the button's handler through the field's annex, so the test goes through the same
    // handler as a click on the button.
    const auto boton = [&](const char* campo) { GetFieldAnnex(L(campo))->OnEditButton(GetFieldAnnex(L(campo))); };
    for (const char* campo : {"PedidoVentaNumero", "NumeroOP", "NumeroOT"}) boton(campo);
    // Each module gets the keys of its document: type 2 and number for the sales order, the order
    // and the line's product for production, type 2 and number for the work order.
    EXPECT_EQ(abiertos, (QStringList{"TqzVE202:2,PV7", "TqzPR550:OP1,P1", "TqzOT002:2,OT1"}));
    boton("Descripcion");
    // The accepted text is only on the line in edition until this Post stores it.
    comp->Lin()->Post();
    EXPECT_EQ(Rows("SELECT Descripcion FROM DocumentosComprasLin"), QStringList{QString::fromUtf8("Descripción: Folio 80 g")});
}

// ------------------------------------------------------------ lines imported

TEST_F(EdicionCompras, ImportedLinesKeepNoReceiptsNorLinksAndTakeTheTargetsDeliveryDate)
{
    const QString origen = Nuevo(2, 101);
    Linea("P1", "10");
    Linea("P2", "3");
    // Every column that must not be copied gets a value other than its empty one, so a column
    // carried over by mistake shows in the rows below.
    Exec("UPDATE DocumentosComprasLin SET TotCantRecibida = 4, TotUnidadesRecibidas = 4, TotEnvasesRecibidos = 1, "
         "PedidoVentaNumero = 'PV7', PedidoVentaLinea = 20000, NumeroOP = 'OP1', LineaOP = 1, NumeroOT = 'OT1', LineaOT = 2");
    // Replaces the component with one on a second order; the source is from here on read only from
    // the database, by its number.
    const QString destino = Nuevo(2, 101);
    comp->Cab()->Edit();
    C("FechaEntrega")->SetAsDateTime(QDateTime(QDate(2026, 7, 1), QTime(0, 0)));
    comp->Cab()->Post();
    Linea("P2", "1");
    EXPECT_EQ(CopiarLineasDocumentoCompra(conn.get(), 2, origen, destino), 2);
    const QString julio = conn->Dialect().DateTimeLiteral(QDateTime(QDate(2026, 7, 1), QTime(0, 0)));
    // The date is compared inside the query and returned as a word, so the expected rows do not
    // depend on how a backend writes dates. The links come back as NULL for the text columns and 0
    // for the line numbers.
    EXPECT_EQ(Filas(QStringLiteral("SELECT Linea, Producto, Cantidad, PrecioCompra, Importe, TotCantRecibida, TotUnidadesRecibidas, "
                                   "TotEnvasesRecibidos, PedidoVentaNumero, PedidoVentaLinea, NumeroOP, LineaOP, NumeroOT, LineaOT, "
                                   "CASE WHEN FechaEntrega = %1 THEN 'julio' END FROM DocumentosComprasLin WHERE Numero = '%2' "
                                   "AND Linea > 10000 ORDER BY Linea")
                      .arg(julio, destino)
                      .toUtf8()
                      .constData()),
              (QStringList{"20000|P1|10|5|42.75|0|0|0|<null>|0|<null>|0|<null>|0|julio",
                           "30000|P2|3|2|6|0|0|0|<null>|0|<null>|0|<null>|0|julio"}));
    // The target's own line keeps its number and its product.
    EXPECT_EQ(Rows(QStringLiteral("SELECT Linea, Producto FROM DocumentosComprasLin WHERE Numero = '%1' AND Linea <= 10000").arg(destino).toUtf8().constData()),
              QStringList{"10000|P2"});
    // A target that no longer exists takes nothing.
    EXPECT_EQ(CopiarLineasDocumentoCompra(conn.get(), 2, origen, QStringLiteral("NINGUNO")), 0);
    // The copy wrote its lines through the connection and not through the component, and the kept
    // totals must follow it all the same.
    TotalesIguales();
}

} // namespace
