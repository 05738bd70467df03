// The small rules of a sales line and the sales agents' tables, once per
// backend: the VAT and surcharge of a VAT type by regime; the commission of
// a product by group, category (climbed to its parents) and modality, with
// its validity dates; a centre's series, warehouse and tariff change; the
// standard cost times a factor; the customers that share a tax identifier;
// the commission table's new rows and its warnings about a zero factor; the
// agents' and groups' drop-down lists.
#include "sales/dmVendedores.h"
#include "sales/qzBuscarCosteEstandard.h"
#include "sales/qzBuscarDatosCentro.h"
#include "sales/qzBuscarNIFDuplicado.h"
#include "sales/qzSumarUnidadesAlbaran.h"
#include "sales/qzVentasBuscarComision.h"
#include "sales/qzVentasBuscarIVA.h"
#include "sales/salesOptions.h"
#include "sales/salesSchema.h"

#include "framework/data/kxDB.h"
#include "framework/data/kxExceptions.h"
#include "framework/data/kxSchema.h"
#include "framework/data/kxSession.h"
#include "masters/mastersSchema.h"
#include "products/productsOptions.h"
#include "products/productsSchema.h"
#include "support/kxTestConnection.h"
#include "support/kxTestQuestions.h"
#include "support/kxTestTrace.h"

#include <QDateTime>
#include <gtest/gtest.h>

using namespace sales;

namespace {

// The parse result is dereferenced without a check, so the text must be a number FromSqlText
// accepts. The callers write it with a decimal point, as in "100.5".
Money M(const char* text) { return *Money::FromSqlText(QString::fromLatin1(text)); }

// The sales tables the rules read.
QList<TkxTableDecl> RuleTables()
{
    // Only these six sales tables exist in the test database. A rule that starts reading another
    // sales table needs its name added here, or its query fails.
    QList<TkxTableDecl> tables;
    for (const char* name : {"Clientes", "Vendedores", "ComisionesGrupos", "Comisiones", "AlbaranesVentasCab", "AlbaranesVentasLin"})
        tables << Table(QString::fromLatin1(name));
    return tables;
}

// Gives each test a fresh database and a known set of globals: company 1, no auditing, commissions
// switched on and ':' between category levels. The session and both option sets are shared by the
// whole process, so they are copied before the change and put back afterwards.
class SalesRules : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The copies must be taken before the assignments below, otherwise TearDown would restore
        // the values of the test and carry them into the next one.
        saved = Session();
        savedSales = SalesOptions();
        savedProducts = products::ProductsOptions();
        conn = KxConnectTestDatabase(db);
        // Components built without a connection open their own, and these settings lead them to
        // the same database as conn. The VAT test and the lookup lists depend on it.
        KxPointSettingsAtTestDatabase(db);
        CreateTables(*conn, FrameworkTables());
        CreateTables(*conn, masters::MastersTables());
        CreateTables(*conn, products::ProductsTables());
        CreateTables(*conn, RuleTables());
        // The lookups filter by this company. Rows the tests store under company 2 are there to
        // prove that they are not found.
        Session().CurrentCompany = 1;
        Session().AuditDataChanges = false;
        SalesOptions().CalculoComisiones = true;
        // Categories below are written like "A:B:C", and the commission search cuts them at this
        // character, so the tests must not rely on the default separator.
        products::ProductsOptions().SepSubCategorias = u':';
    }
    void TearDown() override
    {
        // The connection closes here while db still exists. The globals are restored whatever the
        // test changed in them, such as the company or the separator.
        conn.reset();
        Session() = saved;
        SalesOptions() = savedSales;
        products::ProductsOptions() = savedProducts;
    }
    void Exec(const QString& sql) { conn->ExecuteDirect(sql); }
    QStringList Rows(const QString& sql) { return KxQueryRows(*conn, sql, true); }
    void Product(const QString& code, const QString& category, int permiteComision = 1, const char* cost = "0")
    {
        // The code fills both places marked %1. A null QString is stored as NULL while a blank one
        // stays a quoted text, which lets the tests tell the two apart. The texts go into the
        // statement as they are, so they must not contain an apostrophe.
        Exec(QStringLiteral("INSERT INTO Productos (Empresa, Codigo, Nombre, Categoria, PermiteComision, TCCosteEstandard) "
                            "VALUES (1, '%1', 'Producto %1', %2, %3, %4)")
                 .arg(code, category.isNull() ? QStringLiteral("NULL") : u'\'' + category + u'\'')
                 .arg(permiteComision)
                 .arg(QString::fromLatin1(cost)));
    }
    // A commission row through its component; empty dates stay unset.
    void Commission(const QString& group, const QString& category, const char* pct, const char* direct = "1",
                    const char* indirect = "1", QDate from = {}, QDate to = {})
    {
        // Going through the component rather than plain SQL lets it fill in the company of the
        // session, which is not set here.
        auto* dc = CreateDataComponent<TdcComisiones>(&owner, conn.get());
        dc->AppendRecord();
        dc->FieldByName(QStringLiteral("GrupoComision"))->SetAsString(group);
        dc->FieldByName(QStringLiteral("CategoriaProducto"))->SetAsString(category);
        dc->FieldByName(QStringLiteral("Comision"))->SetAsCurrency(M(pct));
        dc->FieldByName(QStringLiteral("FactorDirecto"))->SetAsCurrency(M(direct));
        dc->FieldByName(QStringLiteral("FactorIndirecto"))->SetAsCurrency(M(indirect));
        // An invalid date is the default argument and means no bound on that side, so a row
        // without either date is valid on any day.
        if (from.isValid()) dc->FieldByName(QStringLiteral("FechaInicio"))->SetAsDateTime(QDateTime(from, QTime(0, 0)));
        if (to.isValid()) dc->FieldByName(QStringLiteral("FechaFin"))->SetAsDateTime(QDateTime(to, QTime(0, 0)));
        dc->Post();
        delete dc;
    }

    TkxSession saved;
    TSalesOptions savedSales;
    products::TProductsOptions savedProducts;
    // Members are destroyed in reverse order: first owner with the components still attached to
    // it, then the connection, and the database last. Keep db declared before conn, and conn
    // before owner.
    TkxTestDatabase db;
    std::unique_ptr<TkxConnection> conn;
    QObject owner;
};

// ------------------------------------------------------------ VAT

TEST_F(SalesRules, VatAndSurchargeByRegime)
{
    Exec(QStringLiteral("INSERT INTO TiposIVA (Empresa, Nombre, IVA, RE) VALUES (1, 'Normal', 21, 5.2)"));
    // This type exists only for company 2, so looking up 'Otro' under company 1 must fail as if
    // the name were unknown.
    Exec(QStringLiteral("INSERT INTO TiposIVA (Empresa, Nombre, IVA, RE) VALUES (2, 'Otro', 10, 1.4)"));
    TqzVentasBuscarIVA iva(&owner, conn.get());
    // Of the three regimes tried, only 1 brings the surcharge: 'Normal' gives 21 and 5.2 there,
    // but 21 and 0 for regimes 0 and 2. An empty, unknown or foreign type returns false with both
    // amounts zero.
    struct Case {
        int regime;
        const char* type;
        bool found;
        const char* vat;
        const char* re;
    } cases[] = {
        {0, "Normal", true, "21", "0"},   {1, "Normal", true, "21", "5.2"}, {2, "Normal", true, "21", "0"},
        {1, "", false, "0", "0"},         {1, "Reducido", false, "0", "0"},
        {1, "Otro", false, "0", "0"}, // another company's type
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QStringLiteral("%1 %2").arg(c.regime).arg(QString::fromLatin1(c.type)).toStdString());
        // Both outputs start at 99 so that a failed lookup has to write the zeros itself; an
        // output left untouched would show up as 99.
        Money vat = M("99"), re = M("99");
        EXPECT_EQ(iva.Execute(c.regime, QString::fromLatin1(c.type), vat, re), c.found);
        EXPECT_EQ(vat, M(c.vat));
        EXPECT_EQ(re, M(c.re));
    }
    // Given no connection, a read-only one of its own.
    TqzVentasBuscarIVA own(&owner);
    Money vat, re;
    EXPECT_TRUE(own.Execute(1, QStringLiteral("Normal"), vat, re));
    EXPECT_EQ(vat, M("21"));
}

// ------------------------------------------------------------ commission

TEST_F(SalesRules, CommissionTakesTheModalitysFactor)
{
    // The output of scripts/sales-rule-cases.py (Python's decimal): %,
    // direct factor, indirect factor, modality, commission.
    struct Case {
        // The result is the percentage times one factor, the direct one for modality 0 and the
        // indirect one for 1, rounded to four decimals with halves to even. So 2.3331 x 1.5 =
        // 3.49965 becomes 3.4996, while 2.3333 x 1.5 = 3.49995 becomes 3.5000.
        const char *pct, *direct, *indirect;
        int modality;
        const char* expected;
    } cases[] = {
        {"10", "1.5", "0.5", 0, "15.0000"},     {"10", "1.5", "0.5", 1, "5.0000"},
        {"2.3331", "1.5", "1", 0, "3.4996"},    {"2.3333", "1", "1.5", 1, "3.5000"},
        {"7.1234", "0.3333", "2", 0, "2.3742"}, {"-4.5", "1", "1.1", 1, "-4.9500"},
    };
    Product(QStringLiteral("P1"), QStringLiteral("Ferreteria"));
    TqzVentasBuscarComision comision(&owner, conn.get());
    for (const Case& c : cases) {
        SCOPED_TRACE(QStringLiteral("%1 x %2/%3").arg(c.pct, c.direct, c.indirect).toStdString());
        // Group and category form the key of a commission, and the cases share both, so the
        // previous row has to go before the next is posted.
        Exec(QStringLiteral("DELETE FROM Comisiones"));
        Commission(QStringLiteral("G1"), QStringLiteral("Ferreteria"), c.pct, c.direct, c.indirect);
        EXPECT_EQ(comision.Execute(QStringLiteral("G1"), c.modality, QDate(2026, 5, 1), QStringLiteral("P1")), M(c.expected));
    }
    // A modality outside 0..2 counts as direct.
    EXPECT_EQ(comision.Execute(QStringLiteral("G1"), 7, QDate(2026, 5, 1), QStringLiteral("P1")), M("-4.5"));
}

// The search starts at the product's full category and cuts the last level until a row matches the
// group. That first row settles the result: if its dates exclude the day, the commission is zero
// and no parent is tried.
TEST_F(SalesRules, CommissionClimbsTheCategoryAndTheFirstRowDecides)
{
    // The day is chosen to fall on the bounds below: G2 ends the day before, G3 starts and ends on
    // it, G4 starts the day after and G5 ends on it.
    const QDate day(2026, 5, 15);
    Product(QStringLiteral("AB"), QStringLiteral("A:B"));
    Product(QStringLiteral("ABC"), QStringLiteral("A:B:C"));
    Product(QStringLiteral("X"), QStringLiteral("X:Y"));
    // Category A does have a row for G1, so a zero for this product can only come from its
    // PermiteComision of 0.
    Product(QStringLiteral("SIN"), QStringLiteral("A"), 0);
    Product(QStringLiteral("VACIA"), QStringLiteral("  "));
    Product(QStringLiteral("NULA"), QString());
    Commission(QStringLiteral("G1"), QStringLiteral("A"), "10");
    Commission(QStringLiteral("G2"), QStringLiteral("A"), "10");
    // G2 also has an undated 10 on the parent A. If the search went on past an expired row, the
    // result would be 10 instead of the expected zero.
    Commission(QStringLiteral("G2"), QStringLiteral("A:B"), "20", "1", "1", QDate(2026, 1, 1), QDate(2026, 5, 14));
    Commission(QStringLiteral("G3"), QStringLiteral("A:B"), "30", "1", "1", QDate(2026, 5, 15), QDate(2026, 5, 15));
    Commission(QStringLiteral("G4"), QStringLiteral("A:B"), "40", "1", "1", QDate(2026, 5, 16));
    Commission(QStringLiteral("G5"), QStringLiteral("A:B"), "50", "1", "1", QDate(), QDate(2026, 5, 15));
    // For G1 and ABC the search goes "A:B:C", "A:B", "A" and finds 10 at the third level. For G3
    // it stops at "A:B" after one cut and gets 30, valid on that single day.
    struct Case {
        const char* group;
        const char* product;
        const char* expected;
    } cases[] = {
        {"G1", "AB", "10"},    // found after one cut
        {"G1", "ABC", "10"},   // after two
        {"G2", "AB", "0"},     // A:B has expired: A is not tried
        {"G3", "ABC", "30"},   // both bounds inclusive
        {"G4", "AB", "0"},     // not started yet
        {"G5", "AB", "50"},    // only an end, and the date on it
        {"G1", "X", "0"},      // no row at any level
        {"G9", "AB", "0"},     // a group without rows
        {"G1", "SIN", "0"},    // the product allows no commission
        {"G1", "VACIA", "0"},  // a blank category
        {"G1", "NULA", "0"},
        {"G1", "NOEXISTE", "0"},
    };
    TqzVentasBuscarComision comision(&owner, conn.get());
    for (const Case& c : cases) {
        SCOPED_TRACE(QStringLiteral("%1 %2").arg(c.group, c.product).toStdString());
        EXPECT_EQ(comision.Execute(QString::fromLatin1(c.group), 0, day, QString::fromLatin1(c.product)), M(c.expected));
    }
    // Another separator of levels.
    products::ProductsOptions().SepSubCategorias = u'.';
    // With '.' as separator "A.B.C" climbs to A and finds 10. The separator is read at each
    // search, since the component was built while it was still ':'.
    Product(QStringLiteral("PUNTO"), QStringLiteral("A.B.C"));
    EXPECT_EQ(comision.Execute(QStringLiteral("G1"), 0, day, QStringLiteral("PUNTO")), M("10"));
    // "A:B" is now one level with nothing to cut, and G1 has no row under that exact name, so the
    // product that gave 10 above gives zero.
    EXPECT_EQ(comision.Execute(QStringLiteral("G1"), 0, day, QStringLiteral("AB")), Money());
}

// Four conditions make the commission zero before the database is touched: calculation switched
// off, modality 2, an empty group and an empty product.
TEST_F(SalesRules, CommissionIsZeroWithoutAQueryWhenItCannotApply)
{
    Product(QStringLiteral("P1"), QStringLiteral("A"));
    Commission(QStringLiteral("G1"), QStringLiteral("A"), "10");
    TqzVentasBuscarComision comision(&owner, conn.get());
    const QDate day(2026, 5, 15);
    // This first call proves that the data does yield 10, so each zero below comes from the one
    // condition its case changes.
    ASSERT_EQ(comision.Execute(QStringLiteral("G1"), 1, day, QStringLiteral("P1")), M("10"));
    struct Case {
        bool on;
        const char* group;
        int modality;
        const char* product;
    } cases[] = {
        {false, "G1", 0, "P1"}, {true, "G1", 2, "P1"}, {true, "", 0, "P1"}, {true, "G1", 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QStringLiteral("%1 %2 %3").arg(c.on).arg(QString::fromLatin1(c.group)).arg(c.modality).toStdString());
        SalesOptions().CalculoComisiones = c.on;
        // The capture starts after the setup of the case, so it holds only statements issued by
        // Execute. An empty list means that no query ran.
        TkxTraceCapture statements;
        EXPECT_EQ(comision.Execute(QString::fromLatin1(c.group), c.modality, day, QString::fromLatin1(c.product)), Money());
        EXPECT_EQ(statements.Lines, QStringList());
    }
}

// ------------------------------------------------------------ centre data

TEST_F(SalesRules, CentreDataAndTheMissingCentre)
{
    // The four columns from Almacen on are given values different from empty and zero, so that a
    // result which is not cleared later can be noticed.
    Exec(QStringLiteral("INSERT INTO Centros (Empresa, Codigo, Descripcion, Almacen, Serie, "
                        "CambioTarifaSiTotalUnidadesEsSuperiorA, CambioTarifaNombre) "
                        "VALUES (1, 'NORTE', 'Norte', 'ALM2', 3, 100.5, 'MAYOR')"));
    TqzBuscarDatosCentro centro(&owner, conn.get());
    centro.Centro = QStringLiteral("NORTE");
    // The argument asks for a missing centre to be reported. It makes no difference when the
    // centre is found.
    ASSERT_TRUE(centro.Execute(true));
    EXPECT_EQ(centro.Serie(), 3);
    EXPECT_EQ(centro.Almacen(), QStringLiteral("ALM2"));
    EXPECT_EQ(centro.CambioTarifaSiTotalUnidadesEsSuperiorA(), M("100.5"));
    EXPECT_EQ(centro.CambioTarifaNombre(), QStringLiteral("MAYOR"));

    // An empty code and a missing centre clear the results.
    TkxScriptedQuestions questions;
    // The component still holds the results of NORTE, so the zero and the empty text checked next
    // prove that a failed search resets them. An empty code is not reported even with true.
    centro.Centro.clear();
    EXPECT_FALSE(centro.Execute(true));
    EXPECT_EQ(centro.Serie(), 0);
    EXPECT_TRUE(centro.Almacen().isEmpty());
    centro.Centro = QStringLiteral("SUR");
    EXPECT_FALSE(centro.Execute(false));
    EXPECT_EQ(centro.CambioTarifaSiTotalUnidadesEsSuperiorA(), Money());
    EXPECT_TRUE(centro.CambioTarifaNombre().isEmpty());
    // Neither failure so far has asked anything: the first had an empty code, the second was
    // called with false.
    EXPECT_TRUE(questions.Asked.isEmpty());

    // Asked to report it: the warning, then a silent abort.
    EXPECT_THROW(centro.Execute(true), EAbort);
    // The same capture has been active since the empty code was tried, so one entry means that
    // this last call alone showed a message.
    ASSERT_EQ(questions.Asked.size(), 1);
    EXPECT_EQ(questions.Asked[0].Message, QStringLiteral("La clave \"SUR\" no existe en la tabla \"Centros\"."));
    EXPECT_EQ(questions.Asked[0].Kind, TMsgDlgType::mtWarning);
}

// ------------------------------------------------------------ units of a delivery note

TEST_F(SalesRules, TheUnitsOfADeliveryNote)
{
    // 'A-10' begins with 'A-1' and company 2 repeats 'A-1', so a sum that matched by prefix or
    // ignored the company would come out wrong.
    Exec(QStringLiteral("INSERT INTO AlbaranesVentasCab (Empresa, Numero) VALUES (1, 'A-1'), (1, 'A-10'), (1, 'A-2'), (2, 'A-1')"));
    for (const char* row : {"1, 'A-1', 10000, 2.5", "1, 'A-1', 20000, 3", "1, 'A-1', 30000, -1", "1, 'A-10', 10000, 8",
                            "1, 'A-2', 10000, NULL", "2, 'A-1', 10000, 7"})
        Exec(QStringLiteral("INSERT INTO AlbaranesVentasLin (Empresa, Numero, Linea, Unidades) VALUES (%1)").arg(QString::fromLatin1(row)));
    TqzSumarUnidadesAlbaran unidades(&owner, conn.get());
    // For company 1, 'A-1' adds 2.5 + 3 - 1 = 4.5, negative lines included. A note whose only line
    // has NULL units and a note that does not exist both give 0.
    const struct {
        int company;
        const char* note;
        double expected;
    } cases[] = {
        {1, "A-1", 4.5}, {1, "A-10", 8}, {1, "A-2", 0}, {1, "A-3", 0}, {2, "A-1", 7},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(QStringLiteral("%1 %2").arg(c.company).arg(QString::fromLatin1(c.note)).toStdString());
        // The same component serves both companies, so Execute must take the company from the
        // session on each call and not keep the one it was created under.
        Session().CurrentCompany = c.company;
        EXPECT_DOUBLE_EQ(unidades.Execute(QString::fromLatin1(c.note)), c.expected);
    }
}

// ------------------------------------------------------------ standard cost

TEST_F(SalesRules, StandardCostTimesAFactor)
{
    // The output of scripts/sales-rule-cases.py (Python's decimal): stored
    // cost, factor, result.
    struct Case {
        // The expected values follow the size of the cost without its sign: -12.5 with factor 2
        // gives 25. A factor of zero or less is not applied, so -2 gives 12.5. Rounding is to four
        // decimals with halves to even: 0.00015 becomes 0.0002 and 0.00005 becomes 0.0000.
        const char *cost, *factor, *expected;
    } cases[] = {
        {"10.3333", "0", "10.3333"}, {"10.3333", "1.5", "15.5000"}, {"0.0003", "0.5", "0.0002"},
        {"0.0001", "0.5", "0.0000"}, {"-12.5", "2", "25.0000"},     {"-12.5", "-2", "12.5"},
    };
    TqzBuscarCosteEstandard coste(&owner, conn.get());
    for (const Case& c : cases) {
        SCOPED_TRACE(QStringLiteral("%1 x %2").arg(c.cost, c.factor).toStdString());
        Exec(QStringLiteral("DELETE FROM Productos"));
        Product(QStringLiteral("P1"), QStringLiteral("A"), 1, c.cost);
        EXPECT_EQ(coste.Execute(QStringLiteral("P1"), M(c.factor)), M(c.expected));
    }
    // A blank code and an unknown one give zero rather than an error.
    EXPECT_EQ(coste.Execute(QStringLiteral("  "), M("2")), Money());
    EXPECT_EQ(coste.Execute(QStringLiteral("NOEXISTE"), M("2")), Money());
    Session().CurrentCompany = 2;
    // P1 is still stored for company 1 with a cost of -12.5, and factor 0 would return its size
    // unmultiplied. The zero therefore comes from the change of company.
    EXPECT_EQ(coste.Execute(QStringLiteral("P1"), M("0")), Money());
}

// ------------------------------------------------------------ duplicate tax identifier

TEST_F(SalesRules, OtherCustomersWithTheSameTaxIdentifier)
{
    Exec(QStringLiteral("INSERT INTO Clientes (Empresa, Codigo, Nombre, NIF) VALUES (1, 5, 'Ferreteria Lopez', 'B12345678')"));
    Exec(QStringLiteral("INSERT INTO Clientes (Empresa, Codigo, Nombre, NIF) VALUES (1, 6, 'Hierros Sanz', 'A87654321')"));
    Exec(QStringLiteral("INSERT INTO Clientes (Empresa, Codigo, Nombre, NIF) VALUES (1, 7, 'Hierros Sanz 2', 'A87654321')"));
    Exec(QStringLiteral("INSERT INTO Clientes (Empresa, Codigo, Nombre, NIF) VALUES (2, 8, 'Otra empresa', 'C11111111')"));
    QStringList opened;
    // The hook stands in for opening the customers' window: it records class, table, field and
    // value joined by '|', which is what the opens column of the cases is compared with.
    ShowFilteredModuleHook() = [&](const QString& cls, const QString& table, const QString& field, const QString& value) {
        opened << QStringList{cls, table, field, value}.join(u'|');
    };
    // The result tells whether another customer of the company has the identifier, whatever the
    // user answers. The question appears only if there is one and offer is true, and the list
    // opens only after a yes.
    struct Case {
        const char* nif;
        // The code of the customer being edited, left out of the search. With 5 the sole holder of
        // B12345678 is ignored and nothing is found; with 6 customer 7 still shares A87654321. No
        // customer here has code 0.
        int ignore;
        bool offer;
        int answer; // to the question, when asked
        bool expected;
        bool asked;
        const char* opens;
    } cases[] = {
        {"B12345678", 0, true, mrYes, true, true, "TqzVE010|Clientes|NIF|B12345678"}, // a new customer
        {"B12345678", 0, true, mrNo, true, true, ""},
        {"B12345678", 0, false, mrYes, true, false, ""},
        {"B12345678", 5, true, mrYes, false, false, ""}, // the only one, edited
        {"A87654321", 6, true, mrNo, true, true, ""},    // one of two, edited
        {"C11111111", 0, true, mrYes, false, false, ""}, // another company's
        {"Z99999999", 0, true, mrYes, false, false, ""},
        {"   ", 0, true, mrYes, false, false, ""},
    };
    TqzBuscarNIFDuplicado nif(&owner, conn.get());
    for (const Case& c : cases) {
        SCOPED_TRACE(QStringLiteral("%1 %2 %3").arg(QString::fromLatin1(c.nif)).arg(c.ignore).arg(c.offer).toStdString());
        opened.clear();
        TkxScriptedQuestions questions;
        // An answer is supplied even where no question is expected. The count of questions asked,
        // not a missing answer, is what reveals an unwanted one.
        questions.Answers = {c.answer};
        EXPECT_EQ(nif.Execute(QString::fromLatin1(c.nif), c.ignore, c.offer), c.expected);
        ASSERT_EQ(questions.Asked.size(), c.asked ? 1 : 0);
        if (c.asked) {
            EXPECT_EQ(questions.Asked[0].Message,
                      QStringLiteral("Ya Existen otros Registros con este mismo número de NIF ¿Desea verlos?"));
            EXPECT_EQ(questions.Asked[0].Kind, TMsgDlgType::mtWarning);
            EXPECT_EQ(questions.Asked[0].Buttons, mbYesNo);
        }
        EXPECT_EQ(opened.join(u','), QString::fromLatin1(c.opens));
    }
    // The hook is global and captures the local list by reference, so it has to be removed before
    // this function returns.
    ShowFilteredModuleHook() = nullptr;
}

// ------------------------------------------------------------ agents and commissions

TEST_F(SalesRules, ANewCommissionRowHasBothFactorsOne)
{
    auto* dc = CreateDataComponent<TdcComisiones>(&owner, conn.get());
    EXPECT_EQ(dc->GetCaption(), QStringLiteral("Tabla Comisiones"));
    // The company is not named in this key, although a new row receives it from the session, as
    // the last check shows.
    EXPECT_EQ(dc->GetPrimaryKeyFields(), QStringLiteral("GrupoComision;CategoriaProducto"));
    dc->AppendRecord();
    // With both factors at 1 a row that is given only a percentage pays it in full for either
    // modality.
    EXPECT_EQ(dc->FieldByName(QStringLiteral("FactorDirecto"))->AsCurrency(), M("1"));
    EXPECT_EQ(dc->FieldByName(QStringLiteral("FactorIndirecto"))->AsCurrency(), M("1"));
    EXPECT_EQ(dc->FieldByName(QStringLiteral("Empresa"))->AsInteger(), 1);
}

// The warnings do not block anything: a zero factor is a valid way to pay no commission on one
// kind of sale, and the row is posted after the message.
TEST_F(SalesRules, AZeroFactorIsWarnedAboutAndPosted)
{
    const QString direct = QStringLiteral("Atención el factor Directo es 0, las ventas Directas no tendrán comisión");
    const QString indirect = QStringLiteral("Atención el factor Indirecto es 0, las ventas Indirectas no tendrán comisión");
    struct Case {
        const char *direct, *indirect;
        // When both factors are zero two separate messages are expected, the direct one first; the
        // comparison of lists checks the order too.
        QStringList warnings;
    } cases[] = {
        {"1", "1", {}},
        {"1", "0", {indirect}},
        {"0", "1", {direct}},
        {"0", "0", {direct, indirect}},
    };
    auto* dc = CreateDataComponent<TdcComisiones>(&owner, conn.get());
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(QStringLiteral("%1/%2").arg(c.direct, c.indirect).toStdString());
        TkxScriptedQuestions questions;
        dc->AppendRecord();
        dc->FieldByName(QStringLiteral("GrupoComision"))->SetAsString(QStringLiteral("G1"));
        // The group is the same in the four cases, so the counter gives each row its own category,
        // C1 to C4, and keeps the keys distinct.
        dc->FieldByName(QStringLiteral("CategoriaProducto"))->SetAsString(QStringLiteral("C%1").arg(++n));
        dc->FieldByName(QStringLiteral("FactorDirecto"))->SetAsCurrency(M(c.direct));
        dc->FieldByName(QStringLiteral("FactorIndirecto"))->SetAsCurrency(M(c.indirect));
        // Called between filling the fields and posting, so it judges the values of the row still
        // being edited.
        AvisarFactoresComision(*dc);
        dc->Post();
        QStringList warnings;
        for (const auto& a : questions.Asked) {
            EXPECT_EQ(a.Kind, TMsgDlgType::mtWarning);
            warnings << a.Message;
        }
        EXPECT_EQ(warnings, c.warnings);
    }
    // Four rows, one for each case, confirm that the warned ones were stored as well.
    EXPECT_EQ(Rows(QStringLiteral("SELECT CategoriaProducto FROM Comisiones ORDER BY CategoriaProducto")).size(), 4);
}

TEST_F(SalesRules, AnAgentIsActiveOrWithdrawn)
{
    auto* dc = CreateDataComponent<TdcVendedores2>(&owner, conn.get());
    dc->AppendRecord();
    dc->FieldByName(QStringLiteral("Codigo"))->SetAsString(QStringLiteral("ana"));
    // The field itself changes the text on assignment, capitalising the first letter, so the
    // stored key is "Ana" and not what was typed.
    EXPECT_EQ(dc->FieldByName(QStringLiteral("Codigo"))->AsString(), QStringLiteral("Ana"));
    EXPECT_FALSE(dc->FieldByName(QStringLiteral("Estatus"))->Visible());
    // The value 2 is refused as soon as it is assigned, not at the post. The record stays in
    // edition and accepts 1 right after.
    EXPECT_THROW(dc->FieldByName(QStringLiteral("Estatus"))->SetAsInteger(2), EkxBase);
    dc->FieldByName(QStringLiteral("Estatus"))->SetAsInteger(1);
    EXPECT_EQ(dc->FieldByName(QStringLiteral("Estatus"))->DisplayText(), QStringLiteral("Baja"));
    dc->Post();
    dc->AppendRecord();
    EXPECT_THROW(dc->Post(), EkxBase); // the code is required
    // The refused post leaves the new record pending, so it has to be cancelled. The query below
    // then finds only Ana.
    dc->Cancel();
    EXPECT_EQ(Rows(QStringLiteral("SELECT Empresa, Codigo, Estatus FROM Vendedores")), QStringList{"1|Ana|1"});
}

TEST_F(SalesRules, TheListsOfAgentsAndGroups)
{
    // The agents are stored out of order, and the list must return them sorted by code. Zoe has no
    // commission group and must still appear.
    for (const char* row : {"'Pepe', 'Jose Perez', 'G2'", "'Ana', 'Ana Gil', 'G1'", "'Zoe', 'Zoe Ruiz', NULL"})
        Exec(QStringLiteral("INSERT INTO Vendedores (Empresa, Codigo, Nombre, GrupoComis) VALUES (1, %1)").arg(QString::fromLatin1(row)));
    // Agent 'Otro' belongs to company 2 and must be missing from the list of company 1.
    Exec(QStringLiteral("INSERT INTO Vendedores (Empresa, Codigo, Nombre) VALUES (2, 'Otro', 'Otra empresa')"));
    Exec(QStringLiteral("INSERT INTO ComisionesGrupos (Empresa, Codigo, Descripcion) VALUES (1, 'G2', 'Mayoristas')"));
    Exec(QStringLiteral("INSERT INTO ComisionesGrupos (Empresa, Codigo, Descripcion) VALUES (1, 'G1', 'Tiendas')"));
    struct Case {
        // The two lists are of different classes, so each case carries a function that creates its
        // own and returns it as the common base. The fixture's owner is the parent that later
        // deletes them.
        std::function<TkxDataComponentLookUpList*()> make;
        const char *list, *module;
        QStringList codes;
    } cases[] = {
        {[this] { return new TluVendedores(&owner); }, "Codigo;Nombre", "TqzVE901", {"Ana", "Pepe", "Zoe"}},
        {[this] { return new TluComisionesGrupos(&owner); }, "Codigo;Descripcion", "TqzVE902", {"G1", "G2"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.module);
        TkxDataComponentLookUpList* list = c.make();
        list->PrepareDropDown(); // on a read connection of its own
        // The lists receive no connection, so this checks that they did not end up on the one of
        // the fixture.
        EXPECT_NE(list->Connection(), conn.get());
        EXPECT_EQ(list->Connection()->Mode(), 1);
        EXPECT_EQ(list->KeyFieldName(), QStringLiteral("Codigo"));
        EXPECT_EQ(list->ListFieldNames(), QString::fromLatin1(c.list));
        EXPECT_EQ(list->ModuleName(), QString::fromLatin1(c.module));
        QStringList codes;
        TDataSet* ds = list->GetListDataSet();
        // Reading the rows in the order of the dataset makes the comparison cover the sorting as
        // well as the filter by company.
        for (ds->First(); !ds->Eof(); ds->Next()) codes << ds->FieldByName(QStringLiteral("Codigo"))->AsString();
        EXPECT_EQ(codes, c.codes);
    }
}

} // namespace
