// The purchase delivery-note editing component on a real database, once per
// backend, driven as the note window drives it (set a field, post, cancel,
// delete) without a display, its questions answered from a script: the
// unit of measure and the supplier's tariff, the weight barcode and the
// barcodes against python3-stdnum, the quality discounts, the running sum,
// the regimes without VAT type, the series change that moves the whole
// note, the header change applied to every line in one transaction, the
// stock after every stored, changed and deleted line, the invoiced note
// and its right, the centre and the conformity without rights, and the
// invoicing unit called by class name.
#include "purchases/pcEdicionAlbaranesCompras.h"

#include "framework/data/kxClass.h"
#include "framework/data/kxDBQuery.h"
#include "framework/data/kxDataSet.h"
#include "framework/data/kxDialect.h"
#include "framework/data/kxExceptions.h"
#include "framework/data/kxMemData.h"
#include "framework/data/kxRowTriggers.h"
#include "framework/data/kxUtilsCompany.h"
#include "products/productsOptions.h"
#include "purchases/dmAlbaranesCompras.h"
#include "purchases/pcComunDocumentosCompras.h"
#include "purchases/pcFacturarAlbaranCompras.h"
#include "purchases/pcVistasCompras.h"
#include "purchases/purchasesOptions.h"
#include "stock/qmStock.h"
#include "stock/stockSchema.h"
#include "support/kxTestQuestions.h"

#include "comprasDbTest.h"

#include <functional>

using namespace purchases;

namespace {

// One component is alive at a time, in comp, and the helpers below read and write through it.
// Nuevo and Abrir replace it, so whatever a test hangs on the component (callbacks, a granted
// right) has to be set after them, while the rows in the database stay from one component to the
// next.
class EdicionAlbaranesCompras : public ComprasDbTest {
protected:
    // The stock tables and views are added because the tests read Movimientos and run the stock
    // reader next to the note. Tables go in before views, so that what a view selects from is
    // already there.
    void MoreTables(TkxConnection& c) const override
    {
        ComprasDbTest::MoreTables(c);
        CreateTables(c, stock::StockTables());
        CreateViews(c, stock::StockViews());
        CreateViews(c, PurchasesViews());
    }
    // The suffix sets this larger group of tables apart from the base fixture's own.
    QString MoreTablesName() const override { return ComprasDbTest::MoreTablesName() + QStringLiteral(" EdicionAlbaranesCompras"); }
    void SetUp() override
    {
        ComprasDbTest::SetUp();
        CreateRowTriggers(*conn);
        // The options are process-wide objects handed out by reference, so they are copied before
        // the first assignment below. Copying later would save the test values, and TearDown would
        // put those back.
        savedProducts = products::ProductsOptions();
        savedPurchases = PurchasesOptions();
        products::ProductsOptions().AlmacenCentral = QStringLiteral("A1");
        PurchasesOptions().ComprasActualizarTarifasProveedores = false;
        PurchasesOptions().AvisaMargenMinimo = false;
        masters::RegistroEmpresaActiva().TipoIVA = QStringLiteral("GEN");
        masters::RegistroEmpresaActiva().GrupoContableProd = QStringLiteral("MER");
        Session().CurrentCentre = QStringLiteral("CEN");
        Listas();
        // The rates show up in the expected rows: 21 on a line of a GEN product, and 5.2 as its
        // surcharge when supplier 103, of regime 1, is used.
        Exec("INSERT INTO TiposIVA (Empresa, Nombre, IVA, RE) VALUES (1, 'GEN', 21, 5.2)");
        Exec("INSERT INTO GruposContablesProductos (Empresa, Codigo) VALUES (1, 'MER')");
        // The two suppliers differ in regime and discount, so a change from 101 to 102 shows in
        // both: VAT goes from 21 to none, and the discount from 0 to 5 %.
        Exec("INSERT INTO Proveedores (Empresa, Codigo, Nombre, RegimenIVA, Dto, FormaPago) VALUES (1, 101, 'Papeles del Norte', 0, 0, "
             "'CONT'), (1, 102, 'Granos del Sur', 4, 5, 'CONT')");
        // P1 priced by supplier 101's tariff at 5; P2 at its card cost of
        // 2; PUM bought in boxes of 12 at a card cost of 2 a unit; TRIGO
        // bought by the kilo.
        Exec("INSERT INTO Productos (Empresa, Codigo, Nombre, TipoIVA, GrupoContable, TCCosteEstandard, CantPorEnvase) VALUES "
             "(1, 'P1', 'Folio', 'GEN', 'MER', 3, 0), (1, 'P2', 'Sobre', 'GEN', 'MER', 2, 0)");
        Exec("INSERT INTO Productos (Empresa, Codigo, Nombre, TipoIVA, GrupoContable, UnidadMedidaCompra, TCCosteEstandard, "
             "CantPorEnvase) VALUES (1, 'PUM', 'Caja', 'GEN', 'MER', 'CAJA12', 2, 0)");
        Exec("INSERT INTO Productos (Empresa, Codigo, Nombre, TipoIVA, GrupoContable, TCCosteEstandard, CantPorEnvase) "
             "VALUES (1, 'TRIGO', 'Trigo', 'GEN', 'MER', 1, 0)");
        // One CAJA12 is 12 units, which turns the card cost of 2 a unit into 24 a box.
        Exec("INSERT INTO ProductosUnidadesMed (Empresa, Producto, UnidadMedida, Cantidad) VALUES (1, 'PUM', 'CAJA12', 12)");
        Exec("INSERT INTO ProductosProveedores (Empresa, Producto, Proveedor, TCCosteEstandard) VALUES (1, 'P1', 101, 5)");
        // UltimoUsado is the last number given out, so the first note of series 1 becomes AC0001
        // and the first of series 2 BC0001. The rows hold a date literal and therefore go through
        // KxExecWithDates instead of Exec.
        for (const char* contador : {"(1, 5, 1, '2026-01-01 00:00:00', 'AC0000')", "(1, 5, 2, '2026-01-01 00:00:00', 'BC0000')"})
            KxExecWithDates(*conn, QStringLiteral("INSERT INTO Contadores (Empresa, Codigo, Serie, FechaInicio, UltimoUsado) VALUES ") +
                                       QString::fromLatin1(contador));
    }
    void TearDown() override
    {
        // The component holds a bare pointer to the connection, so it goes first, while the base
        // fixture still keeps that connection; the base's TearDown comes last for the same reason.
        comp.reset();
        // An empty factory replaces the one the invoicing test registers. That one captures a
        // local list of the test by reference, which is gone by now, and the registry outlives the
        // fixture.
        RegistrarFacturarCompras(kClaseFacturarCompras, {});
        ModulesCollection().Clear();
        products::ProductsOptions() = savedProducts;
        PurchasesOptions() = savedPurchases;
        ComprasDbTest::TearDown();
    }

    // The component on no note.
    TpcEdicionAlbaranesCompras& Componente()
    {
        // The new component takes the place of the previous one, which is destroyed here together
        // with its datasets and callbacks. References got earlier from C or L are dead after this
        // line.
        comp = std::make_unique<TpcEdicionAlbaranesCompras>(nullptr, conn.get());
        // Texts the component would show the user land in info, where the test of the invoiced
        // note reads them.
        comp->MostrarInfo = [this](const QString& texto) { info = texto; };
        // No stored note has this number, so the datasets are open but empty, ready for Append.
        comp->AbrirAlbaran(Variant(QStringLiteral("-")));
        return *comp;
    }
    // Looks the field up in the current component on each call, so a test can go on using C and L
    // after Nuevo or Abrir has replaced it.
    TField* C(const char* campo) { return comp->Cab()->FieldByName(QString::fromLatin1(campo)); }
    TField* L(const char* campo) { return comp->Lin()->FieldByName(QString::fromLatin1(campo)); }
    // A new note of the supplier, stored.
    QString Nuevo(int proveedor)
    {
        // Starts from a fresh component, so a second call in the same test begins a second note
        // and leaves the first one stored. The date lies after the counters' FechaInicio, and it
        // is also the date the invoicing test expects to be proposed.
        Componente();
        comp->Cab()->Append();
        C("Fecha")->SetAsDateTime(QDateTime(QDate(2026, 4, 8), QTime(0, 0)));
        C("ComProveedor")->SetAsInteger(proveedor);
        comp->Cab()->Post();
        // Read after Post, when the number has been drawn from the counter of the note's series.
        return C("Numero")->AsString();
    }
    void Abrir(const QString& numero)
    {
        // Reopening is what makes the component see rows a test has changed with plain SQL; the
        // datasets of a component already open would still hold the old values.
        Componente();
        comp->AbrirAlbaran(Variant(numero));
    }
    void Linea(const char* producto, const char* cantidad)
    {
        // The product is set before the quantity, because choosing it fills the unit, the price
        // and the VAT data that the quantity is then worked out with. Lines are numbered in steps
        // of 10000, so the third line of a note is 30000.
        comp->Lin()->Append();
        L("Producto")->SetAsString(QString::fromLatin1(producto));
        L("Cantidad")->SetAsCurrency(M(cantidad));
        comp->Lin()->Post();
    }
    // The component's own running figure, kept as lines are posted and deleted. SumaComoLaBase
    // compares it with a sum that does not depend on it.
    Money Suma() const { return comp->Variable(QStringLiteral("SumaImportes")); }
    // "" when the work passes, else the exception's class and message.
    static std::string Rechazo(const std::function<void()>& trabajo)
    {
        // Exceptions outside EkxBase are let through and fail the test. A silent stop comes back
        // as "EAbort:", with nothing after the colon, which is how the tests tell it from a pass.
        try {
            trabajo();
            return {};
        } catch (const EkxBase& e) {
            return (QString::fromLatin1(e.ClassName()) + u':' + e.Message()).toStdString();
        }
    }
    // The running sum equals the note's lines summed by the database.
    void SumaComoLaBase()
    {
        // The dialect writes the sum, since the backends do not add up money columns with the same
        // SQL. A result that cannot be read as an amount counts as zero.
        const QString sql = QStringLiteral("SELECT %1 FROM AlbaranesComprasLin WHERE Numero = '%2'")
                                .arg(conn->Dialect().SumMoney(QStringLiteral("Importe")), C("Numero")->AsString());
        EXPECT_EQ(Suma(), Money::FromSqlText(Rows(sql.toUtf8().constData()).value(0)).value_or(Money()));
    }

    // Copies taken in SetUp and written back in TearDown, so that changed options do not leak into
    // the next test.
    products::TProductsOptions savedProducts;
    TPurchasesOptions savedPurchases;
    std::unique_ptr<TpcEdicionAlbaranesCompras> comp;
    // The last text shown through MostrarInfo; a later text overwrites it.
    QString info;
};

// ------------------------------------------------------------ pricing and quantities

TEST_F(EdicionAlbaranesCompras, AUnitOfTwelveWithoutTariffIsPricedFromTheCardCostPerUnitOfMeasure)
{
    // The counter stands at AC0000, so this first note is AC0001.
    const QString numero = Nuevo(101);
    EXPECT_EQ(numero.toStdString(), "AC0001");
    comp->Lin()->Append();
    L("Producto")->SetAsString(QStringLiteral("PUM"));
    L("Cantidad")->SetAsCurrency(M("5"));
    comp->Lin()->Post();
    // 12 units a box at 2: 24 a box; 5 boxes are 60 units, 120.
    EXPECT_EQ(Filas("SELECT UnidadMedida, CantPorUnidadMedida, PrecioCompra, Unidades, CantAFacturar, Importe FROM AlbaranesComprasLin"),
              QStringList{"CAJA12|12|24|60|5|120"});
    // The counter moved together with the note: exactly one number was used, and it is the note's
    // own.
    EXPECT_EQ(Rows("SELECT Codigo, UltimoUsado FROM Contadores WHERE Serie = 1"), QStringList{"5|AC0001"});
}

// A quantity change re-prices the line only when the supplier's tariff has
// breaks: then the break reached gives the price; with one row a price
// typed by hand stays.
TEST_F(EdicionAlbaranesCompras, AQuantityChangeFollowsTheTariffBreaksAndKeepsATypedPriceOtherwise)
{
    // Builds one row of the tariff of P1 for supplier 101: the quantity from which it holds and
    // its price, with the remaining amounts and dates left empty.
    const auto tramo = [](double minimo, const char* precio) {
        return TTramoTarifaCompra{VarArrayOf({Variant(QStringLiteral("P1")), Variant(101)}), minimo, M(precio), Money(), Money(), {}, {}};
    };
    struct TCaso {
        const char* Nombre;
        QList<TTramoTarifaCompra> Tramos;
        const char* PrecioCon5;
        const char* PrecioCon60;
    } casos[] = {
        {"breaks at 0, 10 and 50", {tramo(0, "5"), tramo(10, "4.5"), tramo(50, "4")}, "5", "4"},
        {"one row", {tramo(0, "5")}, "5", "3.3"},
    };
    for (const TCaso& caso : casos) {
        SCOPED_TRACE(caso.Nombre);
        Nuevo(101);
        // Replaces the reading of the tariff with the rows of the case. It comes after Nuevo,
        // because Nuevo has just built a new component with its own Comun.
        comp->Comun()->TramosTarifa = [&caso](const QString&, int) { return caso.Tramos; };
        comp->Lin()->Append();
        L("Producto")->SetAsString(QStringLiteral("P1"));
        L("Cantidad")->SetAsCurrency(M("5"));
        EXPECT_EQ(L("PrecioCompra")->AsCurrency(), M(caso.PrecioCon5));
        // A price typed by hand, then the quantity of the last break.
        L("PrecioCompra")->SetAsCurrency(M("3.3"));
        // Setting the quantity a second time is the step under test; the first time there was no
        // typed price to protect.
        L("Cantidad")->SetAsCurrency(M("60"));
        EXPECT_EQ(L("PrecioCompra")->AsCurrency(), M(caso.PrecioCon60));
        comp->Lin()->Post();
    }
}

// Units are the fixed point of the line: a new quantity recomputes units and packages, while a new
// unit of measure keeps the units and recomputes the quantity.
TEST_F(EdicionAlbaranesCompras, UnitsAndPackagesFollowTheQuantityAndAUnitChangeKeepsTheUnits)
{
    // No WHERE is needed, since CAJA12 is the one row so far. CAJA6 is inserted afterwards and so
    // stays without a package size.
    Exec("UPDATE ProductosUnidadesMed SET CantPorEnvase = 24");
    Exec("INSERT INTO ProductosUnidadesMed (Empresa, Producto, UnidadMedida, Cantidad) VALUES (1, 'PUM', 'CAJA6', 6)");
    Nuevo(101);
    comp->Lin()->Append();
    L("Producto")->SetAsString(QStringLiteral("PUM"));
    L("Envases")->SetAsFloat(2);
    // 2 packages of 24: 48 units, 48 as quantity and to invoice.
    EXPECT_EQ(L("Unidades")->AsCurrency(), M("48"));
    // 3 boxes of 12 are 36 units, and 36 over a package of 24 gives 1.5 packages, so a fraction of
    // a package is accepted.
    L("Cantidad")->SetAsCurrency(M("3"));
    EXPECT_EQ(L("Unidades")->AsCurrency(), M("36"));
    EXPECT_EQ(L("Envases")->AsFloat(), 1.5);
    EXPECT_EQ(L("CantAFacturar")->AsCurrency(), M("3"));
    // To boxes of 6 (no package size): the 36 units are 6 boxes.
    L("UnidadMedida")->SetAsString(QStringLiteral("CAJA6"));
    EXPECT_EQ(L("CantPorUnidadMedida")->AsCurrency(), M("6"));
    EXPECT_EQ(L("Cantidad")->AsCurrency(), M("6"));
    EXPECT_EQ(L("Unidades")->AsCurrency(), M("36"));
    comp->Lin()->Post();
    // The price follows the unit of measure, 6 units at 2 being 12 a box. The amount is the same
    // as before the change: 6 boxes at 12 and 3 boxes at 24 both make 72.
    EXPECT_EQ(Filas("SELECT UnidadMedida, Cantidad, Unidades, PrecioCompra, Importe FROM AlbaranesComprasLin"),
              QStringList{"CAJA6|6|36|12|72"});
}

// Humidity 14 and impurities 2 over a tolerance of 13 on 1000 kg: 3 %, 30
// kg, 970 to invoice; acidity 2.5 over 1.5: 1 % more, 10 kg.
TEST_F(EdicionAlbaranesCompras, TheQualityDiscountsLowerTheQuantityToInvoice)
{
    Nuevo(101);
    comp->Lin()->Append();
    L("Producto")->SetAsString(QStringLiteral("TRIGO"));
    L("Cantidad")->SetAsCurrency(M("1000"));
    // Tolerance, humidity and impurities are set one after the other and the discount is checked
    // after the last: 14 + 2 - 13 = 3. The tolerance is set against the sum of the two, not
    // against each.
    L("ToleranciaHumedImpur")->SetAsFloat(13);
    L("Humeded")->SetAsFloat(14);
    L("Impurezas")->SetAsFloat(2);
    EXPECT_EQ(L("PorcDtoHumedImpur")->AsFloat(), 3);
    EXPECT_EQ(L("CantDtoPorHumedImpur")->AsFloat(), 30);
    EXPECT_EQ(L("CantAFacturar")->AsCurrency(), M("970"));
    comp->Lin()->Post();
    // TRIGO costs 1 a kilo, so the amount equals the kilos to invoice. It shows that 970 is
    // charged and not the 1000 received.
    EXPECT_EQ(Filas("SELECT CantAFacturar, Importe FROM AlbaranesComprasLin"), QStringList{"970|970"});
    comp->Lin()->Edit();
    // The acidity discount is worked out on the whole 1000 kg: 1 % is 10. Taken on the 970 left by
    // the first discount it would be 9.7.
    L("ToleranciaAcidez")->SetAsFloat(1.5);
    L("Acidez")->SetAsFloat(2.5);
    EXPECT_EQ(L("CantDtoPorAcidez")->AsFloat(), 10);
    comp->Lin()->Post();
    // Below the tolerance nothing is taken off.
    comp->Lin()->Edit();
    // 10 + 2 is 12, one below the tolerance of 13. The percentage stops at 0 instead of turning
    // into -1, which would add kilos to the invoice.
    L("Humeded")->SetAsFloat(10);
    EXPECT_EQ(L("PorcDtoHumedImpur")->AsFloat(), 0);
    comp->Lin()->Post();
    // The humidity discount has gone and the acidity one stays, so 1000 - 10 = 990. The two are
    // kept apart and recomputed separately.
    EXPECT_EQ(Filas("SELECT PorcDtoHumedImpur, CantDtoPorHumedImpur, PorcDtoAcidez, CantDtoPorAcidez, CantAFacturar FROM AlbaranesComprasLin"),
              QStringList{"0|0|1|10|990"});
}

// ------------------------------------------------------------ barcodes

// The answers of python3-stdnum (stdnum.ean.is_valid and
// calc_check_digit), generated by a script with random.seed(302): weight
// barcodes "21" + 5 code digits + 5 weight digits + the check digit, each
// also with a wrong check digit, and product barcodes "84..." likewise.
// The weight is the five digits with two integer digits.
struct TCasoEAN {
    // The 13 digits as scanned; they are also the text the error must name when the check digit is
    // wrong.
    const char* Codigo;
    const char* Producto; // the product it names; a wrong check digit names the text itself
    const char* Peso;     // a weight barcode's quantity
    bool Valido;          // stdnum.ean.is_valid
};
// In the first row 21 is the prefix, 83071 the product, 70651 the weight 70.651 and 9 the check
// digit. The row of 12345 covers a weight with a leading zero: 01250 is 1.25. Changing the lengths
// or decimals set in the test below means changing these columns too.
const TCasoEAN kCasosEAN[] = {
    {"2183071706519", "83071", "70.651", true},  {"2183071706510", "", "", false},
    {"2182542533524", "82542", "53.352", true},  {"2182542533525", "", "", false},
    {"2172239247759", "72239", "24.775", true},  {"2172239247750", "", "", false},
    {"2114920495568", "14920", "49.556", true},  {"2114920495569", "", "", false},
    {"2162129259375", "62129", "25.937", true},  {"2162129259376", "", "", false},
    {"2176020517755", "76020", "51.775", true},  {"2176020517756", "", "", false},
    {"2112345012506", "12345", "1.25", true},
    {"8451803928084", "EAN0", "", true},         {"8451803928087", "", "", false},
    {"8415674876424", "EAN1", "", true},         {"8415674876427", "", "", false},
    {"8410436434867", "EAN2", "", true},         {"8410436434860", "", "", false},
};

// Valid and invalid codes run through one note, so the test also shows that a refused code leaves
// no line behind and takes up no line number.
TEST_F(EdicionAlbaranesCompras, BarcodesAndWeightBarcodesNameTheirProductsAsStdnumJudgesThem)
{
    masters::TqzRegistroEmpresaActiva& r = masters::RegistroEmpresaActiva();
    // The prefix and the two lengths cut the code: 2 + 5 + 5 digits and the check digit make 13.
    r.EANPesoDigitosPrefijo = QStringLiteral("21");
    r.EANPesoCodigoLong = 5;
    r.EANPesoPesoLong = 5;
    // With 3 here the weight digits 70651 are read as 70.651.
    r.EANPesoPesoPosDecimales = 3;
    // The company options hold a prefix as well, which TearDown does not put back; the test keeps
    // it here and restores it after the loop.
    const QString prefijo = CompanyOptions().EANPesoDigitosPrefijo;
    SetWeightBarcodePrefix(QStringLiteral("21"));
    for (const TCasoEAN& caso : kCasosEAN) {
        // Codes with a wrong check digit get no product, so the lookup of their text as a product
        // code must fail.
        if (!caso.Valido) continue;
        const QString producto = QString::fromLatin1(caso.Producto);
        // An empty Peso marks a plain product barcode. The choice decides how the product is
        // created here and what the line must contain below.
        const bool peso = QByteArray(caso.Peso).size() > 0;
        // Bought by weight (the quantity is the weight, one unit a piece),
        // or by the unit.
        Exec(QStringLiteral("INSERT INTO Productos (Empresa, Codigo, Nombre, TipoIVA, GrupoContable, UnidadMedidaBase, CantPorEnvase, "
                            "TCCosteEstandard, CodBarras) VALUES (1, '%1', '%1', 'GEN', 'MER', %2, 0, 1, %3)")
                 .arg(producto, peso ? QStringLiteral("'KG'") : QStringLiteral("NULL"),
                      peso ? QStringLiteral("NULL") : u'\'' + QString::fromLatin1(caso.Codigo) + u'\''));
    }
    Nuevo(101);
    // Counts the lines really stored. Cancelled lines take no number, so the latest stored line is
    // this count times 10000.
    int guardadas = 0;
    for (const TCasoEAN& caso : kCasosEAN) {
        SCOPED_TRACE(caso.Codigo);
        comp->Lin()->Append();
        // The code is entered with SetText, unlike the SetAsString of the other tests, and the
        // error is kept because what it should be depends on the kind of code.
        const std::string error = Rechazo([&] { L("Producto")->SetText(QString::fromLatin1(caso.Codigo)); });
        if (!caso.Valido) {
            // Not a barcode: the text is taken as a product code, which
            // does not exist.
            EXPECT_NE(error.find(caso.Codigo), std::string::npos) << error;
            // The refused text leaves the line in insertion; dropping it lets the next case begin
            // with its own Append.
            comp->Lin()->Cancel();
            continue;
        }
        if (QByteArray(caso.Peso).size() > 0) {
            // Posted at once, a new line begun.
            EXPECT_EQ(error, "EAbort:");
            // The weighed line is already stored and the dataset stands on the next, empty one.
            // That empty line is cancelled so that it is not counted.
            EXPECT_EQ(comp->Lin()->GetState(), TDataSetState::Insert);
            comp->Lin()->Cancel();
        } else {
            EXPECT_EQ(error, "");
            EXPECT_EQ(L("Producto")->AsString().toStdString(), caso.Producto);
            L("Cantidad")->SetAsCurrency(M("1"));
            comp->Lin()->Post();
        }
        ++guardadas;
        const QStringList fila = Filas(QStringLiteral("SELECT Producto, CodEAN, Unidades, Cantidad FROM AlbaranesComprasLin WHERE Linea = %1")
                                           .arg(guardadas * 10000)
                                           .toUtf8()
                                           .constData());
        // A weighed piece has 1 unit and its weight as quantity, such as 83071 with 1 and 70.651.
        // A piece bought by the unit has 1 and 1. The weight goes through Money to be written as
        // the query returns it, 1.25 and not 1.250.
        const QString esperada = QByteArray(caso.Peso).size() > 0
                                     ? QStringLiteral("%1|%2|1|%3").arg(QString::fromLatin1(caso.Producto), QString::fromLatin1(caso.Codigo),
                                                                        M(caso.Peso).ToSqlText())
                                     : QStringLiteral("%1|%2|1|1").arg(QString::fromLatin1(caso.Producto), QString::fromLatin1(caso.Codigo));
        EXPECT_EQ(fila, QStringList{esperada});
    }
    SetWeightBarcodePrefix(prefijo);
    // The weighed lines were posted from inside the field change and not by the test, and they
    // must have reached the running sum all the same.
    SumaComoLaBase();
}

// The reference is looked up among the products of the note's supplier, and finding it fills the
// line as if the product itself had been entered, price included.
TEST_F(EdicionAlbaranesCompras, TheSuppliersReferenceNamesHisProductAndAnUnknownOneOffersANewProduct)
{
    // ProductosProveedores has a single row, P1 for supplier 101, so the reference belongs to that
    // pair.
    Exec("UPDATE ProductosProveedores SET Referencia = 'FOL-80'");
    Nuevo(101);
    comp->Lin()->Append();
    L("Referencia")->SetAsString(QStringLiteral("FOL-80"));
    EXPECT_EQ(L("Producto")->AsString(), QStringLiteral("P1"));
    EXPECT_EQ(L("PrecioCompra")->AsCurrency(), M("5"));
    comp->Lin()->Cancel();
    // Unknown: asked (No by default); yes makes the product.
    QStringList hechos;
    // The component passes the note's supplier and the reference as typed, and puts the returned
    // code in the line. P2 already exists in the fixture, so the line can take it like any other
    // product.
    comp->CrearProductoProveedor = [&](int proveedor, const QString& referencia) {
        hechos << QStringLiteral("%1 %2").arg(proveedor).arg(referencia);
        return QStringLiteral("P2");
    };
    TkxScriptedQuestions q;
    // Answers are used up in the order the questions come, and each question is kept in Asked with
    // its text and default button.
    q.Answers = {mrYes};
    comp->Lin()->Append();
    L("Referencia")->SetAsString(QStringLiteral("SOB-1"));
    ASSERT_EQ(q.Asked.size(), 1);
    EXPECT_EQ(q.Asked.at(0).Message, QString::fromUtf8("¿No existe ningun producto de este Proveedor con la Referencia: SOB-1\r\n¿Desea crearlo?"));
    EXPECT_EQ(q.Asked.at(0).DefaultButton, 2);
    EXPECT_EQ(hechos, QStringList{QStringLiteral("101 SOB-1")});
    EXPECT_EQ(L("Producto")->AsString(), QStringLiteral("P2"));
}

// ------------------------------------------------------------ line checks and totals

TEST_F(EdicionAlbaranesCompras, TheRunningSumFollowsEveryPostAndDelete)
{
    Nuevo(101);
    Linea("P2", "50");  // 100
    Linea("P2", "20");  // 40
    EXPECT_EQ(Suma(), M("140"));
    // The edited line must change the sum by its difference: 140 + 50 = 190. Adding its whole new
    // amount again would give 290.
    comp->Lin()->First();
    comp->Lin()->Edit();
    L("Cantidad")->SetAsCurrency(M("75")); // 100 to 150: +50
    comp->Lin()->Post();
    EXPECT_EQ(Suma(), M("190"));
    comp->Lin()->Last();
    comp->Lin()->Delete(); // the line of 40: -40
    // What is left is the first line, 75 at 2.
    EXPECT_EQ(Suma(), M("150"));
    SumaComoLaBase();
}

// The cases show regimes 2, 4 and 5 storing a line without VAT type and regimes 0 and 6 refusing
// it. The product group is missing in one case of regime 4, to show that dropping the VAT type
// does not drop the group.
TEST_F(EdicionAlbaranesCompras, APricedLineNeedsItsVATTypeButInTheRegimesWithoutOneAndAlwaysItsGroup)
{
    struct TCaso {
        int Regimen;
        bool SinTipo;
        bool SinGrupo;
        const char* Error; // the field refused, "" when stored
    } casos[] = {
        {0, true, false, "Tipo"},
        {4, true, false, ""},
        {4, false, true, "Grp. Contable"},
        {2, true, false, ""},
        {5, true, false, ""},
        {6, true, false, "Tipo"},
    };
    Nuevo(101);
    for (const TCaso& caso : casos) {
        SCOPED_TRACE(caso.Regimen);
        comp->Cab()->Edit();
        C("RegimenIVA")->SetAsInteger(caso.Regimen);
        comp->Cab()->Post();
        comp->Lin()->Append();
        L("Producto")->SetAsString(QStringLiteral("P2"));
        L("Cantidad")->SetAsCurrency(M("1"));
        // Cleared after the product is set, because the product fills both fields; clearing them
        // earlier would be undone.
        if (caso.SinTipo) L("TipoIVA")->Clear();
        if (caso.SinGrupo) L("GrupoContable")->Clear();
        const std::string error = Rechazo([&] { comp->Lin()->Post(); });
        // An empty Error means the line is stored. A refused line stays in insertion and has to be
        // cancelled before the next case edits the header.
        if (*caso.Error) {
            EXPECT_NE(error.find(caso.Error), std::string::npos) << error;
            EXPECT_NE(error.find("No puede quedarse sin rellenar."), std::string::npos) << error;
            comp->Lin()->Cancel();
        } else {
            EXPECT_EQ(error, "");
        }
    }
    // Of the six cases the ones with regimes 4, 2 and 5 and no VAT type were stored, and the three
    // refused ones left nothing.
    EXPECT_EQ(Rows("SELECT COUNT(*) FROM AlbaranesComprasLin"), QStringList{"3"});
}

// The checks come one at a time, each refusal naming the first thing missing. The refused line
// stays in insertion with its values, so the test fills in that one field and posts again.
TEST_F(EdicionAlbaranesCompras, ATracedProductNeedsItsBatchAndExpiryAndAVariantProductItsAttributes)
{
    Exec("UPDATE Productos SET Trazabilidad = 1 WHERE Codigo = 'P1'");
    // One variant dimension, so Atributo1 alone is enough to pass the check for empty attributes.
    Exec("UPDATE Productos SET DimVariantes = 1 WHERE Codigo = 'P2'");
    Nuevo(101);
    comp->Lin()->Append();
    L("Producto")->SetAsString(QStringLiteral("P1"));
    L("Cantidad")->SetAsCurrency(M("1"));
    std::string error = Rechazo([&] { comp->Lin()->Post(); });
    EXPECT_NE(error.find("Lote"), std::string::npos) << error;
    L("NumeroSerie")->SetAsString(QStringLiteral("L1"));
    error = Rechazo([&] { comp->Lin()->Post(); });
    EXPECT_NE(error.find("Caducidad"), std::string::npos) << error;
    L("FechaCaducidad")->SetAsDateTime(QDateTime(QDate(2027, 1, 1), QTime(0, 0)));
    EXPECT_EQ(Rechazo([&] { comp->Lin()->Post(); }), "");
    comp->Lin()->Append();
    L("Producto")->SetAsString(QStringLiteral("P2"));
    L("Cantidad")->SetAsCurrency(M("1"));
    error = Rechazo([&] { comp->Lin()->Post(); });
    EXPECT_NE(error.find("P2 es un producto con variantes. Debe rellenar"), std::string::npos) << error;
    // No variant ROJO has been stored for P2. A filled attribute is not enough: the combination
    // must exist for the product.
    L("Atributo1")->SetAsString(QStringLiteral("ROJO"));
    error = Rechazo([&] { comp->Lin()->Post(); });
    EXPECT_NE(error.find("P2 no existe con la variante: ROJO."), std::string::npos) << error;
    comp->Lin()->Cancel();
}

// A new line of a product with an associated product offers it on the next
// line: "only 1 unit" stores a line of it with quantity 1 and opens a third.
TEST_F(EdicionAlbaranesCompras, TheAssociatedProductOfANewLineIsOfferedAndStored)
{
    Exec("UPDATE Productos SET EnlazarCon = 'P2' WHERE Codigo = 'P1'");
    Nuevo(101);
    // The product's cost changed by the line is asked first (left as it is).
    TkxScriptedQuestions q;
    // The order matters: mrNo answers the question about the cost and 1 the one about the
    // associated product. Swapped, the offer would get the wrong answer.
    q.Answers = {mrNo, 1};
    Linea("P1", "4");
    // By the end of this Append both questions have been asked, the line of P2 is stored with
    // quantity 1, and the line now open is a third, empty one.
    comp->Lin()->Append();
    ASSERT_EQ(q.Asked.size(), 2);
    EXPECT_EQ(q.Asked.at(1).Message, QString::fromUtf8("¿Desea añadir el producto asociado P2?"));
    EXPECT_EQ(comp->Lin()->GetState(), TDataSetState::Insert);
    EXPECT_TRUE(L("Producto")->AsString().isEmpty());
    comp->Lin()->Cancel();
    EXPECT_EQ(Filas("SELECT Producto, Cantidad FROM AlbaranesComprasLin ORDER BY Linea"), (QStringList{"P1|4", "P2|1"}));
    SumaComoLaBase();
}

// The stock of each product and warehouse after every stored, changed and
// deleted line: the stock reader's answer equals the entries less the exits
// of the movements summed by the database, and the figure worked out by
// hand.
TEST_F(EdicionAlbaranesCompras, TheStockAfterEachStoredChangedAndDeletedLineIsTheSumOfTheMovements)
{
    Nuevo(101);
    const auto stockDe = [&](const char* producto, const char* almacen) {
        // A reader is made for each question, so no figure from an earlier step can be carried
        // over.
        stock::TqzGetStock lector(nullptr, conn.get());
        const Money leido = lector.Execute(1, QLatin1String(producto), QLatin1String(almacen));
        const QString sql = QStringLiteral("SELECT Producto, Almacen, %1 FROM Movimientos WHERE Empresa = 1 AND Producto = '%2' AND "
                                           "Almacen = '%3' GROUP BY Producto, Almacen")
                                .arg(conn->Dialect().SumMoney(QStringLiteral("CASE Tipo WHEN 0 THEN Unidades ELSE -Unidades END")),
                                     QLatin1String(producto), QLatin1String(almacen));
        // The row reads "product|warehouse|sum", and section takes the third part. Without
        // movements GROUP BY returns no row at all, so the text is empty and the sum becomes zero.
        const QString suma = Rows(sql.toUtf8().constData()).value(0).section(u'|', 2);
        EXPECT_EQ(leido, Money::FromSqlText(suma).value_or(Money())) << producto << " " << almacen;
        return leido;
    };
    // The steps build on one another in a single note, so their order is part of the test and each
    // figure is what stands after all the steps so far.
    struct TPaso {
        const char* Nombre;
        std::function<void()> Hacer;
        const char *P1A1, *P2A1, *P1A2;
    } pasos[] = {
        {"a line of P1", [&] { Linea("P1", "4"); }, "4", "0", "0"},
        {"a line of P2", [&] { Linea("P2", "3"); }, "4", "3", "0"},
        {"P2 changed to 5",
         [&] {
             // P2 was entered last, so Last and First tell the two lines apart without looking for
             // them. The change from 3 to 5 must leave 5, not 8.
             comp->Lin()->Last();
             comp->Lin()->Edit();
             L("Cantidad")->SetAsCurrency(M("5"));
             comp->Lin()->Post();
         },
         "4", "5", "0"},
        {"P1 to warehouse A2",
         [&] {
             comp->Lin()->First();
             comp->Lin()->Edit();
             // Moving the line must take the 4 units out of A1 as well as put them into A2; the
             // expected figures are 0 and 4.
             L("Almacen")->SetAsString(QStringLiteral("A2"));
             comp->Lin()->Post();
         },
         "0", "5", "4"},
        {"P2 deleted",
         [&] {
             comp->Lin()->Last();
             comp->Lin()->Delete();
         },
         "0", "0", "4"},
    };
    for (const TPaso& paso : pasos) {
        SCOPED_TRACE(paso.Nombre);
        paso.Hacer();
        // All three figures are checked after each step, which also catches an entry written to
        // the wrong product or warehouse.
        EXPECT_EQ(stockDe("P1", "A1"), M(paso.P1A1));
        EXPECT_EQ(stockDe("P2", "A1"), M(paso.P2A1));
        EXPECT_EQ(stockDe("P1", "A2"), M(paso.P1A2));
    }
}

// ------------------------------------------------------------ the header

TEST_F(EdicionAlbaranesCompras, ChangingTheSupplierRewritesVATAndDiscountOfEveryLineButNotThePrices)
{
    const QString numero = Nuevo(101);
    Linea("P1", "10");
    Linea("P2", "1");
    // Reopened, so the change works on lines read back from the database and not on those just
    // typed in.
    Abrir(numero);
    TkxScriptedQuestions q;
    q.Answers = {mrYes};
    comp->Cab()->Edit();
    // Supplier 102: intra-community, a discount of 5 %; the prices stay.
    C("ComProveedor")->SetAsInteger(102);
    // With lines in the note, the change of the field itself may already have stored everything
    // and left the header in Browse. Post is called just when it is still in edition.
    if (comp->Cab()->GetState() != TDataSetState::Browse) comp->Cab()->Post();
    ASSERT_EQ(q.Asked.size(), 1);
    EXPECT_EQ(q.Asked.at(0).Message, QString::fromUtf8("¿Confirma el cambio de Proveedor para este documento?"));
    // 10 at 5 less 5 % is 47.5, and 1 at 2 less 5 % is 1.9. P1 keeps the 5 of supplier 101's
    // tariff although 102 has none.
    EXPECT_EQ(Filas("SELECT Producto, PrecioCompra, DtoProveedor, TipoIVA, IVA, Importe FROM AlbaranesComprasLin ORDER BY Linea"),
              (QStringList{"P1|5|5|<null>|0|47.5", "P2|2|5|<null>|0|1.9"}));
    // The supplier to be invoiced follows the note's supplier, and the regime comes from the new
    // supplier's card.
    EXPECT_EQ(Rows("SELECT ComProveedor, RegimenIVA, FrarProveedor FROM AlbaranesComprasCab"), QStringList{"102|4|102"});
    SumaComoLaBase();
}

// The supplier changed there and back over lines of two VAT types: each
// line takes its own product's type and rate (and its equivalence
// surcharge under that regime), and the entries follow the lines' net
// prices, amounts and the note's supplier.
TEST_F(EdicionAlbaranesCompras, EachLineTakesItsOwnProductsVATTypeAsTheSupplierChanges)
{
    Exec("INSERT INTO TiposIVA (Empresa, Nombre, IVA, RE) VALUES (1, 'RED', 10, 1.4)");
    Exec("INSERT INTO Productos (Empresa, Codigo, Nombre, TipoIVA, GrupoContable, TCCosteEstandard, CantPorEnvase) VALUES "
         "(1, 'P3', 'Libro', 'RED', 'MER', 4, 0)");
    // Regime 1 is the one with equivalence surcharge in this test, and the discount of 0 leaves
    // the amounts as they are with supplier 101.
    Exec("INSERT INTO Proveedores (Empresa, Codigo, Nombre, RegimenIVA, Dto, FormaPago) VALUES (1, 103, 'Libros', 1, 0, 'CONT')");
    const QString numero = Nuevo(101);
    // The line of the reduced type stands between two of the general one, so a type or rate
    // carried over from the line before would show.
    Linea("P1", "10");
    Linea("P3", "4");
    Linea("P2", "1");
    // Supplier 102 comes first and empties the VAT type of every line. The way back to 101
    // therefore has to take the types from the products again, and the discount has to return to
    // 0: P3 goes from 16 to 15.2 and back to 16.
    const struct {
        int Proveedor;
        // "product|VAT type|VAT|surcharge|amount" of each line, and
        // "supplier|net price|amount" of each entry, by hand.
        QStringList Lineas, Entradas;
    } pasos[] = {
        {102, {"P1|<null>|0|0|47.5", "P3|<null>|0|0|15.2", "P2|<null>|0|0|1.9"}, {"102|4.75|47.5", "102|3.8|15.2", "102|1.9|1.9"}},
        {101, {"P1|GEN|21|0|50", "P3|RED|10|0|16", "P2|GEN|21|0|2"}, {"101|5|50", "101|4|16", "101|2|2"}},
        {103, {"P1|GEN|21|5.2|50", "P3|RED|10|1.4|16", "P2|GEN|21|5.2|2"}, {"103|5|50", "103|4|16", "103|2|2"}},
    };
    for (const auto& p : pasos) {
        SCOPED_TRACE(p.Proveedor);
        Abrir(numero);
        TkxScriptedQuestions q;
        q.Answers = {mrYes};
        comp->Cab()->Edit();
        C("ComProveedor")->SetAsInteger(p.Proveedor);
        if (comp->Cab()->GetState() != TDataSetState::Browse) comp->Cab()->Post();
        EXPECT_EQ(Filas("SELECT Producto, TipoIVA, IVA, RE, Importe FROM AlbaranesComprasLin ORDER BY Linea"), p.Lineas);
        // Ordered by the document's line, so the entries stand in the same order as the lines
        // above. The net price is the price less the discount, such as 5 less 5 % = 4.75.
        EXPECT_EQ(Filas("SELECT CodigoOrigen, PrecioNeto, Importe FROM Movimientos ORDER BY DocumentoLin"), p.Entradas);
        SumaComoLaBase();
    }
}

// A header change that one line refuses leaves every line as it was, and
// the error names that line.
TEST_F(EdicionAlbaranesCompras, AHeaderChangeAppliedToEveryLineIsOneTransaction)
{
    const QString numero = Nuevo(101);
    Linea("P1", "10");
    Linea("P2", "1");
    Linea("P1", "2");
    // The third line was stored by another writer with a negative price,
    // which no line may be stored with.
    Exec("UPDATE AlbaranesComprasLin SET PrecioCompra = -1 WHERE Linea = 30000");
    Abrir(numero);
    comp->Cab()->Edit();
    // The refusal comes from setting the field, not from a Post: a header discount is applied to
    // the lines at once. The first two lines are valid and come before the faulty one, so they
    // show whether the work done on them is undone.
    const std::string error = Rechazo([&] { C("DtoProveedor")->SetAsCurrency(M("10")); });
    EXPECT_NE(error.find("30000"), std::string::npos) << error;
    EXPECT_NE(error.find("No puede ser Negativo"), std::string::npos) << error;
    EXPECT_EQ(Filas("SELECT Linea, DtoProveedor FROM AlbaranesComprasLin ORDER BY Linea"),
              (QStringList{"10000|0", "20000|0", "30000|0"}));
    EXPECT_EQ(Filas("SELECT DtoProveedor FROM AlbaranesComprasCab"), QStringList{"0"});
    // The header edit has ended as well, so the discount of 10 is not left pending for a later
    // Post to store.
    EXPECT_EQ(comp->Cab()->GetState(), TDataSetState::Browse);
    // Without the faulty line the change reaches every line.
    Exec("UPDATE AlbaranesComprasLin SET PrecioCompra = 5 WHERE Linea = 30000");
    Abrir(numero);
    comp->Cab()->Edit();
    C("DtoProveedor")->SetAsCurrency(M("10"));
    if (comp->Cab()->GetState() != TDataSetState::Browse) comp->Cab()->Post();
    // 10 at 5, 1 at 2 and 2 at 5, each less 10 %: 45, 1.8 and 9.
    EXPECT_EQ(Filas("SELECT Linea, DtoProveedor, Importe FROM AlbaranesComprasLin ORDER BY Linea"),
              (QStringList{"10000|10|45", "20000|10|1.8", "30000|10|9"}));
    SumaComoLaBase();
}

// The note's number is part of the key of its lines, analyses and stock entries, so each of those
// tables is checked under the new number.
TEST_F(EdicionAlbaranesCompras, TheSeriesChangeMovesTheWholeNoteAndLeavesNothingUnderTheOldNumber)
{
    Exec("INSERT INTO CodigosAnalisis (Empresa, Codigo, Orden) VALUES (1, 'HUM', 1), (1, 'IMP', 2)");
    const QString numero = Nuevo(101);
    Linea("P1", "1");
    Linea("P2", "2");
    Linea("P2", "3");
    // Two analyses on the first line, one on the third and none on the second, so the move has to
    // cope with lines that have several or none.
    Exec(QStringLiteral("INSERT INTO AlbaranesComprasLinAnalisis (Empresa, AlbaranNumero, AlbaranLinea, Analisis, Valor) VALUES "
                        "(1, '%1', 10000, 'HUM', 14), (1, '%1', 10000, 'IMP', 2), (1, '%1', 30000, 'HUM', 11)")
             .arg(numero));
    Abrir(numero);
    // Set after Abrir, on the component that will ask. The answer is the position in the list,
    // counted from 0, where the first option is the current series; position 1 is therefore series
    // 2.
    comp->ElegirSerie = [](const QString& mensaje, const QString& titulo, const QStringList& opciones, int preseleccionada) {
        EXPECT_EQ(mensaje, QStringLiteral("Seleccione la nueva serie\r\npara el albarán AC0001:"));
        EXPECT_EQ(titulo, QStringLiteral("Canviar la Serie"));
        EXPECT_EQ(opciones.value(0), QStringLiteral("A (Serie Actual)"));
        EXPECT_EQ(opciones.size(), 26);
        EXPECT_EQ(preseleccionada, 0);
        return 1; // "B"
    };
    EXPECT_TRUE(comp->CambiarSerie());
    // The new number comes from the counter of series 2, BC0000 plus one, and the component stays
    // on the note under its new number.
    EXPECT_EQ(C("Numero")->AsString(), QStringLiteral("BC0001"));
    EXPECT_EQ(comp->Lin()->DataSet()->RecordCount(), 3);
    EXPECT_EQ(Rows("SELECT Numero, Serie FROM AlbaranesComprasCab"), QStringList{"BC0001|2"});
    EXPECT_EQ(Rows("SELECT Numero, Linea FROM AlbaranesComprasLin ORDER BY Linea"),
              (QStringList{"BC0001|10000", "BC0001|20000", "BC0001|30000"}));
    EXPECT_EQ(Rows("SELECT AlbaranNumero, AlbaranLinea, Analisis FROM AlbaranesComprasLinAnalisis ORDER BY AlbaranLinea, Analisis"),
              (QStringList{"BC0001|10000|HUM", "BC0001|10000|IMP", "BC0001|30000|HUM"}));
    // The stock entries moved with the lines.
    EXPECT_EQ(Rows("SELECT COUNT(*) FROM Movimientos WHERE Documento = 'AC0001'"), QStringList{"0"});
    EXPECT_EQ(Rows("SELECT COUNT(*) FROM Movimientos WHERE Documento = 'BC0001'"), QStringList{"3"});
}

// The series and warehouse come from the session's centre when the note is begun, so the centre is
// set before each Nuevo.
TEST_F(EdicionAlbaranesCompras, ANewNoteTakesTheCentresSeriesAndWarehouseAndATypedNumberGoesToItsNote)
{
    Exec("INSERT INTO Centros (Empresa, Codigo, Descripcion, Almacen, Serie) VALUES (1, 'SUR', 'Sur', 'A2', 3)");
    // The centre's series 3 needs a counter of its own, from which the note draws CC0001.
    KxExecWithDates(*conn, QStringLiteral("INSERT INTO Contadores (Empresa, Codigo, Serie, FechaInicio, UltimoUsado) VALUES "
                                          "(1, 5, 3, '2026-01-01 00:00:00', 'CC0000')"));
    Session().CurrentCentre = QStringLiteral("SUR");
    const QString numero = Nuevo(101);
    EXPECT_EQ(Rows("SELECT Numero, Serie, Centro, Almacen FROM AlbaranesComprasCab"), QStringList{"CC0001|3|SUR|A2"});
    Session().CurrentCentre = QStringLiteral("CEN");
    const QString otro = Nuevo(101);
    EXPECT_EQ(otro.toStdString(), "AC0001");
    // A number typed into a note in edition opens that note; one that does
    // not exist is only told.
    comp->Cab()->Edit();
    // Numero acts as a search here: the note in edition is left, not renumbered, and the component
    // moves to the one typed.
    C("Numero")->SetAsString(numero);
    EXPECT_EQ(comp->Cab()->GetState(), TDataSetState::Browse);
    EXPECT_EQ(C("Numero")->AsString(), numero);
    TkxScriptedQuestions q;
    comp->Cab()->Edit();
    C("Numero")->SetAsString(QStringLiteral("ZZ9999"));
    // A number without a note gives one message. The question script is created just before, so it
    // holds nothing from the earlier steps.
    ASSERT_EQ(q.Asked.size(), 1);
    EXPECT_EQ(q.Asked.at(0).Message, QStringLiteral("Numero Inexistente: ZZ9999"));
    // The series stays once numbered; the exempt series gives regime 2.
    PurchasesOptions().SerieIVAExento = 2;
    Abrir(numero);
    comp->Cab()->Edit();
    EXPECT_NE(Rechazo([&] { C("Serie")->SetAsInteger(2); }).find("No es posible cambiar el Número de un Documento,  cuando"),
              std::string::npos);
    comp->Cab()->Cancel();
    // A note not yet stored has no number, so its series can still be chosen. It is cancelled
    // afterwards, so no number is drawn from the counter.
    Componente();
    comp->Cab()->Append();
    C("Serie")->SetAsInteger(2);
    EXPECT_EQ(C("RegimenIVA")->AsInteger(), 2);
    comp->Cab()->Cancel();
}

// The right belongs to the note it was asked for and lasts while the component stays on it, over
// several edits.
TEST_F(EdicionAlbaranesCompras, AnInvoicedNoteIsChangedOnlyWithTheRightAndForItsNumber)
{
    const QString numero = Nuevo(101);
    Linea("P1", "1");
    const QString otro = Nuevo(101);
    // There is no WHERE, so both notes become invoiced. The second one is needed in that state to
    // show that the right does not carry over to it.
    Exec("UPDATE AlbaranesComprasCab SET Estado = 2");
    Abrir(numero);
    EXPECT_EQ(Rechazo([&] { comp->Cab()->Edit(); }), "EAbort:");
    EXPECT_EQ(info, kAlbaranFacturado);
    // A user whose group lacks the right is refused; one who has it may,
    // and each use is kept in the audit.
    Session().UserLoggedIn = true;
    Session().CurrentUserGroup = QStringLiteral("COMPRAS");
    ModulesCollection().Clear();
    // The module is registered without access, so the first request is refused; setting Access to
    // 1 is what grants it.
    ModulesCollection().Add(2, kPermisoModificarAlbaranFacturado, QStringLiteral("Modificar Albarán Facturado"), 0, 0, 0);
    EXPECT_EQ(Rechazo([&] { comp->PermitirModificarFacturado(); }), "EStop:No tiene permiso para realizar esta acción");
    ModulesCollection().Find(kPermisoModificarAlbaranFacturado)->Access = 1;
    comp->PermitirModificarFacturado();
    EXPECT_EQ(comp->Cab()->GetState(), TDataSetState::Edit);
    C("Comentario")->SetAsString(QStringLiteral("corregido"));
    comp->Cab()->Post();
    // A second edit of the same note passes without asking for the right again.
    comp->Cab()->Edit();
    comp->Cab()->Cancel();
    EXPECT_EQ(Rows("SELECT Comentario FROM AlbaranesComprasCab WHERE Numero = 'AC0001'"), QStringList{"corregido"});
    // One row for two edits: the granted request is what is recorded, and the refused one before
    // it left nothing.
    EXPECT_EQ(Rows("SELECT TableName, KeyId, Action FROM _Audit WHERE Comment LIKE 'Modificar%'"),
              QStringList{QStringLiteral("AlbaranesComprasCab|%1|1").arg(numero)});
    // Another note drops the right.
    comp->AbrirAlbaran(Variant(otro));
    EXPECT_EQ(Rechazo([&] { comp->Cab()->Edit(); }), "EAbort:");
    // Coming back to the first note does not bring the right back; it has to be asked for again.
    comp->AbrirAlbaran(Variant(numero));
    EXPECT_EQ(Rechazo([&] { comp->Cab()->Edit(); }), "EAbort:");
}

// Both rights are checked when the field is set, so a refusal comes before anything could be
// posted.
TEST_F(EdicionAlbaranesCompras, TheCentreAndTheConformityChangeOnlyWithTheirRights)
{
    Exec("INSERT INTO Centros (Empresa, Codigo, Descripcion, Almacen, Serie) VALUES (1, 'NOR', 'Norte', 'A2', 1)");
    const QString numero = Nuevo(101);
    Session().UserLoggedIn = true;
    Session().UserCanChangeCentre = false;
    Session().UserRestrictedAreaAccess = false;
    // The note is opened anew after each change of the session's rights, so the component works
    // with the current ones.
    Abrir(numero);
    comp->Cab()->Edit();
    EXPECT_EQ(Rechazo([&] { C("Centro")->SetAsString(QStringLiteral("NOR")); }), "EStop:No tiene permiso para realizar esta acción");
    EXPECT_EQ(Rechazo([&] { C("Conforme")->SetAsInteger(0); }), "EStop:No tiene permiso para realizar esta acción");
    comp->Cab()->Cancel();
    Session().UserCanChangeCentre = true;
    Session().UserRestrictedAreaAccess = true;
    Abrir(numero);
    comp->Cab()->Edit();
    C("Centro")->SetAsString(QStringLiteral("NOR"));
    C("Conforme")->SetAsInteger(0);
    comp->Cab()->Post();
    // The warehouse came along with the centre, NOR having A2. The note has no lines, which would
    // otherwise hold its warehouse fixed.
    EXPECT_EQ(Rows("SELECT Centro, Almacen, Conforme FROM AlbaranesComprasCab"), QStringList{"NOR|A2|0"});
}

// With lines the header's warehouse is fixed, since their stock is already entered. Deletion
// depends on the note's Estado: it is refused in 1 and allowed in 0.
TEST_F(EdicionAlbaranesCompras, OnlyANoteInEditionIsDeletedAndTheWarehouseStaysOnceItHasLines)
{
    const QString numero = Nuevo(101);
    Linea("P1", "1");
    comp->Cab()->Edit();
    const std::string error = Rechazo([&] { C("Almacen")->SetAsString(QStringLiteral("A2")); });
    EXPECT_NE(error.find("No es posible modificar el almacen en la cabecera"), std::string::npos) << error;
    comp->Cab()->Cancel();
    Exec("UPDATE AlbaranesComprasCab SET Estado = 1");
    Abrir(numero);
    int pitidos = 0;
    // Counts the beeps in place of sounding them; set after Abrir, which has just made this
    // component.
    comp->AvisoSonoro = [&] { ++pitidos; };
    QString pregunta;
    EXPECT_EQ(Rechazo([&] { comp->GetDeleteQuestion(comp->Lin()->DataSet(), pregunta); }), "EAbort:");
    EXPECT_EQ(pitidos, 1);
    Exec("UPDATE AlbaranesComprasCab SET Estado = 0");
    Abrir(numero);
    // In a note that may be changed, the call fills in the question for the dataset it is given,
    // here the lines, and deletes nothing itself.
    comp->GetDeleteQuestion(comp->Lin()->DataSet(), pregunta);
    EXPECT_EQ(pregunta, QString::fromUtf8("¿Borrar Línea?"));
    comp->Cab()->Delete();
    EXPECT_EQ(Rows("SELECT COUNT(*) FROM AlbaranesComprasLin"), QStringList{"0"});
    // Deleting the header takes the lines with it and also their stock entries, so no stock is
    // left from a note that no longer exists.
    EXPECT_EQ(Rows("SELECT COUNT(*) FROM Movimientos"), QStringList{"0"});
}

// ------------------------------------------------------------ invoicing

// A stand-in of the purchase invoicing unit, registered by name as the
// invoicing area registers its own: it marks the note invoiced.
class TFacturarDePrueba : public TkxFacturarAlbaranesCompras {
public:
    // The list belongs to the test and is held by reference, so the calls can still be read after
    // this object is gone; the test's list must outlive it.
    TFacturarDePrueba(QObject* owner, TkxConnection* connection, QStringList& llamadas)
        : TkxFacturarAlbaranesCompras(owner), m_connection(connection), m_llamadas(llamadas)
    {
        // It works on the connection it is given, so its update is made where the component will
        // look for it.
        ProcessConnection = connection;
        ShowIncidencesAtEnd = false;
    }
    // The setters just keep what the component passes; ProcessStep then writes it down as one
    // text, so a value not passed would show as a gap.
    void SetAlbaranes(const QStringList& albaranes) override { m_albaranes = albaranes; }
    void SetNumeroFacturaProveedor(const QString& numero) override { m_numero = numero; }
    void SetFechaFactura(const QDate& fecha) override { m_fecha = fecha; }
    QString NumeroFactura() const override { return QStringLiteral("FC0001"); }

protected:
    void ProcessStep() override
    {
        m_llamadas << QStringLiteral("%1 %2 %3").arg(m_albaranes.join(u','), m_numero, m_fecha.toString(Qt::ISODate));
        // Stores in the note what the component must find when it reads it again: the state
        // invoiced and the invoice's number. The test has a single note, so no WHERE is needed.
        m_connection->ExecuteDirect(QStringLiteral("UPDATE AlbaranesComprasCab SET Estado = 2, NumFactura = 'FC0001'"));
    }

private:
    TkxConnection* m_connection;
    QStringList& m_llamadas;
    QStringList m_albaranes;
    QString m_numero;
    QDate m_fecha;
};

TEST_F(EdicionAlbaranesCompras, InvoicingCallsTheInvoicingUnitByNameAndWithoutItStopsWithTheFactorysMessage)
{
    const QString numero = Nuevo(101);
    Linea("P1", "1");
    comp->Cab()->Edit();
    C("ProvFactura")->SetAsString(QStringLiteral("F-77"));
    comp->Cab()->Post();
    QStringList pedidos;
    // Both arguments arrive with the component's proposal, the note's own supplier invoice number
    // and date, and leave with the user's answer. Returning true goes on with the invoicing.
    comp->PedirDatosFactura = [&](QString& numeroFactura, QDate& fecha) {
        pedidos << numeroFactura + u' ' + fecha.toString(Qt::ISODate);
        numeroFactura = QStringLiteral("F-78");
        fecha = QDate(2026, 4, 9);
        return true;
    };
    QStringList abiertas;
    comp->AbrirFacturaCreada = [&](const QString& factura) { abiertas << factura; };
    // The data are asked before the unit is looked up, so this failed attempt already adds one
    // entry to pedidos.
    EXPECT_EQ(Rechazo([&] { comp->Facturar(); }), "EkxException:No se encontró la Clase purchases::TpuFacturar");
    QStringList llamadas;
    // Registered under the name the component looks for. The factory captures llamadas by
    // reference, and TearDown takes it out of the registry again.
    RegistrarFacturarCompras(kClaseFacturarCompras, [&](QObject* owner, TkxConnection* c) -> TkxFacturarAlbaranesCompras* {
        return new TFacturarDePrueba(owner, c, llamadas);
    });
    comp->Facturar();
    // Both attempts propose the same values: the F-78 answered in the failed one was not written
    // to the note.
    EXPECT_EQ(pedidos, (QStringList{"F-77 2026-04-08", "F-77 2026-04-08"}));
    // The unit is called once and gets the changed number and date, not the proposed ones.
    EXPECT_EQ(llamadas, QStringList{numero + QStringLiteral(" F-78 2026-04-09")});
    EXPECT_EQ(abiertas, QStringList{QStringLiteral("FC0001")});
    // The state was changed by direct SQL in the unit, so seeing 2 here means that the component
    // has read the note again.
    EXPECT_EQ(C("Estado")->AsInteger(), 2);
    EXPECT_EQ(Rechazo([&] { comp->Facturar(); }), "EStop:Ya esta facturado!");
}

} // namespace
