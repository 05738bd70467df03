// The generation of EAN-13 codes on a real database, once per backend: the
// codes written (checked against python-stdnum's stdnum.ean), a product
// that cannot be saved reported while the run goes on, the manufacturer
// numbers accepted and refused, the counter past 99999 stopping the run
// with nothing changed, and the products permission.
#include "products/puGenerarEAN.h"

#include "framework/data/kxClass.h"
#include "framework/data/kxDB.h"
#include "framework/data/kxSchema.h"
#include "framework/data/kxSession.h"
#include "masters/dmContadores.h"
#include "masters/dmEmpresa.h"
#include "masters/mastersSchema.h"
#include "masters/qzParametrosEmpresa.h"
#include "products/dmProductos.h"
#include "products/productsSchema.h"
#include "support/kxTestConnection.h"

#include <QProcess>
#include <gtest/gtest.h>

using namespace products;

namespace {

// The full codes python-stdnum gives for 12-digit bodies, and whether it
// holds each given code valid.
QStringList StdnumEAN(const QStringList& bodies, const QStringList& codes)
{
    // The two lists travel as comma-joined arguments. An empty list arrives as an empty text,
    // which Python splits into one empty item; the "if b" and "if c" filters drop it, so a caller
    // can pass {} for the half it does not need.
    QProcess p;
    p.start(QStringLiteral("/usr/bin/python3"),
            {QStringLiteral("-c"), QStringLiteral("import sys\nfrom stdnum import ean\n"
                                                  "bodies, codes = sys.argv[1].split(','), sys.argv[2].split(',')\n"
                                                  "print(' '.join([b + ean.calc_check_digit(b) for b in bodies if b]))\n"
                                                  "print(' '.join([str(ean.is_valid(c)) for c in codes if c]))\n"),
             bodies.join(u','), codes.join(u',')});
    // Blocks until Python has ended; the exit code and the full output can be read only after
    // that.
    p.waitForFinished();
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    // Item 0 holds the full codes and item 1 the True/False answers, each separated by spaces and
    // in the order given. An unused half still prints its blank line, so the positions do not
    // shift.
    return QString::fromUtf8(p.readAllStandardOutput()).split(u'\n');
}

// Fixture with a fresh database per test: company 1 with manufacturer number 12345, and products
// A, B and C, saved without a barcode. A test calls Run and then reads the outcome from the
// database through Codes and Counter, and from the unit that Run left behind.
class GenerarEAN : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The session is shared state that the tests alter, user rights included, so it is copied
        // before the first change and put back in TearDown.
        saved = Session();
        Session().CurrentCompany = 1;
        Session().CurrentUserNumber = 7;
        Session().AuditDataChanges = false;
        conn = KxConnectTestDatabase(db, [](TkxConnection& c) {
            CreateTables(c, FrameworkTables());
            CreateTables(c, masters::MastersTables());
            CreateTables(c, ProductsTables());
        });
        // The three products saved below name this VAT type.
        conn->ExecuteDirect(QStringLiteral("INSERT INTO TiposIVA (Empresa, Nombre, IVA) VALUES (1, 'General', 21)"));
        std::unique_ptr<masters::TdcEmpresa> e(CreateDataComponent<masters::TdcEmpresa>(nullptr, conn.get()));
        e->AppendRecord();
        e->FieldByName(QStringLiteral("ID"))->SetAsInteger(1);
        e->FieldByName(QStringLiteral("Nombre"))->SetAsString(QStringLiteral("Uno"));
        e->FieldByName(QStringLiteral("NIF"))->SetAsString(QStringLiteral("B12345678"));
        e->FieldByName(QStringLiteral("Decimales"))->SetAsInteger(2);
        // The company's parameters are stored as Name=Value text; this one supplies the five-digit
        // manufacturer number used unless a test calls Fabricante.
        e->FieldByName(QStringLiteral("Parametros"))->SetAsString(QStringLiteral("NumeroEANFabricante=12345"));
        e->Post();
        std::unique_ptr<TdcProductos> p(CreateDataComponent<TdcProductos>(nullptr, conn.get()));
        for (const char* codigo : {"A", "B", "C"}) {
            p->AppendRecord();
            p->FieldByName(QStringLiteral("Codigo"))->SetAsString(QString::fromLatin1(codigo));
            p->FieldByName(QStringLiteral("Nombre"))->SetAsString(QStringLiteral("Producto ") + QString::fromLatin1(codigo));
            p->FieldByName(QStringLiteral("GrupoContable"))->SetAsString(QStringLiteral("Mercaderias"));
            p->FieldByName(QStringLiteral("TipoIVA"))->SetAsString(QStringLiteral("General"));
            p->Post();
        }
    }
    void TearDown() override
    {
        conn.reset();
        Session() = saved;
    }
    void Fabricante(const QString& value) { masters::SetParametroEmpresa(conn.get(), 1, kParametroEANFabricante, value); }
    // Runs the process over the codes; true when committed.
    bool Run(const QStringList& codigos)
    {
        // Each run gets a new unit, so Generados, Resumen and Incidences speak of the latest run
        // only. It is kept as a member because the tests read it after Execute returns.
        unit = std::make_unique<TpuGenerarEAN>(nullptr, conn.get());
        unit->ShowIncidencesAtEnd = false;
        unit->Productos = codigos;
        return unit->Execute(true);
    }
    // One "Codigo|CodBarras" text per product, with nothing after the bar when there is no code.
    // The ordering fixes the positions: 0 is A, 1 is B, 2 is C.
    QStringList Codes() { return KxQueryRows(*conn, QStringLiteral("SELECT Codigo, CodBarras FROM Productos ORDER BY Codigo")); }
    // Empty when counter 34 has no row yet, which is how a test sees that a refused run did not
    // create it.
    QStringList Counter() { return KxQueryRows(*conn, QStringLiteral("SELECT UltimoUsado FROM Contadores WHERE Codigo = 34")); }
    // Needs an earlier Run, since unit is null until then.
    QString Incidences()
    {
        QStringList lines;
        for (int i = 0; i < unit->Incidences().Count(); ++i) lines << unit->Incidences().GetItem(i).Text;
        return lines.join(u'\n');
    }

    TkxSession saved;
    TkxTestDatabase db;
    std::unique_ptr<TkxConnection> conn;
    std::unique_ptr<TpuGenerarEAN> unit;
};

} // namespace

TEST_F(GenerarEAN, ThreeProductsTheSecondFailingToSaveGiveTwoCodesAndOneWarning)
{
    // A negative sale tariff stored behind the component's back: the
    // product's checks refuse its save.
    conn->ExecuteDirect(QStringLiteral("UPDATE Productos SET TVTarifaVenta = -1 WHERE Codigo = 'B'"));
    // A product that fails to save does not fail the run: Execute still returns true and the other
    // two codes are committed.
    EXPECT_TRUE(Run({QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")})) << Incidences().toStdString();
    EXPECT_EQ(unit->Generados(), 2);
    EXPECT_EQ(unit->Resumen(), QStringLiteral("Se han generado 2 EAN's"));
    ASSERT_EQ(unit->Incidences().WarningCount(), 1);
    // Only the fixed beginning is compared; the details after it come from the refused save.
    EXPECT_TRUE(Incidences().startsWith(QStringLiteral("Error al guardar el Producto: B\r\n\r\nDetalles: "))) << Incidences().toStdString();

    // Five-digit manufacturer 12345 read as 0012345; the new counter starts
    // at 00001 and advanced once per product, the failed one included.
    const QStringList expected = StdnumEAN({QStringLiteral("001234500001"), QStringLiteral("001234500003")}, {});
    const QStringList codes = expected.at(0).split(u' ');
    ASSERT_EQ(codes.size(), 2);
    EXPECT_EQ(Codes(), (QStringList{QStringLiteral("A|") + codes.at(0), QStringLiteral("B|"), QStringLiteral("C|") + codes.at(1)}));
    ASSERT_EQ(Counter().size(), 1);
    EXPECT_EQ(masters::SplitCounterNumber(Counter().at(0)).Number, 3);

    // Mended, B gets the next number: what was written is valid for stdnum.
    conn->ExecuteDirect(QStringLiteral("UPDATE Productos SET TVTarifaVenta = 1 WHERE Codigo = 'B'"));
    // The new unit carries on from the stored counter: 3 was the last used, so B receives 00004
    // and the number lost in the failed save stays unused.
    EXPECT_TRUE(Run({QStringLiteral("B")})) << Incidences().toStdString();
    EXPECT_EQ(Codes().at(1), QStringLiteral("B|") + StdnumEAN({QStringLiteral("001234500004")}, {}).at(0));
    QStringList written;
    for (const QString& row : Codes()) written << row.section(u'|', 1);
    // No bodies are passed, so the answers are on the second line, one for each of the three
    // products.
    EXPECT_EQ(StdnumEAN({}, written).at(1), QStringLiteral("True True True"));
}

TEST_F(GenerarEAN, AManufacturerNumberThatCannotLeadACodeChangesNothing)
{
    struct Case {
        const char* fabricante;
        bool accepted;
        const char* message;
    };
    // Up to seven digits are accepted and padded with zeros on the left; eight digits, a letter or
    // an empty value are refused.
    const Case cases[] = {
        {"0012345", true, ""},
        {"7", true, ""},
        {"12345678", false, "El \"Código de Fabricante\" debe contener 7 dígitos."},
        {"12A45", false, "no es un número"},
        {"", false, "no es un número"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fabricante);
        // Clearing codes and counter makes every case start at 00001. Otherwise the second
        // accepted case would get 00002, and the refused ones would find a counter left by the
        // earlier cases.
        conn->ExecuteDirect(QStringLiteral("UPDATE Productos SET CodBarras = NULL"));
        conn->ExecuteDirect(QStringLiteral("DELETE FROM Contadores"));
        Fabricante(QString::fromLatin1(c.fabricante));
        EXPECT_EQ(Run({QStringLiteral("A")}), c.accepted);
        if (c.accepted) {
            // For "7" the body is 0000007 followed by 00001, that is 000000700001: twelve digits,
            // to which stdnum adds the check digit.
            const QString body = QString::fromLatin1(c.fabricante).rightJustified(7, u'0') + QStringLiteral("00001");
            EXPECT_EQ(Codes().at(0), QStringLiteral("A|") + StdnumEAN({body}, {}).at(0));
        } else {
            EXPECT_TRUE(Incidences().contains(QString::fromUtf8(c.message))) << Incidences().toStdString();
            EXPECT_EQ(Codes().at(0), QStringLiteral("A|"));
            EXPECT_TRUE(Counter().isEmpty());
        }
    }
}

TEST_F(GenerarEAN, ACounterPast99999StopsTheRunAndChangesNothing)
{
    // This run creates the counter row; without it the UPDATE of Contadores below would match
    // nothing.
    ASSERT_TRUE(Run({QStringLiteral("A")}));
    conn->ExecuteDirect(QStringLiteral("UPDATE Productos SET CodBarras = NULL"));
    conn->ExecuteDirect(QStringLiteral("UPDATE Contadores SET UltimoUsado = '99998' WHERE Codigo = 34"));

    // B gets 99999, C would get 100000: the run stops and B keeps no code.
    EXPECT_FALSE(Run({QStringLiteral("B"), QStringLiteral("C")}));
    EXPECT_TRUE(Incidences().contains(QStringLiteral("El número de artículo 100000 no cabe"))) << Incidences().toStdString();
    EXPECT_EQ(Codes(), (QStringList{QStringLiteral("A|"), QStringLiteral("B|"), QStringLiteral("C|")}));
    // B had already taken 99999, yet the stored value is 99998 again: the counter is undone
    // together with the codes.
    EXPECT_EQ(Counter(), QStringList{QStringLiteral("99998")});
}

TEST_F(GenerarEAN, AUserWhoMayNotChangeProductsIsRefused)
{
    Session().UserLoggedIn = true;
    Session().UserRestrictedAreaAccess = true;
    Session().UserProductsRight = 1;
    // Without the right to change products the whole run is refused, unlike the restricted product
    // further down, which is merely left out.
    EXPECT_FALSE(Run({QStringLiteral("A")}));
    EXPECT_TRUE(Incidences().contains(QStringLiteral("No tiene permiso para modificar Productos"))) << Incidences().toStdString();
    EXPECT_EQ(Codes().at(0), QStringLiteral("A|"));

    // A restricted product is not changed for a user without that right.
    Session().UserProductsRight = 0;
    Session().UserRestrictedAreaAccess = false;
    conn->ExecuteDirect(QStringLiteral("UPDATE Productos SET AccesoRestringido = 1 WHERE Codigo = 'A'"));
    // The run succeeds although A is passed over: B alone gets a code, hence the count of 1.
    EXPECT_TRUE(Run({QStringLiteral("A"), QStringLiteral("B")}));
    EXPECT_EQ(unit->Generados(), 1);
    EXPECT_EQ(Codes().at(0), QStringLiteral("A|"));
}
