// A new company: its option text, and the master data written after its
// first save, on a real database whose tables stand for those of the
// libraries that own them; the steps of other libraries run in order, the
// fiscal year's error is ignored, the chart is loaded only on Yes and its
// error is a warning.
#include "masters/pcNuevaEmpresa.h"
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
    const auto codeName = [](const char* name) {
        return KxTestTable(QString::fromLatin1(name), {NotNull(Text("Codigo")), Text("Descripcion")}, {"Codigo"}, true);
    };
    return {
        codeName("Almacenes"),
        codeName("Tarifas"),
        KxTestTable("Centros", {NotNull(Text("Codigo")), Text("Descripcion"), Text("Almacen"), Int("Serie")}, {"Codigo"}, true),
        codeName("PedidosPeriocidad"),
        KxTestTable("TiposIVA",
                    {NotNull(Text("Nombre")), SchemaColumn("IVA", T::BCD), SchemaColumn("RE", T::BCD), Text("CtaSoportado"),
                     Text("CtaRepercutido")},
                    {"Nombre"}, true),
        codeName("GruposContablesNegocio"),
        codeName("GruposContablesProductos"),
        KxTestTable("GruposContablesCtas",
                    {AsIdentity(Int("Contador")), Text("GrupoContableNegocio"), Text("GrupoContableProducto"), Text("CtaVentas"),
                     Text("CtaCompras"), Text("CtaExistencias"), Text("CtaCostes")},
                    {"Contador"}, true),
        KxTestTable("TiposEfecto", {NotNull(Text("Codigo")), Text("Descripcion"), Int("TipoeFactura")}, {"Codigo"}, true),
        KxTestTable("FormasPago",
                    {NotNull(Text("Codigo")), Text("Descripcion"), Int("NumeroPlazos"), Int("PrimerPlazo"), Int("RestoPlazos"),
                     Text("TipoEfecto"), Int("Financiacion"), SchemaColumn("ImporteMinimo", T::BCD),
                     Text("SiMinimoCambiarPor"), Text("Contrapartida"), Int("GeneraEfecto"), Int("DescuentaAbonos"),
                     SchemaColumn("PorcIRPF", T::BCD), Int("CalculoIRPF")},
                    {"Codigo"}, true),
    };
}

class NuevaEmpresa : public ::testing::Test {
protected:
    void SetUp() override
    {
        conn = KxConnectTestDatabase(db);
        CreateTables(*conn, SeededTables());
        m_presenter = SetMessagePresenter([this](const TkxMessageRequest& r) {
            asked << r.message;
            defaults << r.defaultButton;
            return answer;
        });
        NewCompanySteps() = TNewCompanySteps();
    }
    void TearDown() override
    {
        NewCompanySteps() = TNewCompanySteps();
        SetMessagePresenter(m_presenter);
        conn.reset();
    }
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

    TkxTestDatabase db;
    std::unique_ptr<TkxConnection> conn;
    QStringList asked;
    QList<int> defaults; // 1: Yes, the first button
    int answer = mrNo;
    TkxMessagePresenter m_presenter;
};

TEST(NuevaEmpresaParametros, TheDefaultTextHoldsTheOptionsInOrder)
{
    const QString text = DefaultCompanyParameters();
    const QStringList lines = text.split(QStringLiteral("\r\n"));
    ASSERT_EQ(lines.size(), 52);
    EXPECT_TRUE(lines.last().isEmpty());
    EXPECT_EQ(lines.first(), QStringLiteral("BaseCalculoMargenVentas=0"));
    EXPECT_EQ(lines.mid(7, 4), (QStringList{"ContableSoportadoPorcRE=0", "TipoCalculoMArgen=2", "TipoCalculoMArgen=2",
                                           "MargenMinimo=0"}));
    EXPECT_EQ(lines[50], QStringLiteral("EnlazarVentasConModuloCaja=1"));
    // Read back as the company options read them.
    const std::pair<const char*, const char*> values[] = {
        {"ContableGruposProveedores", "40;41;173;523"},
        {"AvisaStockNegativo", "-1"},
        {"CopiasPedidosCompras", "1"},
        {"FmtMoneda", "#,##0.00##;; "},
        {"FmtCantidad", "#,##0.########;;#,###.##"},
        {"FmtMargen", "#,##0.00%;; "},
        {"GrupoContableNegoAlquiler", "General"},
        {"CarpetaEnlaceContable", ".\\ZEV6\\DAT"},
        {"VentasDiasBuscarUltimoPrecioCliente", "60"},
        {"FormaPagoContado", "Contado"},
    };
    for (const auto& [key, value] : values) {
        const QString line = QString::fromLatin1(key) + u'=' + QString::fromLatin1(value);
        EXPECT_EQ(lines.count(line), 1) << key;
    }
}

TEST_F(NuevaEmpresa, TheNewCompanyGetsExactlyTheSeededRows)
{
    QStringList steps;
    NewCompanySteps().CashDesk = [&](TkxConnection&, int c) { steps << QStringLiteral("caja %1").arg(c); };
    NewCompanySteps().FiscalYear = [&](TkxConnection&, int c, int year) { steps << QStringLiteral("ejercicio %1 %2").arg(c).arg(year); };
    NewCompanySteps().WithholdingTypes = [&](TkxConnection&, int c) { steps << QStringLiteral("irpf %1").arg(c); };
    NewCompanySteps().ModelChart = [&](TkxConnection&, int c) { steps << QStringLiteral("plan %1").arg(c); };
    answer = mrNo;
    SeedNewCompany(*conn, 7, QDate(2026, 3, 1));
    EXPECT_EQ(steps, (QStringList{"caja 7", "ejercicio 7 2026", "irpf 7"}));
    EXPECT_EQ(asked, QStringList{"¿Desea Copiar el Plan Contable Modelo?"});
    EXPECT_EQ(defaults, QList<int>{1});

    EXPECT_EQ(Rows("SELECT Empresa, Codigo, Descripcion FROM Almacenes"), QStringList{"7|Central|Almacen Central"});
    EXPECT_EQ(Rows("SELECT Empresa, Codigo, Descripcion FROM Tarifas ORDER BY Codigo"),
              (QStringList{"7|Distribuidor|Tarifa para Distribuidores", "7|Oferta|Ofertas"}));
    EXPECT_EQ(Rows("SELECT Empresa, Codigo, Descripcion, Almacen, Serie FROM Centros"),
              QStringList{"7|Central|Centro Principal|Central|1"});
    EXPECT_EQ(Rows("SELECT Codigo, Descripcion FROM PedidosPeriocidad WHERE Empresa = 7 ORDER BY Codigo"),
              (QStringList{"Mensual|Servir Mensualmente", "Semanal|Servir Semanalmente", "Trimestral|Servir Trimestralmente"}));
    EXPECT_EQ(Rows("SELECT Empresa, Nombre, IVA, RE, CtaSoportado, CtaRepercutido FROM TiposIVA ORDER BY Nombre"),
              (QStringList{"7|Normal|21|0|47200001|47700001", "7|Reducido|10|0|47200001|47700001"}));
    EXPECT_EQ(Rows("SELECT Empresa, Codigo, Descripcion FROM GruposContablesNegocio ORDER BY Codigo"),
              (QStringList{"7|Garantia|", "7|General|"}));
    EXPECT_EQ(Rows("SELECT Empresa, Codigo FROM GruposContablesProductos"), QStringList{"7|General"});
    EXPECT_EQ(Rows("SELECT Empresa, GrupoContableNegocio, GrupoContableProducto, CtaVentas, CtaCompras, CtaExistencias, "
                   "CtaCostes FROM GruposContablesCtas ORDER BY Contador"),
              (QStringList{"7|General|General|70000001|60000001|32500001|60200001",
                           "7|null|General|70000001|60000001|32500001|60200001",
                           "7|General|null|70000001|60000001|32500001|60200001"}));
    EXPECT_EQ(Rows("SELECT Empresa, Codigo, Descripcion, TipoeFactura FROM TiposEfecto ORDER BY Codigo"),
              (QStringList{"7|Efecto||2", "7|Talon||5", "7|Transfer||4"}));
    EXPECT_EQ(Rows("SELECT Empresa, Codigo, Descripcion, NumeroPlazos, PrimerPlazo, RestoPlazos, TipoEfecto, Financiacion, "
                   "ImporteMinimo, SiMinimoCambiarPor, Contrapartida, GeneraEfecto, DescuentaAbonos, PorcIRPF, CalculoIRPF "
                   "FROM FormasPago ORDER BY Codigo"),
              (QStringList{
                  "7|Contado|Contado|1|0|0|null|0|0|null|null|0|0|0|0",
                  "7|Giro1x15|Giro a 15 Dias|1|15|0|Efecto|0|0|null|null|1|0|0|0",
                  "7|Giro1x30|Giro a 30 Dias|1|30|0|Efecto|0|0|null|null|1|0|0|0",
                  "7|Giro2x0x30|Giro a la Vista / 30 Dias|2|0|30|Efecto|0|0|null|null|1|0|0|0",
                  "7|Giro2x30|Giro a 30/60 Dias|2|30|30|Efecto|0|0|null|null|1|0|0|0",
                  "7|Giro3x0x30|Giro a la Vista/30/60 Dias|3|0|30|Efecto|0|0|null|null|1|0|0|0",
                  "7|Giro3x30|Giro a 30/60/90 Dias|3|30|30|Efecto|0|0|null|null|1|0|0|0",
                  "7|Giro4x30|Giro a 30/60/90/120 Dias|4|30|30|Efecto|0|0|null|null|1|0|0|0",
                  "7|GiroVista|Giro Vista|1|0|0|Efecto|0|0|null|null|1|0|0|0",
                  "7|Talon1x30|Talon a 30 Dias|1|30|0|Talon|0|0|null|null|1|0|0|0",
                  "7|Trans1x30|Transferencia a 30 Dias|1|30|0|Transfer|0|0|null|null|1|0|0|0",
              }));
}

TEST_F(NuevaEmpresa, TheFiscalYearErrorIsIgnoredAndTheChartRunsOnYes)
{
    QStringList steps;
    NewCompanySteps().FiscalYear = [&](TkxConnection&, int, int) { throw EStop(QStringLiteral("año repetido")); };
    NewCompanySteps().WithholdingTypes = [&](TkxConnection&, int c) { steps << QStringLiteral("irpf %1").arg(c); };
    NewCompanySteps().ModelChart = [&](TkxConnection&, int c) {
        steps << QStringLiteral("plan %1").arg(c);
        throw EStop(QStringLiteral("sin fichero"));
    };
    answer = mrYes;
    EXPECT_NO_THROW(SeedNewCompany(*conn, 2));
    EXPECT_EQ(steps, (QStringList{"irpf 2", "plan 2"}));
    EXPECT_EQ(asked, (QStringList{"¿Desea Copiar el Plan Contable Modelo?",
                                  "No ha sido posible cargar el Plan Contable modelo\r\n\r\nsin fichero"}));
}

TEST_F(NuevaEmpresa, AnErrorStopsTheSeedingWithTheRowsWrittenSoFar)
{
    // The cash desk fails: nothing after it runs.
    QStringList steps;
    NewCompanySteps().CashDesk = [&](TkxConnection&, int) { throw EStop(QStringLiteral("caja")); };
    NewCompanySteps().WithholdingTypes = [&](TkxConnection&, int) { steps << QStringLiteral("irpf"); };
    EXPECT_THROW(SeedNewCompany(*conn, 3), EStop);
    EXPECT_TRUE(steps.isEmpty());
    EXPECT_TRUE(asked.isEmpty());
    EXPECT_EQ(Rows("SELECT COUNT(*) FROM FormasPago"), QStringList{"11"});

    // A table that cannot take its row: the rows before it stay.
    conn->ExecuteDirect(QStringLiteral("DROP TABLE TiposEfecto"));
    EXPECT_ANY_THROW(SeedNewCompany(*conn, 4));
    EXPECT_EQ(Rows("SELECT COUNT(*) FROM GruposContablesCtas WHERE Empresa = 4"), QStringList{"3"});
    EXPECT_EQ(Rows("SELECT COUNT(*) FROM FormasPago WHERE Empresa = 4"), QStringList{"0"});
}

} // namespace
