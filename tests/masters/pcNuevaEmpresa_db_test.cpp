// A new company: its option text (masters' lines, then those of the
// registered settings loaders), and the master data written after its
// first save, on a real database whose tables stand for those of the
// libraries that own them; the rows and steps of other libraries follow in
// order, the fiscal year's error is ignored, the chart is loaded only on
// Yes and its error is a warning.
#include "masters/mastersSchema.h"
#include "masters/pcNuevaEmpresa.h"
#include "masters/qzOpcionesEmpresa.h"
#include "masters/qzParametrosEmpresa.h"

#include "framework/data/kxDB.h"
#include "framework/data/kxExceptions.h"
#include "framework/data/kxMessages.h"
#include "framework/data/kxSchema.h"
#include "support/kxTestConnection.h"
#include "support/kxTestDb.h"
#include "support/kxTestTables.h"

#include <gtest/gtest.h>

using namespace masters;

namespace {

using T = TFieldType;

TkxColumnDecl Text(const char* name)
{
    return SchemaColumn(name, T::String, 40);
}
TkxColumnDecl Int(const char* name)
{
    return SchemaColumn(name, T::Integer);
}

// Stand-ins of the tables the seeding writes, with the columns it fills.
QList<TkxTableDecl> SeededTables()
{
    // Shape shared by the tables that hold just a code and its description. Empresa is not
    // declared here, yet the tests select it from these tables, so it comes from KxTestTable and
    // not from this list.
    const auto codeName = [](const char* name) {
        return KxTestTable(QString::fromLatin1(name), {NotNull(Text("Codigo")), Text("Descripcion")}, {"Codigo"}, true);
    };
    // TiposIVA is keyed by Nombre, having no Codigo. GruposContablesCtas takes an identity
    // Contador as key because two of its three seeded rows leave one of the groups null, so the
    // groups must stay nullable; sorting by Contador also gives back the order in which the rows
    // were written.
    return {
        codeName("Tarifas"),
        KxTestTable("Centros", {NotNull(Text("Codigo")), Text("Descripcion"), Text("Almacen"), Int("Serie")}, {"Codigo"}, true),
        codeName("PedidosPeriocidad"),
        KxTestTable("TiposIVA",
                    {NotNull(Text("Nombre")), SchemaColumn("IVA", T::BCD), SchemaColumn("RE", T::BCD), Text("CtaSoportado"),
                     Text("CtaRepercutido"), Text("CtaSoportadoRE"), Text("CtaRepercutidoRE")},
                    {"Nombre"}, true),
        codeName("GruposContablesNegocio"),
        codeName("GruposContablesProductos"),
        KxTestTable("GruposContablesCtas",
                    {AsIdentity(Int("Contador")), Text("GrupoContableNegocio"), Text("GrupoContableProducto"), Text("CtaVentas"),
                     Text("CtaCompras"), Text("CtaExistencias"), Text("CtaCostes")},
                    {"Contador"}, true),
        codeName("PruebaAlmacenes"),
    };
}

// What another library hands in: a settings loader with its lines of a new
// company, and the rows it seeds; registered once for the test program.
void RegisterTestLibrary()
{
    // Both the fixture's SetUp and the parameters test call this function, so whichever runs first
    // registers and the later calls return at once. The expected 19 pieces of default text and the
    // single PruebaAlmacenes row count on one registration.
    static bool done = false;
    if (done) return;
    done = true;
    TCompanySettingsLoader loader;
    loader.Area = QStringLiteral("prueba");
    // These become the last two lines of the default text, "PruebaCopias=2" and "PruebaAviso=-1",
    // in this order.
    loader.NuevaEmpresa = {{QStringLiteral("PruebaCopias"), QStringLiteral("2")}, {QStringLiteral("PruebaAviso"), QStringLiteral("-1")}};
    RegisterCompanySettingsLoader(loader);
    // The rows are built on request, since the company's number is known only when it is seeded.
    // Columns and values pair by position: for company 7 the row reads 7, Central, Almacen
    // Central.
    RegisterNewCompanyRows(QStringLiteral("prueba"), [](int company) {
        return QList<TSeedRow>{{QStringLiteral("PruebaAlmacenes"),
                                {QStringLiteral("Empresa"), QStringLiteral("Codigo"), QStringLiteral("Descripcion")},
                                {Variant(company), Variant(QStringLiteral("Central")), Variant(QStringLiteral("Almacen Central"))}}};
    });
}

// Gives each test its own database, and replaces the two pieces of global state the seeding uses,
// the message presenter and the new company steps. A test sets the steps and the answer it needs,
// calls SeedNewCompany and reads the tables back through Rows.
class NuevaEmpresa : public ::testing::Test {
protected:
    void SetUp() override
    {
        RegisterTestLibrary();
        conn = KxConnectTestDatabase(db, [](TkxConnection& c) {
            CreateTables(c, FrameworkTables());
        });
        CreateTables(*conn, SeededTables() + QList<TkxTableDecl>{masters::Table(QStringLiteral("TiposIRPF"))});
        // Every message is recorded and gets the same answer, be it the question about the chart
        // or the warning that follows its failure. The lambda holds this fixture's address, so the
        // previous presenter is kept and must be put back before the fixture goes.
        m_presenter = SetMessagePresenter([this](const TkxMessageRequest& r) {
            asked << r.message;
            defaults << r.defaultButton;
            return answer;
        });
        NewCompanySteps() = TNewCompanySteps();
    }
    void TearDown() override
    {
        // The steps are global and the tests' lambdas capture their own local variables by
        // reference, so none may stay set for a later test to call.
        NewCompanySteps() = TNewCompanySteps();
        SetMessagePresenter(m_presenter);
        conn.reset();
    }
    // Returns one text per row with its cells joined by "|". A null cell reads "null", which keeps
    // it apart from an empty text, and the rows come in the order the query gives, hence the ORDER
    // BY wherever several are expected.
    QStringList Rows(const QString& sql)
    {
        TkxQuery q;
        q.SetConnection(conn.get());
        q.SetSQLText(sql);
        q.Open();
        QStringList out;
        for (q.First(); !q.Eof(); q.Next()) {
            QStringList cells;
            for (TField* f : q.Fields()) cells << (f->IsNull() ? QStringLiteral("null") : f->AsString());
            out << cells.join(u'|');
        }
        return out;
    }

    // Declared before conn so that it is destroyed after it: the connection must not outlive its
    // database.
    TkxTestDatabase db;
    std::unique_ptr<TkxConnection> conn;
    QStringList asked;
    QList<int> defaults; // 1: Yes, the first button
    int answer = mrNo;
    TkxMessagePresenter m_presenter;
};

TEST(NuevaEmpresaParametros, TheDefaultTextHoldsMastersOptionsThenTheLoaders)
{
    RegisterTestLibrary();
    const QString text = DefaultCompanyParameters();
    const QStringList lines = text.split(QStringLiteral("\r\n"));
    // Each of the 18 lines ends in CR LF, so the split gives 18 texts and a final empty one.
    // Masters' own lines take positions 0 to 15 and the test loader's 16 and 17.
    ASSERT_EQ(lines.size(), 19);
    EXPECT_TRUE(lines.last().isEmpty());
    EXPECT_EQ(lines.first(), QStringLiteral("ContableNivelesPC=5"));
    // Four lines from position 14 span the join: the last two of masters and the two of the
    // loader.
    EXPECT_EQ(lines.mid(14, 4), (QStringList{"TipoIVA=Normal", "GrupoContableProd=General", "PruebaCopias=2", "PruebaAviso=-1"}));
    // Read back as the company options read them.
    const std::pair<const char*, const char*> values[] = {
        {"AvisaStockNegativo", "-1"},
        {"FmtMoneda", "#,##0.00##;; "},
        {"FmtCantidad", "#,##0.########;;#,###.##"},
        {"FmtMargen", "#,##0.00%;; "},
        {"GrupoContableNegoAlquiler", "General"},
        {"SerieFmtDocA", "Estandard"},
    };
    // The formats contain semicolons and two of them end in a space; parsing must keep both, as a
    // trimmed value would no longer match.
    const TListaParametros lista(text);
    for (const auto& [key, value] : values) EXPECT_EQ(lista.Value(QString::fromLatin1(key)), QString::fromLatin1(value)) << key;
}

TEST_F(NuevaEmpresa, TheNewCompanyGetsExactlyTheSeededRows)
{
    QStringList steps;
    NewCompanySteps().CashDesk = [&](TkxConnection&, int c) { steps << QStringLiteral("caja %1").arg(c); };
    NewCompanySteps().FiscalYear = [&](TkxConnection&, int c, int year) { steps << QStringLiteral("ejercicio %1 %2").arg(c).arg(year); };
    NewCompanySteps().ModelChart = [&](TkxConnection&, int c) { steps << QStringLiteral("plan %1").arg(c); };
    answer = mrNo;
    // The fiscal year step receives 2026, the year of the date passed here.
    SeedNewCompany(*conn, 7, QDate(2026, 3, 1));
    // The cash desk comes before the fiscal year, and the No leaves the chart step uncalled, so
    // there is no "plan 7".
    EXPECT_EQ(steps, (QStringList{"caja 7", "ejercicio 7 2026"}));
    EXPECT_EQ(asked, QStringList{"¿Desea Copiar el Plan Contable Modelo?"});
    // Yes is the preselected button even though this test answers No.
    EXPECT_EQ(defaults, QList<int>{1});

    EXPECT_EQ(Rows("SELECT Empresa, Codigo, Descripcion FROM Tarifas ORDER BY Codigo"),
              (QStringList{"7|Distribuidor|Tarifa para Distribuidores", "7|Oferta|Ofertas"}));
    // The centre's Almacen, Central, is the code of the warehouse row that the test library adds
    // after masters' rows.
    EXPECT_EQ(Rows("SELECT Empresa, Codigo, Descripcion, Almacen, Serie FROM Centros"),
              QStringList{"7|Central|Centro Principal|Central|1"});
    EXPECT_EQ(Rows("SELECT Codigo, Descripcion FROM PedidosPeriocidad WHERE Empresa = 7 ORDER BY Codigo"),
              (QStringList{"Mensual|Servir Mensualmente", "Semanal|Servir Semanalmente", "Trimestral|Servir Trimestralmente"}));
    // Spain's rates with their equivalence surcharges, and the exempt type.
    EXPECT_EQ(Rows("SELECT Empresa, Nombre, IVA, RE, CtaSoportado, CtaRepercutido, CtaSoportadoRE, CtaRepercutidoRE "
                   "FROM TiposIVA ORDER BY Nombre"),
              (QStringList{"7|Exento|0|0|47200001|47700001|47200002|47700002",
                           "7|Normal|21|5.2|47200001|47700001|47200002|47700002",
                           "7|Reducido|10|1.4|47200001|47700001|47200002|47700002",
                           "7|Superreducido|4|0.5|47200001|47700001|47200002|47700002"}));
    // The closing bar with nothing behind it is an empty description; a null one would read
    // "null".
    EXPECT_EQ(Rows("SELECT Empresa, Codigo, Descripcion FROM GruposContablesNegocio ORDER BY Codigo"),
              (QStringList{"7|Garantia|", "7|General|"}));
    EXPECT_EQ(Rows("SELECT Empresa, Codigo FROM GruposContablesProductos"), QStringList{"7|General"});
    // One set of accounts is written three times: for both groups, for the product group alone and
    // for the business group alone.
    EXPECT_EQ(Rows("SELECT Empresa, GrupoContableNegocio, GrupoContableProducto, CtaVentas, CtaCompras, CtaExistencias, "
                   "CtaCostes FROM GruposContablesCtas ORDER BY Contador"),
              (QStringList{"7|General|General|70000001|60000001|32500001|60200001",
                           "7|null|General|70000001|60000001|32500001|60200001",
                           "7|General|null|70000001|60000001|32500001|60200001"}));
    // The four default withholding types, for the new company (not the open one).
    EXPECT_EQ(Rows("SELECT Empresa, Codigo, Descripcion, PorcIRPF, Grupo FROM TiposIRPF ORDER BY Codigo"),
              (QStringList{"7|Agricola|Retenciones Actividades Agrícolas|2|3", "7|Inmobiliario|Retenciones Capital Inmobiliario|19.5|2",
                           "7|Profes_Nuevo|Retenciones Profesionales Nuevos|9|1", "7|Profesional|Retenciones Profesionales|15|1"}));
    // The other library's rows come after masters'.
    EXPECT_EQ(Rows("SELECT Empresa, Codigo, Descripcion FROM PruebaAlmacenes"), QStringList{"7|Central|Almacen Central"});
    // The tables cannot show in what order they were filled, so the list of rows is asked for
    // again and its last entry checked.
    const QList<TSeedRow> seeded = NewCompanySeedRows(7);
    ASSERT_FALSE(seeded.isEmpty());
    EXPECT_EQ(seeded.last().Table, QStringLiteral("PruebaAlmacenes"));
}

TEST_F(NuevaEmpresa, TheFiscalYearErrorIsIgnoredAndTheChartRunsOnYes)
{
    QStringList steps;
    NewCompanySteps().FiscalYear = [&](TkxConnection&, int, int) { throw EStop(QStringLiteral("año repetido")); };
    // The call is noted before the throw, so "plan 2" proves that the step ran and then failed.
    NewCompanySteps().ModelChart = [&](TkxConnection&, int c) {
        steps << QStringLiteral("plan %1").arg(c);
        throw EStop(QStringLiteral("sin fichero"));
    };
    answer = mrYes;
    EXPECT_NO_THROW(SeedNewCompany(*conn, 2));
    EXPECT_EQ(steps, (QStringList{"plan 2"}));
    EXPECT_EQ(Rows("SELECT COUNT(*) FROM TiposIRPF WHERE Empresa = 2"), QStringList{"4"});
    // The failure's own text follows the warning after a blank line. "año repetido" shows up in no
    // message, as the fiscal year's error is dropped silently.
    EXPECT_EQ(asked, (QStringList{"¿Desea Copiar el Plan Contable Modelo?",
                                  "No ha sido posible cargar el Plan Contable modelo\r\n\r\nsin fichero"}));
}

TEST_F(NuevaEmpresa, AnErrorStopsTheSeedingWithTheRowsWrittenSoFar)
{
    // The cash desk fails: nothing after it runs.
    NewCompanySteps().CashDesk = [&](TkxConnection&, int) { throw EStop(QStringLiteral("caja")); };
    EXPECT_THROW(SeedNewCompany(*conn, 3), EStop);
    // The withholding types are written after the cash desk step, so its error leaves none for
    // company 3.
    EXPECT_EQ(Rows("SELECT COUNT(*) FROM TiposIRPF WHERE Empresa = 3"), QStringList{"0"});
    EXPECT_TRUE(asked.isEmpty());
    // The other libraries' rows are written before the cash desk step, so theirs is already there.
    EXPECT_EQ(Rows("SELECT COUNT(*) FROM PruebaAlmacenes"), QStringList{"1"});

    // A table that cannot take its row: the rows before it stay.
    conn->ExecuteDirect(QStringLiteral("DROP TABLE GruposContablesProductos"));
    // The cash desk step set above still throws, so the exception alone does not tell where
    // company 4 stopped; the three counts below do.
    EXPECT_ANY_THROW(SeedNewCompany(*conn, 4));
    // Garantia and General were written before the dropped table's turn and stay. The account
    // combinations and the other library's rows come after it, so they are missing.
    EXPECT_EQ(Rows("SELECT COUNT(*) FROM GruposContablesNegocio WHERE Empresa = 4"), QStringList{"2"});
    EXPECT_EQ(Rows("SELECT COUNT(*) FROM GruposContablesCtas WHERE Empresa = 4"), QStringList{"0"});
    EXPECT_EQ(Rows("SELECT COUNT(*) FROM PruebaAlmacenes WHERE Empresa = 4"), QStringList{"0"});
}

} // namespace
