// The packages of a delivery note, once per backend: the product lines
// still to pack with their packed and pending containers, the lines not
// fully packed, the position of a new package and the totals per unit.
// The note number holds a quote: the queries take it as a bound value.
#include "sales/pcEmbalajesAlbaran.h"

#include "framework/data/kxDBQuery.h"
#include "framework/data/kxExceptions.h"
#include "masters/dmContadores.h"
#include "masters/dmEmpresa.h"
#include "sales/dmAlbaranesVentas.h"

#include "salesDbTest.h"

#include <QDateTime>
#include <utility>
#include <vector>

using namespace sales;

namespace {

const QString kNota = QStringLiteral("A'1");

class EmbalajesAlbaran : public SalesDbTest {
protected:
    void SetUp() override
    {
        SalesDbTest::SetUp();
        Insert(QStringLiteral("Clientes"), {{"Codigo", 10}, {"Nombre", "Diez"}});
        Nota(kNota);
        Nota(QStringLiteral("B"));
    }
    void Nota(const QString& numero)
    {
        Insert(QStringLiteral("AlbaranesVentasCab"),
               {{"Numero", numero}, {"Fecha", QDateTime(QDate(2026, 3, 10), QTime(0, 0))}, {"VenCliente", 10}, {"Estado", 0}});
    }
    void Linea(const QString& numero, int linea, const Variant& producto, double envases, double porEnvase,
               const char* unidad = "UD")
    {
        Insert(QStringLiteral("AlbaranesVentasLin"), {{"Numero", numero},
                                                      {"Linea", linea},
                                                      {"Producto", producto},
                                                      {"Envases", envases},
                                                      {"CantPorEnvase", porEnvase},
                                                      {"UnidadMedida", unidad}});
    }
    void Embalaje(const QString& numero, int pos)
    {
        Insert(QStringLiteral("AlbaranesVentasEmbalajes"), {{"Numero", numero}, {"Pos", pos}});
    }
    void Contenido(const QString& numero, int pos, int linea, int cantidad)
    {
        Insert(QStringLiteral("AlbaranesVentasEmbalajesContenido"),
               {{"Numero", numero}, {"Pos", pos}, {"Linea", linea}, {"Cantidad", Money::FromInt(cantidad)}});
    }
    // The rows of the query as (Linea, value of the field; 0 when none).
    std::vector<std::pair<int, double>> Filas(const TSQLLineasEmbalaje& sql, const char* campo = nullptr)
    {
        TkxQuery q;
        q.SetConnection(conn.get());
        sql.Aplicar(q);
        q.Open();
        std::vector<std::pair<int, double>> filas;
        for (; !q.Eof(); q.Next())
            filas.emplace_back(q.FieldByName(QStringLiteral("Linea"))->AsInteger(),
                               campo ? q.FieldByName(QString::fromLatin1(campo))->AsFloat() : 0.0);
        return filas;
    }
    using Filas_t = std::vector<std::pair<int, double>>;
};

// Line 10000: 2 containers packed 1 + 1 (fully packed); 20000: 2 packed
// 2 + 2 (over-packed, pending -2); 30000: a text line; 40000: 3 not packed
// here (note B packs 3 of its own line 40000); 50000: no containers.
TEST_F(EmbalajesAlbaran, PendingAndNotPackedLinesOfTheNoteOnly)
{
    Linea(kNota, 10000, QStringLiteral("P1"), 2, 5);
    Linea(kNota, 20000, QStringLiteral("P2"), 2, 3);
    Linea(kNota, 30000, Variant(), 4, 1);
    Linea(kNota, 35000, QString(), 4, 1);
    Linea(kNota, 40000, QStringLiteral("P3"), 3, 10);
    Linea(kNota, 50000, QStringLiteral("P4"), 0, 1);
    Linea(QStringLiteral("B"), 40000, QStringLiteral("P3"), 3, 10);
    Embalaje(kNota, 10000);
    Embalaje(kNota, 20000);
    Contenido(kNota, 10000, 10000, 1);
    Contenido(kNota, 20000, 10000, 1);
    Contenido(kNota, 10000, 20000, 2);
    Contenido(kNota, 20000, 20000, 2);
    Embalaje(QStringLiteral("B"), 10000);
    Contenido(QStringLiteral("B"), 10000, 40000, 3);

    // By CantPorEnvase descending: 40000 (10 per container) then 20000 (3).
    EXPECT_EQ(Filas(BuildSQLLineasPdtesEmbalar(1, kNota), "CALEnvasesPendientes"), (Filas_t{{40000, 3}, {20000, -2}}));
    EXPECT_EQ(Filas(BuildSQLLineasPdtesEmbalar(1, kNota), "CALEnvasesAsignados"), (Filas_t{{40000, 0}, {20000, 4}}));
    // 50000 has no containers, so nothing equals them: not packed.
    EXPECT_EQ(Filas(BuildSQLLineasNoEmbaladas(1, kNota)), (Filas_t{{20000, 0}, {40000, 0}, {50000, 0}}));
    // Note B's line is fully packed; another company has no lines.
    EXPECT_TRUE(Filas(BuildSQLLineasNoEmbaladas(1, QStringLiteral("B"))).empty());
    EXPECT_TRUE(Filas(BuildSQLLineasPdtesEmbalar(2, kNota)).empty());

    // The line component the assignment windows read gets the same rows,
    // with the two containers' fields filled by the query.
    TdcAlbaranesVentasLinExt lineas(nullptr, conn.get());
    lineas.Initialize();
    ASSERT_TRUE(lineas.SelectPdtesEmbalar(1, kNota));
    Filas_t pendientes;
    for (lineas.First(); !lineas.Eof(); lineas.Next())
        pendientes.emplace_back(lineas.FieldByName(QStringLiteral("Linea"))->AsInteger(),
                                lineas.FieldByName(QStringLiteral("CALEnvasesPendientes"))->AsFloat());
    EXPECT_EQ(pendientes, (Filas_t{{40000, 3}, {20000, -2}}));
    EXPECT_EQ(lineas.FieldByName(QStringLiteral("CALEnvasesAsignados"))->DisplayLabel(), QStringLiteral("Envases Asignados"));
}

TEST_F(EmbalajesAlbaran, ANoteWithEveryProductLinePackedExactlyHasNothingNotPacked)
{
    Linea(kNota, 10000, QStringLiteral("P1"), 2, 5);
    Linea(kNota, 20000, Variant(), 0, 0);
    Embalaje(kNota, 10000);
    Embalaje(kNota, 20000);
    Contenido(kNota, 10000, 10000, 1);
    Contenido(kNota, 20000, 10000, 1);
    EXPECT_TRUE(Filas(BuildSQLLineasNoEmbaladas(1, kNota)).empty());
    EXPECT_TRUE(Filas(BuildSQLLineasPdtesEmbalar(1, kNota)).empty());
}

TEST_F(EmbalajesAlbaran, TheQueriesBindTheCompanyAndTheNote)
{
    for (const TSQLLineasEmbalaje& sql : {BuildSQLLineasNoEmbaladas(1, kNota), BuildSQLLineasPdtesEmbalar(1, kNota)}) {
        EXPECT_FALSE(sql.SQL.contains(kNota));
        EXPECT_EQ(sql.Empresa, 1);
        EXPECT_EQ(sql.Numero, kNota);
    }
}

// A new package goes after the last one, wherever the cursor stands.
TEST_F(EmbalajesAlbaran, ANewPackageTakesTheLastPositionPlus10000)
{
    EXPECT_EQ(SiguientePosEmbalaje(conn.get(), 1, kNota), 10000);
    Embalaje(kNota, 10000);
    Embalaje(kNota, 30000);
    Embalaje(kNota, 20000);
    Embalaje(QStringLiteral("B"), 90000);
    EXPECT_EQ(SiguientePosEmbalaje(conn.get(), 1, kNota), 40000);
}

// Rows added to a package and packages built from chosen lines: 10000 has
// 2 containers, 20000 has 3; note B is there to show nothing leaks.
class EmbalajesAlbaranAlta : public EmbalajesAlbaran {
protected:
    void SetUp() override
    {
        EmbalajesAlbaran::SetUp();
        std::unique_ptr<masters::TdcEmpresa> e(CreateDataComponent<masters::TdcEmpresa>(nullptr, conn.get()));
        e->AppendRecord();
        e->FieldByName(QStringLiteral("ID"))->SetAsInteger(1);
        e->FieldByName(QStringLiteral("Nombre"))->SetAsString(QStringLiteral("Uno"));
        e->FieldByName(QStringLiteral("NIF"))->SetAsString(QStringLiteral("B12345678"));
        e->FieldByName(QStringLiteral("Parametros"))->SetAsString(QStringLiteral("NumeroEANFabricante=1234567"));
        e->Post();
        contadores = Make<masters::TdcContadores>();
        Linea(kNota, 10000, QStringLiteral("P1"), 2, 5);
        Linea(kNota, 20000, QStringLiteral("P2"), 3, 1);
    }
    void TearDown() override
    {
        contadores.reset();
        EmbalajesAlbaran::TearDown();
    }
    QStringList Contenidos()
    {
        return Rows(QStringLiteral("SELECT Numero, Pos, Linea, Cantidad FROM AlbaranesVentasEmbalajesContenido"
                                   " ORDER BY Numero, Pos, Linea"));
    }
    QStringList Embalajes()
    {
        return Rows(QStringLiteral("SELECT Numero, Pos, TipoEmbalaje, EAN FROM AlbaranesVentasEmbalajes ORDER BY Numero, Pos"));
    }
    std::unique_ptr<masters::TdcContadores> contadores;
};

TEST_F(EmbalajesAlbaranAlta, AddingLinesIsAllOrNothingAndTheRefusalNamesTheLine)
{
    Embalaje(kNota, 10000);
    // 20000 asks 4 of its 3 containers: refused after 10000 went in.
    try {
        AgregarLineasEmbalaje(conn.get(), kNota, 10000, {{10000, Money::FromInt(2)}, {20000, Money::FromInt(4)}});
        FAIL() << "refused";
    } catch (const EkxDCError& e) {
        EXPECT_TRUE(e.Message().contains(QStringLiteral("El valor no puede ser superior al campo \"Cantidad Total\" ")));
        EXPECT_TRUE(e.Message().contains(QStringLiteral("20000")));
    }
    EXPECT_TRUE(Contenidos().isEmpty());
    EXPECT_THROW(AgregarLineasEmbalaje(conn.get(), kNota, 10000, {{20000, Money()}}), EkxDCError);
    EXPECT_TRUE(Contenidos().isEmpty());

    AgregarLineasEmbalaje(conn.get(), kNota, 10000, {{10000, Money::FromInt(2)}, {20000, Money::FromInt(3)}});
    EXPECT_EQ(Contenidos().size(), 2);
}

// Prefix 1234567 and the counter's first serial 1: 1, 1234567, 000000001
// and the GS1 check digit 2 (from the right, the digits weighing 3 add up
// to 1+2+4+6+1 = 14, so 42; the others to 1+3+5+7 = 16; 58, and 10 - 8).
const QString kPrimerSSCC = QStringLiteral("112345670000000012");

TEST_F(EmbalajesAlbaranAlta, ConfirmMakesOnePackageOfTheLinesWithContainersAfterTheLastOne)
{
    Embalaje(kNota, 10000);
    Embalaje(kNota, 30000);
    EXPECT_EQ(CrearEmbalaje(conn.get(), contadores.get(), kNota, {{10000, Money()}, {20000, Money()}}), 0);
    EXPECT_EQ(Embalajes().size(), 2);

    EXPECT_EQ(CrearEmbalaje(conn.get(), contadores.get(), kNota, {{10000, Money::FromInt(1)}, {20000, Money()}}), 40000);
    const QStringList embalajes = Embalajes();
    ASSERT_EQ(embalajes.size(), 3);
    EXPECT_EQ(embalajes.at(2), kNota + QStringLiteral("|40000|0|") + kPrimerSSCC);
    EXPECT_EQ(Contenidos().size(), 1);
    EXPECT_TRUE(Contenidos().at(0).startsWith(kNota + QStringLiteral("|40000|10000|1")));
}

// A refused row gives everything back: the package, its rows and the
// counter's step (the next package takes serial 1 again).
TEST_F(EmbalajesAlbaranAlta, ARefusalInConfirmLeavesNothingBehind)
{
    EXPECT_THROW(CrearEmbalaje(conn.get(), contadores.get(), kNota, {{10000, Money::FromInt(1)}, {20000, Money::FromInt(9)}}),
                 EkxDCError);
    EXPECT_TRUE(Embalajes().isEmpty());
    EXPECT_TRUE(Contenidos().isEmpty());
    contadores = Make<masters::TdcContadores>();
    ASSERT_EQ(CrearEmbalaje(conn.get(), contadores.get(), kNota, {{20000, Money::FromInt(3)}}), 10000);
    EXPECT_EQ(Embalajes().at(0).section(u'|', 3), kPrimerSSCC);
}

// A note sent by EDI asks once: No keeps the sending, Yes forgets it.
TEST_F(EmbalajesAlbaran, ANoteSentByEDIAsksBeforeItsPackagesChangeThenForgetsTheSending)
{
    Insert(QStringLiteral("AlbaranesVentasCab"),
           {{"Numero", "C"}, {"Serie", 1}, {"Fecha", QDateTime(QDate(2026, 3, 10), QTime(0, 0))}, {"VenCliente", 10},
            {"FraCliente", 10}, {"Almacen", "ALM"}, {"Centro", "CEN"}, {"GrupoContable", "NAC"}, {"FormaPago", "CON"},
            {"RegimenIVA", 0}, {"Moneda", ""}, {"Cotizacion", 1.0}, {"Estado", 0}, {"EDINumExpedicion", 7},
            {"EDIFechaExpedicion", QDateTime(QDate(2026, 3, 11), QTime(0, 0))}});
    auto cab = Make<TdcAlbaranesVentasCab>();
    ASSERT_TRUE(cab->SelectByPK(Variant(QStringLiteral("C"))));
    QStringList preguntas;
    const auto respuesta = [&](bool si) {
        return [&preguntas, si](const QString& p) {
            preguntas << p;
            return si;
        };
    };
    EXPECT_FALSE(CheckEnvioEDI(*cab, respuesta(false)));
    EXPECT_EQ(Rows(QStringLiteral("SELECT EDINumExpedicion FROM AlbaranesVentasCab WHERE Numero = 'C'")), QStringList{"7"});
    EXPECT_TRUE(CheckEnvioEDI(*cab, respuesta(true)));
    EXPECT_EQ(Rows(QStringLiteral("SELECT EDINumExpedicion, EDIFechaExpedicion FROM AlbaranesVentasCab WHERE Numero = 'C'")),
              QStringList{"<null>|<null>"});
    EXPECT_TRUE(CheckEnvioEDI(*cab, respuesta(false)));
    EXPECT_EQ(preguntas, (QStringList{QStringLiteral("El Albarán ha sido enviado con el sistema EDI. ¿Desea modificarlo?"),
                                      QStringLiteral("El Albarán ha sido enviado con el sistema EDI. ¿Desea modificarlo?")}));
}

TEST(TotalesEmbalaje, UnitsComparedWithoutCaseKeepTheTextMetFirst)
{
    TTotalesEmbalaje t;
    AddTotalEnbalaje(QStringLiteral("UD"), Money::FromInt(2), t);
    AddTotalEnbalaje(QStringLiteral("kg"), Money::FromUnits(15000), t);
    AddTotalEnbalaje(QStringLiteral("ud"), Money::FromInt(3), t);
    ASSERT_EQ(t.Unidades.size(), 2);
    EXPECT_EQ(t.Unidades[0].Unidad, QStringLiteral("UD"));
    EXPECT_EQ(t.Unidades[0].Total, Money::FromInt(5));
    EXPECT_EQ(t.Unidades[1].Unidad, QStringLiteral("kg"));
    EXPECT_EQ(t.Unidades[1].Total, Money::FromUnits(15000));
    EXPECT_EQ(t.Total, Money::FromUnits(65000));
    t.Clear();
    EXPECT_TRUE(t.Unidades.isEmpty());
    EXPECT_EQ(t.Total, Money());
}

// Beyond 100 distinct units a value counts in the grand total only.
TEST(TotalesEmbalaje, The101stUnitCountsInTheGrandTotalOnly)
{
    TTotalesEmbalaje t;
    for (int i = 0; i < 101; ++i) AddTotalEnbalaje(QStringLiteral("U%1").arg(i), Money::FromInt(1), t);
    EXPECT_EQ(t.Unidades.size(), kMaxUnidadesEmbalaje);
    EXPECT_EQ(t.Total, Money::FromInt(101));
}

} // namespace
