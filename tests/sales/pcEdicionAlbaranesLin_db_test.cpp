// The line rules of the delivery-note editing component, once per backend,
// driven as the lines grid drives them: a field typed or set, then the
// line posted. Products typed by code, barcode, unit or variant barcode,
// the reader's prefix and the company's weight barcodes; the quantity,
// units and packages chain; the installation's free whole number.
#include "sales/pcEdicionAlbaranesVentas.h"

#include "framework/data/kxExceptions.h"
#include "framework/data/kxRegist.h"
#include "framework/data/kxUtilsCompany.h"
#include "sales/dmAlbaranesVentas.h"
#include "support/kxTestQuestions.h"

#include "albaranesDbTest.h"

#include <QTemporaryDir>

using namespace sales;

namespace {

// Fixture for the line rules on note "00001". Each test makes its own component and sets fields on
// its lines; the rules run inside those assignments, so results are read straight from the fields
// and, once a line is posted, from the table.
class EdicionAlbaranLin : public AlbaranesDbTest {
protected:
    void SetUp() override
    {
        AlbaranesDbTest::SetUp();
        ASSERT_TRUE(config.isValid());
        savedConfig = qgetenv("XDG_CONFIG_HOME");
        // On Linux the per-user settings live under this directory. Pointing it at a temporary one
        // keeps the values written by Instalacion away from the user's own, and earlier ones out
        // of the test.
        qputenv("XDG_CONFIG_HOME", config.path().toUtf8());
        // The weight prefix is process-wide state with its own getter and setter, apart from the
        // company record, so it is saved and restored separately.
        savedPrefijo = WeightBarcodePrefix();
        // Every product line takes an accounting group.
        masters::RegistroEmpresaActiva().GrupoContableProd = QStringLiteral("GP");
        // Lines leave a warehouse without stock and without a question.
        masters::RegistroEmpresaActiva().AvisaStockNegativo = false;
        // Reaches only the products that exist by now; those added later with AltaProducto have to
        // name the group themselves.
        Exec(QStringLiteral("UPDATE Productos SET GrupoContable = 'GP'"));
        NuevoAlbaran("00001", 1, {{"MonedaDecimales", 2}, {"PermiteDtoCant", 1}, {"PreciosConIVAIncluido", 0}});
    }
    void TearDown() override
    {
        // Undone in the reverse order of SetUp: what this class changed first, the base fixture
        // last.
        SetWeightBarcodePrefix(savedPrefijo);
        qputenv("XDG_CONFIG_HOME", savedConfig);
        AlbaranesDbTest::TearDown();
    }

    // The component on the note, its lines loaded.
    std::unique_ptr<TpcEdicionAlbaranesVentas> Componente(const char* numero = "00001")
    {
        // The caller owns the component. Only the lines of this note are loaded, in order of
        // Linea, which is what lets First() and Last() stand for known lines in the variant test.
        auto c = std::make_unique<TpcEdicionAlbaranesVentas>(nullptr, conn.get());
        c->Cab()->SelectByPK(Variant(QString::fromLatin1(numero)));
        c->Lin()->SelectWhere({QStringLiteral("Numero")}, 0, QStringLiteral("Linea"), Variant(QString::fromLatin1(numero)),
                              Variant(QStringLiteral("=")));
        return c;
    }
    // A new line numbered `linea`.
    static void NuevaLineaEn(TpcEdicionAlbaranesVentas& c, int linea)
    {
        // Leaves the line in insertion, not posted. The number is set by hand so that the stored
        // rows can be predicted.
        c.Lin()->Append();
        F(c, "Linea")->SetAsInteger(linea);
    }
    static TField* F(TpcEdicionAlbaranesVentas& c, const char* campo)
    {
        // Looks the field up by name on each call, so no field pointer is kept from one line to
        // the next.
        return c.Lin()->FieldByName(QString::fromLatin1(campo));
    }
    static QString S(TpcEdicionAlbaranesVentas& c, const char* campo) { return F(c, campo)->AsString(); }
    // Amounts and quantities are compared as Money against decimal text, so the check is exact;
    // packages are read as double instead.
    static Money C(TpcEdicionAlbaranesVentas& c, const char* campo) { return F(c, campo)->AsCurrency(); }
    // What typing the text into Producto raised: "abort" for the silent
    // stop, the message of any other error, empty when nothing.
    static QString Teclear(TpcEdicionAlbaranesVentas& c, const QString& texto)
    {
        try {
            // SetText is the way a typed text enters, unlike SetAsString, which the tests use to
            // set a value directly. The product search runs within this call, which is why its
            // outcome arrives as an exception.
            F(c, "Producto")->SetText(texto);
            return QString();
        } catch (const EAbort&) {
            return QStringLiteral("abort");
        } catch (const EkxBase& e) {
            return e.Message();
        }
    }
    void Instalacion(const char* valor, int n)
    {
        // Written to the settings that stand in for the installation's own; the test that uses it
        // does so before making its component.
        TkxApplicationRegistry(QStringLiteral("\\Software\\VAVAZ\\ZIZIZUVI\\Instalacion"))
            .WriteInteger(QString::fromLatin1(valor), n);
    }

    QTemporaryDir config;
    QByteArray savedConfig;
    QString savedPrefijo;
};

// ------------------------------------------------------------ barcodes

class CodigosBarras : public EdicionAlbaranLin {
protected:
    void SetUp() override
    {
        EdicionAlbaranLin::SetUp();
        masters::TqzRegistroEmpresaActiva& r = masters::RegistroEmpresaActiva();
        // Layout of a label, taking 2112345012346: prefix 21, product 12345, weight 01234, check
        // digit 6. That makes 2 + 5 + 5 + 1 = 13 digits.
        r.EANPesoDigitosPrefijo = QStringLiteral("21");
        r.EANPesoCodigoLong = 5;
        r.EANPesoPesoLong = 5;
        // The decimals begin at the third weight digit, so 01234 is read as 01.234 and gives
        // 1.234.
        r.EANPesoPesoPosDecimales = 3;
        // A text that starts with this mark is taken as a barcode even if no product has it; the
        // unknown code in the first test must then fail with the barcode message.
        r.TPVCharLectorOptico = QStringLiteral("*");
        // The prefix is held here as well as in the company record, and both get the same value.
        SetWeightBarcodePrefix(QStringLiteral("21"));
        // Sold by weight: the quantity is the weight, the units the pieces.
        AltaProducto("12345", "G21", "8", {{"GrupoContable", "GP"}, {"UnidadMedidaBase", "KG"}, {"UnidadMedidaVenta", "KG"}, {"CantPorEnvase", 0.0}});
        AltaProducto("PEAN", "G21", "4", {{"GrupoContable", "GP"}, {"CodBarras", "8412345678905"}});
        // This barcode belongs to a unit of the product and not to the product, so finding it has
        // to fill in the unit too.
        Insert(QStringLiteral("ProductosUnidadesMed"),
               {{"Producto", "PUM"}, {"UnidadMedida", "PACK"}, {"Cantidad", D("6")}, {"EAN", "8412345678912"}});
        AltaProducto("PVAR", "G21", "7", {{"GrupoContable", "GP"}, {"DimVariantes", 2}});
        // The key joins both attributes with a colon, and a scan must split it: "M:ROJO" gives M
        // in Atributo1 and ROJO in Atributo2.
        Insert(QStringLiteral("ProductosVariantesPrecios"),
               {{"CodProducto", "PVAR"}, {"ClaveVariante", "M:ROJO"}, {"CodBarras", "8480000123459"}});
    }
};

TEST_F(CodigosBarras, ScannedCodesFillTheLineAndNeverBecomeTheCode)
{
    const struct {
        const char* Texto;
        // Here "abort" is the good result: the code was found, the line was filled in, and the
        // silent stop keeps the scanned text from staying as the product code. An empty result
        // means an ordinary product code, as with P21.
        QString Resultado;
        const char* Producto;
        // The scanned text is kept exactly as it came, with the reader's mark if it had one.
        const char* CodEAN;
        const char* Unidad;
        const char* Atributo1;
        const char* Atributo2;
        // A scan counts as one piece and sets the quantity to 1; a product code typed by hand
        // leaves it at 0.
        const char* Cantidad;
    } casos[] = {
        {"8412345678905", "abort", "PEAN", "8412345678905", "", "", "", "1"},
        {"8412345678912", "abort", "PUM", "8412345678912", "PACK", "", "", "1"},
        {"8480000123459", "abort", "PVAR", "8480000123459", "", "M", "ROJO", "1"},
        {"*8412345678905", "abort", "PEAN", "*8412345678905", "", "", "", "1"},
        {"*4006381333931", QString::fromUtf8("No existe ningun Producto con el Código de Barras: 4006381333931"), "", "", "", "",
         "", "0"},
        {"P21", "", "P21", "", "", "", "", "0"},
    };
    auto c = Componente();
    int linea = 10000;
    for (const auto& k : casos) {
        NuevaLineaEn(*c, linea += 10000);
        EXPECT_EQ(Teclear(*c, QString::fromLatin1(k.Texto)), k.Resultado) << k.Texto;
        EXPECT_EQ(S(*c, "Producto"), QString::fromLatin1(k.Producto)) << k.Texto;
        EXPECT_EQ(S(*c, "CodEAN"), QString::fromLatin1(k.CodEAN)) << k.Texto;
        // Checked only where the case names a unit, because the other products may bring one of
        // their own.
        if (*k.Unidad) EXPECT_EQ(S(*c, "UnidadMedida"), QString::fromLatin1(k.Unidad)) << k.Texto;
        EXPECT_EQ(S(*c, "Atributo1"), QString::fromLatin1(k.Atributo1)) << k.Texto;
        EXPECT_EQ(S(*c, "Atributo2"), QString::fromLatin1(k.Atributo2)) << k.Texto;
        EXPECT_EQ(C(*c, "Cantidad"), D(k.Cantidad)) << k.Texto;
        // Discards the line, so each case starts from an empty one and nothing is stored.
        c->Lin()->Cancel();
    }
}

// A code typed into the barcode column: a weight label, a barcode, a
// product code, or nothing known.
TEST_F(CodigosBarras, ACodeTypedAsTheBarcodeFindsTheProduct)
{
    const struct {
        const char* Codigo;
        QString Resultado;
        const char* Producto;
        const char* Unidad;
        const char* Cantidad;
    } casos[] = {
        {"8412345678912", "abort", "PUM", "PACK", "1"},
        {"PEAN", "abort", "PEAN", "", "1"},
        {"2112345012346", "abort", "", "", "0"},
        {"NADA", QString::fromUtf8("No existe ningun Producto con el Código de Barras: NADA"), "", "", "0"},
    };
    auto c = Componente();
    int linea = 0;
    for (const auto& k : casos) {
        // After a weight label the component has already begun a new line, and appending again
        // would disturb it. The case that follows the label uses that line.
        if (c->Lin()->GetState() != TDataSetState::Insert) c->Lin()->Append();
        F(*c, "Linea")->SetAsInteger(linea += 10000);
        QString resultado;
        try {
            F(*c, "CodEAN")->SetText(QString::fromLatin1(k.Codigo));
        } catch (const EAbort&) {
            resultado = QStringLiteral("abort");
        } catch (const EkxBase& e) {
            resultado = e.Message();
        }
        EXPECT_EQ(resultado, k.Resultado) << k.Codigo;
        // The weight label stored its line and began the next one.
        EXPECT_EQ(S(*c, "Producto"), QString::fromLatin1(k.Producto)) << k.Codigo;
        if (*k.Unidad) EXPECT_EQ(S(*c, "UnidadMedida"), QString::fromLatin1(k.Unidad)) << k.Codigo;
        EXPECT_EQ(C(*c, "Cantidad"), D(k.Cantidad)) << k.Codigo;
        // With the product still empty the line is left open: it is either the new one after the
        // label or the one that a failed code did not fill.
        if (*k.Producto) c->Lin()->Cancel();
    }
    EXPECT_EQ(Texto(Rows(QStringLiteral("SELECT Linea, Producto, Unidades, Cantidad FROM AlbaranesVentasLin"))),
              "30000|12345|1|1.234");
}

// Weight labels of the company: prefix "21", product 5 digits, weight 5
// digits with the decimals from the third. The validity of each code is
// python3-stdnum's (stdnum.ean.is_valid): only valid codes are weight
// barcodes; the others are typed codes of no product.
TEST_F(CodigosBarras, WeightBarcodesPostTheLineAndStartANewOne)
{
    const struct {
        const char* Codigo;
        // Whether the last digit is the right check digit. For 211234501234 the digits weighted 1,
        // 3, 1, 3 and so on add up to 54, and 6 more are needed to reach 60, so among the ten
        // endings only 6 is valid.
        bool Valido;
        const char* Peso;
    } casos[] = {
        {"2112345012340", false, ""},    {"2112345012341", false, ""},    {"2112345012342", false, ""},
        {"2112345012343", false, ""},    {"2112345012344", false, ""},    {"2112345012345", false, ""},
        {"2112345012346", true, "1.234"}, {"2112345012347", false, ""},   {"2112345012348", false, ""},
        {"2112345012349", false, ""},    {"2112345005000", false, ""},    {"2112345005001", false, ""},
        {"2112345005002", false, ""},    {"2112345005003", true, "0.5"},    {"2112345005004", false, ""},
        {"2112345005009", false, ""},    {"2112345099995", false, ""},    {"2112345099996", true, "9.999"},
        {"2112345099997", false, ""},    {"2112345099999", false, ""},
    };
    auto c = Componente();
    int linea = 0;
    QStringList esperadas;
    for (const auto& k : casos) {
        const QString codigo = QString::fromLatin1(k.Codigo);
        // A valid label leaves a new line in insertion and a refused code is cancelled, so only
        // the second case needs an Append.
        if (c->Lin()->GetState() != TDataSetState::Insert) c->Lin()->Append();
        F(*c, "Linea")->SetAsInteger(linea += 10000);
        const QString resultado = Teclear(*c, codigo);
        if (k.Valido) {
            EXPECT_EQ(resultado, QStringLiteral("abort")) << k.Codigo;
            // One piece, with the weight as quantity: 2112345005003 carries 00500, which is 0.5.
            // The numbers count the refused codes too, so the three stored lines are 70000, 140000
            // and 180000.
            esperadas << QStringLiteral("%1|12345|1|%2|%3").arg(linea).arg(k.Peso, k.Codigo);
            // The line was stored and a new empty one begun.
            EXPECT_EQ(c->Lin()->GetState(), TDataSetState::Insert) << k.Codigo;
            EXPECT_TRUE(S(*c, "Producto").isEmpty()) << k.Codigo;
        } else {
            EXPECT_NE(resultado, QStringLiteral("abort")) << k.Codigo;
            // Some message is required, without fixing its wording: a code with a wrong check
            // digit must fail visibly and not stop in silence.
            EXPECT_FALSE(resultado.isEmpty()) << k.Codigo;
            c->Lin()->Cancel();
        }
    }
    EXPECT_EQ(Texto(Rows(QStringLiteral("SELECT Linea, Producto, Unidades, Cantidad, CodEAN FROM AlbaranesVentasLin "
                                        "WHERE Numero = '00001' ORDER BY Linea"))),
              Texto(esperadas));
}

// ------------------------------------------------------------ quantities

class Cantidades : public EdicionAlbaranLin {
protected:
    void SetUp() override
    {
        EdicionAlbaranLin::SetUp();
        // Packages of 6 and of 12.
        AltaProducto("PENV", "G21", "2", {{"GrupoContable", "GP"}});
        // CantPorEnvase is the number of units in a package and only drives Envases, while
        // Cantidad in the DOC row below is the number of units in one quantity and drives the
        // quantity. The tests depend on keeping the two apart.
        Insert(QStringLiteral("ProductosUnidadesMed"), {{"Producto", "PENV"}, {"UnidadMedida", "C6"}, {"CantPorEnvase", 6.0}});
        Insert(QStringLiteral("ProductosUnidadesMed"), {{"Producto", "PENV"}, {"UnidadMedida", "C12"}, {"CantPorEnvase", 12.0}});
        // A dozen: 12 units to one quantity.
        Insert(QStringLiteral("ProductosUnidadesMed"), {{"Producto", "PENV"}, {"UnidadMedida", "DOC"}, {"Cantidad", D("12")}});
    }
};

TEST_F(Cantidades, QuantityUnitsAndPackagesFollowEachOther)
{
    // Each case: the product, the unit typed, then one field set; the
    // line's quantity, units, packages, quantity to invoice and Intrastat
    // quantities after.
    const struct {
        const char* Producto;
        const char* Unidad;
        const char* Campo;
        double Valor;
        const char* Cantidad;
        const char* Unidades;
        double Envases;
        // Left empty, it skips both Intrastat checks for that case.
        const char* Masa;
        const char* Suplementaria;
    } casos[] = {
        {"P21", "", "Cantidad", 3, "3", "3", 3, "3", "0"},
        {"P21", "", "Unidades", 5, "5", "5", 5, "5", "0"},
        // A box of 12 holds no packages: the packages stay as they were.
        {"PUM", "CAJA", "Cantidad", 2, "2", "24", 0, "2", "24"},
        {"PUM", "CAJA", "Unidades", 36, "3", "36", 0, "3", "36"},
        {"PUM", "CAJA", "Unidades", 10, "0.8333", "10", 0, "0.8333", "10"},
        {"PENV", "C6", "Unidades", 24, "24", "24", 4, "24", "0"},
        {"PENV", "C6", "Envases", 3, "18", "18", 3, "", ""},
        {"PENV", "C12", "Cantidad", 30, "30", "30", 2.5, "30", "0"},
    };
    auto c = Componente();
    int linea = 0;
    // Worked cases: 10 units of CAJA are 10 / 12 = 0.8333, kept to four decimals; 3 packages of C6
    // are 3 x 6 = 18 units; 30 units of C12 are 30 / 12 = 2.5 packages, so a part of a package is
    // allowed.
    for (const auto& k : casos) {
        NuevaLineaEn(*c, linea += 10000);
        F(*c, "Producto")->SetText(QString::fromLatin1(k.Producto));
        // Set after the product, so the unit of the case replaces whatever unit the product
        // brought.
        if (*k.Unidad) F(*c, "UnidadMedida")->SetAsString(QString::fromLatin1(k.Unidad));
        // The only assignment that starts the chain; the values checked next must all follow from
        // it, whichever of the three fields it was.
        F(*c, k.Campo)->SetAsFloat(k.Valor);
        const std::string caso = std::string(k.Producto) + " " + k.Campo;
        EXPECT_EQ(C(*c, "Cantidad"), D(k.Cantidad)) << caso;
        EXPECT_EQ(C(*c, "Unidades"), D(k.Unidades)) << caso;
        EXPECT_DOUBLE_EQ(F(*c, "Envases")->AsFloat(), k.Envases) << caso;
        EXPECT_EQ(C(*c, "CantAFacturar"), D(k.Cantidad)) << caso;
        if (*k.Masa) {
            EXPECT_EQ(C(*c, "IntrastatMasaNeta"), D(k.Masa)) << caso;
            EXPECT_EQ(C(*c, "IntrastatUnidadSuplementaria"), D(k.Suplementaria)) << caso;
        }
        c->Lin()->Cancel();
    }
}

TEST_F(Cantidades, AChangeOfUnitKeepsTheUnits)
{
    // 24 units in packages of 6, then in the new unit.
    const struct {
        const char* Unidad;
        double CantPorEnvase;
        const char* CantPorUnidad;
        double Envases;
        const char* Cantidad;
    } casos[] = {
        {"C12", 12, "0", 2, "24"},
        {"DOC", 0, "12", 4, "2"},
    };
    auto c = Componente();
    int linea = 0;
    // The 24 units are the fixed point. In C12 they make 24 / 12 = 2 packages and the quantity
    // stays 24. In DOC the quantity becomes 24 / 12 = 2, and since that unit has no package size
    // the 4 packages from before remain.
    for (const auto& k : casos) {
        NuevaLineaEn(*c, linea += 10000);
        F(*c, "Producto")->SetText(QStringLiteral("PENV"));
        F(*c, "UnidadMedida")->SetAsString(QStringLiteral("C6"));
        F(*c, "Unidades")->SetAsFloat(24);
        // Confirms the starting point, 24 / 6 = 4, because the DOC case later expects this same 4
        // to be left untouched.
        EXPECT_DOUBLE_EQ(F(*c, "Envases")->AsFloat(), 4);
        F(*c, "UnidadMedida")->SetAsString(QString::fromLatin1(k.Unidad));
        EXPECT_DOUBLE_EQ(F(*c, "CantPorEnvase")->AsFloat(), k.CantPorEnvase) << k.Unidad;
        EXPECT_EQ(C(*c, "CantPorUnidadMedida"), D(k.CantPorUnidad)) << k.Unidad;
        EXPECT_DOUBLE_EQ(F(*c, "Envases")->AsFloat(), k.Envases) << k.Unidad;
        EXPECT_EQ(C(*c, "Unidades"), D("24")) << k.Unidad;
        EXPECT_EQ(C(*c, "Cantidad"), D(k.Cantidad)) << k.Unidad;
        // Posted and not cancelled, so that the query at the end can check that posting does not
        // recalculate the values.
        c->Lin()->Post();
    }
    EXPECT_EQ(Texto(Rows(QStringLiteral("SELECT UnidadMedida, Unidades, Cantidad FROM AlbaranesVentasLin ORDER BY Linea"))),
              "C12|24|24\nDOC|24|2");
}

TEST_F(Cantidades, ANegativeQuantityPerPackageIsRefused)
{
    auto c = Componente();
    NuevaLineaEn(*c, 10000);
    F(*c, "Producto")->SetText(QStringLiteral("P21"));
    try {
        F(*c, "CantPorEnvase")->SetAsFloat(-1);
        // Reached only if the assignment raised nothing. The refusal must come from setting the
        // field, without waiting for the line to be posted.
        FAIL() << "accepted";
    } catch (const EkxBase& e) {
        EXPECT_TRUE(e.Message().contains(QStringLiteral("Valor Incorrecto"))) << e.Message().toStdString();
    }
}

TEST_F(Cantidades, TheFreeWholeNumberFollowsTheUnitsWhenTheInstallationAsks)
{
    // LibreEntero1 starts at 7; LibreNumerico1, then the units, are set.
    const struct {
        int Opcion;
        double Numerico;
        double Unidades;
        int Entero;
    } casos[] = {
        {1, 4, 10, 2},
        {1, 2.9, 10.7, 5},
        {1, 1, 3, 3},
        // A divisor whose whole part is 0 leaves the value as it was.
        {1, 0.5, 10, 7},
        {1, -0.25, 10, 7},
        {1, 0, 10, 7},
        {0, 4, 10, 7},
    };
    // Both numbers lose their decimals before a whole division: 10.7 and 2.9 become 10 / 2 = 5,
    // where dividing first would give 3. With 0.5 or -0.25 the divisor becomes 0, the division is
    // skipped and the 7 stays.
    for (const auto& k : casos) {
        // Written before the component of this pass is made, so the component finds the option
        // already in place.
        Instalacion("CalcularLibreEnteroPorUnidades", k.Opcion);
        auto c = Componente();
        NuevaLineaEn(*c, 10000);
        F(*c, "Producto")->SetText(QStringLiteral("P21"));
        // No case with a calculation expects 7, so finding it afterwards means that the field was
        // not touched. The units go last because the calculation needs the divisor to be there
        // already.
        F(*c, "LibreEntero1")->SetAsInteger(7);
        F(*c, "LibreNumerico1")->SetAsFloat(k.Numerico);
        F(*c, "Unidades")->SetAsFloat(k.Unidades);
        EXPECT_EQ(F(*c, "LibreEntero1")->AsInteger(), k.Entero) << k.Opcion << " " << k.Numerico << " " << k.Unidades;
        c->Lin()->Cancel();
    }
}

// ------------------------------------------------------------ variants

TEST_F(EdicionAlbaranLin, TheVariantPickerOpensOnlyOnANewOrTheLastLine)
{
    NuevaLinea("00001", 10000, "P21", "1", "10", "10", {{"DimVariantes", 1}});
    NuevaLinea("00001", 20000, "P21", "1", "10", "10", {{"DimVariantes", 1}});
    auto c = Componente();
    int abiertas = 0;
    c->ElegirVariantes = [&](const QString&, QList<TVarianteElegida>&) {
        ++abiertas;
        // Answers as a cancelled picker: the test counts how often it opens, and no line may come
        // out of it.
        return false;
    };
    const struct {
        int Linea; // 0: a new line
        int Abiertas;
        int Avisos;
    } casos[] = {{10000, 0, 1}, {20000, 1, 0}, {0, 1, 0}};
    for (const auto& k : casos) {
        // A fresh one for each case, so the number of notices belongs to that case alone.
        TkxScriptedQuestions preguntas;
        abiertas = 0;
        if (k.Linea) {
            if (k.Linea == 10000) c->Lin()->First();
            else c->Lin()->Last();
            // Makes sure that the cursor is where the case wants it; on another line the counts
            // below would prove nothing.
            ASSERT_EQ(F(*c, "Linea")->AsInteger(), k.Linea);
        } else {
            NuevaLineaEn(*c, 30000);
            F(*c, "Producto")->SetText(QStringLiteral("P21"));
            // Set by hand on the line, so that the new line has a variant dimension like the two
            // stored ones.
            F(*c, "DimVariantes")->SetAsInteger(1);
        }
        c->SeleccionarVariantes();
        EXPECT_EQ(abiertas, k.Abiertas) << k.Linea;
        // Stops the test when the count is wrong, because first() below must not be called on an
        // empty list.
        ASSERT_EQ(preguntas.Asked.size(), k.Avisos) << k.Linea;
        if (k.Avisos)
            EXPECT_EQ(preguntas.Asked.first().Message,
                      QStringLiteral("Solo es posible seleccionar Variantes si la línea es nueva o es la última de la lista"));
        c->Lin()->Cancel();
    }
}

// The variants chosen in the picker become lines of their own, each stored;
// a new empty line follows.
TEST_F(EdicionAlbaranLin, ChosenVariantsBecomeLines)
{
    AltaProducto("PTAL", "G21", "5", {{"GrupoContable", "GP"}, {"DimVariantes", 1}});
    for (const char* talla : {"S", "M", "L"})
        Insert(QStringLiteral("ProductosVariantes"), {{"CodProducto", "PTAL"}, {"NumVariante", 1}, {"Atributo", talla}});
    auto c = Componente();
    // Begins a line that is half filled in, M with 4, and not posted. Choosing variants has to
    // replace it and not add to it.
    c->Lin()->Append();
    F(*c, "Producto")->SetText(QStringLiteral("PTAL"));
    F(*c, "Atributo1")->SetText(QStringLiteral("M"));
    F(*c, "Cantidad")->SetAsFloat(4);
    QList<TVarianteElegida> presentadas;
    c->ElegirVariantes = [&](const QString& producto, QList<TVarianteElegida>& variantes) {
        EXPECT_EQ(producto, QStringLiteral("PTAL"));
        // The list works both ways: it arrives with what the line already holds, kept here for
        // checking, and goes back with what was chosen.
        presentadas = variantes;
        // M comes back with 0, so its line must disappear, although it was the one being typed. S
        // and L become lines of 2 and 3.
        variantes = {{QStringLiteral("S"), {}, {}, 2}, {QStringLiteral("M"), {}, {}, 0}, {QStringLiteral("L"), {}, {}, 3}};
        return true;
    };
    c->SeleccionarVariantes();
    ASSERT_EQ(presentadas.size(), 1);
    EXPECT_EQ(presentadas.first().Atributo1, QStringLiteral("M"));
    EXPECT_EQ(presentadas.first().Cantidad, 4);
    EXPECT_EQ(c->Lin()->GetState(), TDataSetState::Insert);
    EXPECT_TRUE(S(*c, "Producto").isEmpty());
    // The price of 5 is taken from the product for each new line: 2 x 5 = 10 and 3 x 5 = 15. There
    // is no row for M, nor for the empty line still in insertion.
    EXPECT_EQ(Texto(Rows(QStringLiteral("SELECT Producto, Atributo1, Cantidad, Unidades, PrecioVenta, Importe "
                                        "FROM AlbaranesVentasLin ORDER BY Linea"))),
              "PTAL|S|2|2|5|10\nPTAL|L|3|3|5|15");
}

} // namespace
