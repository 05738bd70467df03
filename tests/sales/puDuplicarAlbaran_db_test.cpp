// Duplicating a delivery note, once per backend: the copy of the header,
// lines and kit components as a new note in edition, in the current
// company or another one, another series or centre; the notes on both
// comments; the checks in the destination company (products, warehouses,
// stock, the user's right to the company) that leave nothing written when
// they fail. The copy runs on the test's connection; the rows are read back
// from the tables.
#include "sales/puDuplicarAlbaran.h"

#include "framework/data/kxDataRights.h"
#include "framework/data/kxExceptions.h"
#include "framework/data/kxIncidences.h"
#include "stock/qzStock.h"
#include "support/kxTestEmpresa.h"

#include "documentosDbTest.h"

#include <gtest/gtest.h>

using namespace sales;

namespace {

class DuplicarAlbaran : public DocumentosDbTest {
protected:
    void SetUp() override
    {
        DocumentosDbTest::SetUp();
        KxAltaEmpresa(*conn, 1, QStringLiteral("Empresa Uno"), QStringLiteral("B11111111"));
        KxAltaEmpresa(*conn, 2, QStringLiteral("Empresa Dos"), QStringLiteral("B22222222"));
        // Company 2: its own counter, customer 1 and the warehouse "ALM";
        // products only where a test adds them.
        InsertEn(2, "Contadores", {{"Codigo", 9}, {"Serie", 1}, {"FechaInicio", Dia(2000, 1, 1)}, {"UltimoUsado", "E00040"}});
        InsertEn(2, "Clientes", {{"Codigo", 1}, {"Nombre", "Cliente Uno"}, {"RegimenIVA", 0}, {"FormaPago", "CON"}});
        InsertEn(2, "Almacenes", {{"Codigo", "ALM"}, {"Descripcion", "Almacén"}});
        // A second centre of company 1 with its own warehouse.
        Insert(QStringLiteral("Almacenes"), {{"Codigo", "AL2"}, {"Descripcion", "Almacén Dos"}});
        Insert(QStringLiteral("Centros"), {{"Codigo", "CE2"}, {"Descripcion", "Norte"}, {"Almacen", "AL2"}, {"Serie", 2}});

        // The source: note "S0007" of series 1, with a comment, stamped by
        // user 3 on 2026-03-11, linked to its origin; line 10000 of 2 x P1
        // (2 to invoice) at 5, stored amount 99, with a kit component and
        // every pending and origin column filled; line 20000 a text line.
        NuevoAlbaran("S0007", 1,
                     {{"Comentario", "Urgente"}, {"Operador", 3}, {"FechaActualizado", Dia(2026, 3, 11)},
                      {"VinculoOrigen", 1}, {"VinculoDocumento", "PED 12"}, {"NumFactura", "F0003"}, {"ImpresoPackingList", 1}});
        NuevaLinea("S0007", 10000, "P1", "2", "5", "99",
                   {{"CantAFacturar", D("2")}, {"UnidadesPdtes", D("2")}, {"CantPdte", D("2")}, {"EnvasesPdtes", 2.0}, {"VinculoOrigen", 1},
                    {"NumeroOP", "OP1"}, {"NumPresupuesto", "PR1"}, {"NumPedido", "PE1"}});
        NuevaLinea("S0007", 20000, "", "0", "0", "0", {{"Descripcion", "Texto"}});
        Insert(QStringLiteral("AlbaranesVentasLinComponentes"),
               {{"Numero", "S0007"}, {"Linea", 10000}, {"LineaComponente", 10000}, {"Producto", "P2"}, {"Descripcion", "Pieza"}, {"Cantidad", D("1")},
                {"PrecioCoste", D("1")}, {"PrecioVenta", D("2")}, {"Importe", D("2")}});
    }
    void TearDown() override
    {
        SetCompanyRightCheck(nullptr);
        DocumentosDbTest::TearDown();
    }

    // Copies "S0007" dated 2026-03-20 with the options; true when committed.
    bool Duplicar(int empresa = 0, int serie = 0, const QString& centro = QString())
    {
        proceso = std::make_unique<TpuDuplicarAlbaran>(nullptr, conn.get());
        proceso->NumeroOrigen = QStringLiteral("S0007");
        proceso->Fecha = QDate(2026, 3, 20);
        proceso->EmpresaDestino = empresa;
        proceso->SerieDestino = serie;
        proceso->Centro = centro;
        const bool ok = proceso->Ejecutar();
        incidencias.clear();
        for (int i = 0; i < proceso->Incidencias().Count(); ++i) incidencias << proceso->Incidencias().GetItem(i).Text;
        return ok;
    }
    QString Contador(int empresa, int serie)
    {
        return Rows(QStringLiteral("SELECT UltimoUsado FROM Contadores WHERE Empresa = %1 AND Codigo = 9 AND Serie = %2")
                        .arg(empresa)
                        .arg(serie))
            .value(0);
    }
    QString Comentario(int empresa, const QString& numero)
    {
        return Rows(QStringLiteral("SELECT Comentario FROM AlbaranesVentasCab WHERE Empresa = %1 AND Numero = '%2'").arg(empresa).arg(numero))
            .value(0);
    }
    // Every note but the source, "Empresa|Numero".
    QStringList Copias()
    {
        return Rows(QStringLiteral("SELECT Empresa, Numero FROM AlbaranesVentasCab WHERE Numero <> 'S0007' ORDER BY Empresa, Numero"));
    }
    QStringList LineasDe(int empresa, const QString& numero)
    {
        return Rows(QStringLiteral("SELECT Linea, Producto, Almacen, Unidades, Importe FROM AlbaranesVentasLin "
                                   "WHERE Empresa = %1 AND Numero = '%2' ORDER BY Linea")
                        .arg(empresa)
                        .arg(numero));
    }

    std::unique_ptr<TpuDuplicarAlbaran> proceso;
    QStringList incidencias;
};

TEST_F(DuplicarAlbaran, ACopyInTheCurrentCompanyIsANewNoteInEditionWithTheSourcesLinesAndComponents)
{
    ASSERT_TRUE(Duplicar());
    EXPECT_EQ(proceso->NuevoNumero, QStringLiteral("00001"));
    EXPECT_EQ(Contador(1, 1), QStringLiteral("00001"));

    // The header: copied but for its number and origin links, dated anew,
    // in edition, stamped by the current user (7), its comment noting the
    // source.
    EXPECT_EQ(Texto(Rows(QStringLiteral("SELECT Empresa, Serie, Estado, VenCliente, Almacen, Centro, FormaPago, Operador, "
                                        "VinculoOrigen, VinculoDocumento, NumFactura, ImpresoPackingList, Comentario "
                                        "FROM AlbaranesVentasCab WHERE Numero = '00001'"))),
              std::string("1|1|0|1|ALM|CEN|CON|7|<null>|<null>|<null>|<null>|Urgente. Duplicado del Nº: S0007"));
    const QStringList fecha = Rows(QStringLiteral("SELECT Fecha FROM AlbaranesVentasCab WHERE Numero = '00001'"));
    ASSERT_EQ(fecha.size(), 1);
    EXPECT_TRUE(fecha[0].startsWith(QStringLiteral("20-03-2026"))) << fecha[0].toStdString();

    // The source notes the copy and keeps its stamps.
    EXPECT_EQ(Comentario(1, QStringLiteral("S0007")), QString::fromUtf8("Urgente. Generado Duplicado en al Nº: 00001"));
    const QStringList sello = Rows(QStringLiteral("SELECT Operador, FechaActualizado FROM AlbaranesVentasCab WHERE Numero = 'S0007'"));
    ASSERT_EQ(sello.size(), 1);
    EXPECT_TRUE(sello[0].startsWith(QStringLiteral("3|11-03-2026"))) << sello[0].toStdString();

    // The lines keep their numbers and the order's number; the pending
    // quantities, the origin link, the production order and the quote are
    // not copied; the amount is worked out again (2 x 5).
    const QStringList lineas = LineasDe(1, QStringLiteral("00001"));
    ASSERT_EQ(lineas.size(), 2);
    EXPECT_TRUE(lineas[0].startsWith(QStringLiteral("10000|P1|ALM|2"))) << lineas[0].toStdString();
    EXPECT_EQ(Money::FromSqlText(lineas[0].section(u'|', 4))->ToDouble(), 10.0) << lineas[0].toStdString();
    EXPECT_TRUE(lineas[1].startsWith(QStringLiteral("20000|"))) << lineas[1].toStdString();
    EXPECT_EQ(Texto(Rows(QStringLiteral("SELECT NumPedido, UnidadesPdtes, CantPdte, EnvasesPdtes, VinculoOrigen, NumeroOP, "
                                        "NumPresupuesto FROM AlbaranesVentasLin WHERE Numero = '00001' AND Linea = 10000"))),
              std::string("PE1|<null>|<null>|<null>|<null>|<null>|<null>"));
    EXPECT_EQ(Texto(Rows(QStringLiteral("SELECT Empresa, Linea, LineaComponente, Producto FROM AlbaranesVentasLinComponentes "
                                        "WHERE Numero = '00001'"))),
              std::string("1|10000|10000|P2"));
}

TEST_F(DuplicarAlbaran, TheSourcesCommentIsNotedOnlyWhileItIsNeitherInvoicedNorInHistory)
{
    struct Caso {
        int estado;
        const char* comentario;
        const char* origenDespues; // empty: unchanged
        const char* copia;
    };
    const Caso casos[] = {
        {0, "", "Generado Duplicado en al Nº: 00001", "Duplicado del Nº: S0007"},
        {1, "Ver", "Ver. Generado Duplicado en al Nº: 00001", "Ver. Duplicado del Nº: S0007"},
        {2, "Ver", "", "Ver. Duplicado del Nº: S0007"},
        {3, "", "", "Duplicado del Nº: S0007"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.estado);
        Exec(QStringLiteral("DELETE FROM AlbaranesVentasLinComponentes WHERE Numero <> 'S0007'"));
        Exec(QStringLiteral("DELETE FROM AlbaranesVentasLin WHERE Numero <> 'S0007'"));
        Exec(QStringLiteral("DELETE FROM AlbaranesVentasCab WHERE Numero <> 'S0007'"));
        Exec(QStringLiteral("UPDATE Contadores SET UltimoUsado = '00000' WHERE Empresa = 1 AND Codigo = 9 AND Serie = 1"));
        Exec(QStringLiteral("UPDATE AlbaranesVentasCab SET Estado = %1, Comentario = '%2' WHERE Numero = 'S0007'")
                 .arg(c.estado)
                 .arg(QString::fromLatin1(c.comentario)));
        ASSERT_TRUE(Duplicar());
        const QString origen = QString::fromUtf8(*c.origenDespues ? c.origenDespues : c.comentario);
        EXPECT_EQ(Comentario(1, QStringLiteral("S0007")), origen);
        EXPECT_EQ(Comentario(1, QStringLiteral("00001")), QString::fromUtf8(c.copia));
    }
}

// A note duplicated again and again keeps its comment within the column's
// 100 characters: the newest note whole, the earlier text cut at its end.
TEST_F(DuplicarAlbaran, TheSourcesCommentStaysWithinItsColumn)
{
    const QString largo = QString(90, u'x');
    Exec(QStringLiteral("UPDATE AlbaranesVentasCab SET Estado = 0, Comentario = '%1' WHERE Numero = 'S0007'").arg(largo));
    ASSERT_TRUE(Duplicar());
    ASSERT_TRUE(Duplicar());
    // 100 - ". " - "Generado Duplicado en al Nº: 00002" (34) = 64 characters of the earlier text.
    const QString nota = QString::fromUtf8("Generado Duplicado en al Nº: 00002");
    EXPECT_EQ(Comentario(1, QStringLiteral("S0007")), QString(64, u'x') + QStringLiteral(". ") + nota);
    EXPECT_EQ(Comentario(1, QStringLiteral("00002")).size(), 100);
}

TEST_F(DuplicarAlbaran, AnotherSeriesAndCentreGiveTheSeriesNumberAndTheCentresWarehouseOnEveryLine)
{
    ASSERT_TRUE(Duplicar(0, 2, QStringLiteral(" CE2 ")));
    EXPECT_EQ(proceso->NuevoNumero, QStringLiteral("B00001"));
    EXPECT_EQ(Contador(1, 1), QStringLiteral("00000"));
    EXPECT_EQ(Texto(Rows(QStringLiteral("SELECT Serie, Almacen, Centro FROM AlbaranesVentasCab WHERE Numero = 'B00001'"))),
              std::string("2|AL2|CE2"));
    EXPECT_EQ(Texto(Rows(QStringLiteral("SELECT Linea, Almacen FROM AlbaranesVentasLin WHERE Numero = 'B00001' ORDER BY Linea"))),
              std::string("10000|AL2\n20000|AL2"));
}

TEST_F(DuplicarAlbaran, ACopyIntoAnotherCompanyTakesThatCompanysCounterAndLeavesTheCurrentOne)
{
    InsertEn(2, "Productos", {{"Codigo", "P1"}, {"Nombre", "P1"}, {"TipoIVA", "G21"}});
    ASSERT_TRUE(Duplicar(2));
    EXPECT_EQ(proceso->NuevoNumero, QStringLiteral("E00041"));
    EXPECT_EQ(Contador(2, 1), QStringLiteral("E00041"));
    EXPECT_EQ(Contador(1, 1), QStringLiteral("00000"));
    EXPECT_EQ(Texto(Copias()), std::string("2|E00041"));
    EXPECT_EQ(LineasDe(2, QStringLiteral("E00041")).size(), 2);
    EXPECT_EQ(Texto(Rows(QStringLiteral("SELECT Empresa, Numero FROM AlbaranesVentasLinComponentes WHERE Numero <> 'S0007'"))),
              std::string("2|E00041"));
    EXPECT_EQ(CurrentCompany(), 1);
}

TEST_F(DuplicarAlbaran, ProductsAndWarehousesMissingInTheOtherCompanyAreAllListedAndNothingIsWritten)
{
    // P1 and P2 are no products of company 2, nor "AL2" one of its warehouses.
    NuevaLinea("S0007", 30000, "P2", "1", "3", "3", {{"Almacen", "AL2"}});
    EXPECT_FALSE(Duplicar(2));
    ASSERT_EQ(incidencias.size(), 3) << incidencias.join(u'\n').toStdString();
    EXPECT_TRUE(incidencias[0].contains(QStringLiteral("\"P1\"")) && incidencias[0].contains(QStringLiteral("(De la Empresa: 2)")))
        << incidencias[0].toStdString();
    EXPECT_TRUE(incidencias[1].contains(QStringLiteral("\"AL2\""))) << incidencias[1].toStdString();
    EXPECT_TRUE(incidencias[2].contains(QStringLiteral("\"P2\""))) << incidencias[2].toStdString();
    EXPECT_TRUE(proceso->NuevoNumero.isEmpty());
    EXPECT_TRUE(Copias().isEmpty());
    EXPECT_TRUE(Rows(QStringLiteral("SELECT Numero FROM AlbaranesVentasLin WHERE Numero <> 'S0007'")).isEmpty());
    EXPECT_EQ(Contador(2, 1), QStringLiteral("E00040"));
    EXPECT_EQ(Comentario(1, QStringLiteral("S0007")), QStringLiteral("Urgente"));
}

TEST_F(DuplicarAlbaran, TheStockIsCheckedInTheDestinationCompany)
{
    // P1 is blocked in company 2 only; a line without units is not checked.
    InsertEn(2, "Productos", {{"Codigo", "P1"}, {"Nombre", "P1"}, {"TipoIVA", "G21"}, {"Bloqueado", 1}});
    struct Caso {
        const char* unidades;
        bool copiado;
    };
    for (const Caso& c : {Caso{"2", false}, Caso{"0", true}}) {
        SCOPED_TRACE(c.unidades);
        Exec(QStringLiteral("UPDATE AlbaranesVentasLin SET Unidades = %1, Cantidad = %1, PrecioVenta = 0 WHERE Numero = 'S0007' "
                            "AND Linea = 10000")
                 .arg(QString::fromLatin1(c.unidades)));
        EXPECT_EQ(Duplicar(2), c.copiado);
        EXPECT_EQ(CurrentCompany(), 1);
        if (c.copiado) {
            EXPECT_TRUE(incidencias.isEmpty());
            EXPECT_EQ(Texto(Copias()), std::string("2|E00041"));
        } else {
            ASSERT_EQ(incidencias.size(), 1);
            EXPECT_TRUE(incidencias[0].startsWith(stock::kStockProductoBloqueado)) << incidencias[0].toStdString();
            EXPECT_TRUE(Copias().isEmpty());
            EXPECT_EQ(Contador(2, 1), QStringLiteral("E00040"));
        }
    }
}

TEST_F(DuplicarAlbaran, AMissingCompanyCustomerOrCentreStopsTheCopyWithNothingWritten)
{
    struct Caso {
        const char* nombre;
        int empresa;
        const char* centro;
        const char* falta;
    };
    const Caso casos[] = {
        {"company", 5, "", "\"5\""},
        {"customer", 2, "", "(De la Empresa: 2)"},
        {"centre", 0, "CE9", "\"CE9\""},
    };
    Exec(QStringLiteral("DELETE FROM Clientes WHERE Empresa = 2"));
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        try {
            Duplicar(c.empresa, 0, QString::fromLatin1(c.centro));
            ADD_FAILURE() << "no error";
        } catch (const EkxDCRecordNotFound& e) {
            EXPECT_TRUE(e.Message().contains(QString::fromLatin1(c.falta))) << e.Message().toStdString();
        }
        EXPECT_TRUE(Copias().isEmpty());
        EXPECT_EQ(Contador(1, 1), QStringLiteral("00000"));
        EXPECT_EQ(Contador(2, 1), QStringLiteral("E00040"));
        EXPECT_EQ(Comentario(1, QStringLiteral("S0007")), QStringLiteral("Urgente"));
    }
}

TEST_F(DuplicarAlbaran, ACompanyTheUsersGroupMayNotOpenIsRefused)
{
    InsertEn(2, "Productos", {{"Codigo", "P1"}, {"Nombre", "P1"}, {"TipoIVA", "G21"}});
    Session().UserLoggedIn = true;
    SetCompanyRightCheck([](int empresa) { return empresa != 2; });
    try {
        Duplicar(2);
        ADD_FAILURE() << "no error";
    } catch (const EkxException& e) {
        EXPECT_EQ(e.Message(), kDuplicarEmpresaSinPermiso);
    }
    EXPECT_TRUE(Copias().isEmpty());
    EXPECT_EQ(Contador(2, 1), QStringLiteral("E00040"));
    EXPECT_EQ(Comentario(1, QStringLiteral("S0007")), QStringLiteral("Urgente"));
}

} // namespace
