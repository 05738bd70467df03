// Duplicating a quote or an order, once per backend: the copy of the
// header, lines and kit components as a new document of the same kind in
// edition, numbered by the kind's counter, in the current company or
// another one, another series or centre; the fields that stay behind; the
// note on the source's comment while it is pending; products missing in the
// other company all listed with nothing written and that company's counter
// untouched; the user's right to the company. The copy runs on the test's
// connection; the rows are read back from the tables.
#include "sales/puDuplicarDocumentoVentas.h"

#include "framework/data/kxDataRights.h"
#include "framework/data/kxExceptions.h"
#include "framework/data/kxIncidences.h"
#include "support/kxTestEmpresa.h"

#include "documentosDbTest.h"

#include <gtest/gtest.h>

using namespace sales;

namespace {

// Each test starts with no source document: it calls Origen for the kind it needs, runs Duplicar,
// then compares what the read helpers return. The kind is 1 for a quote and 2 for an order; it
// fills the TipoDoc column and is passed to the process under test.
class DuplicarDocumentoVentas : public DocumentosDbTest {
protected:
    void SetUp() override
    {
        DocumentosDbTest::SetUp();
        KxAltaEmpresa(*conn, 1, QStringLiteral("Empresa Uno"), QStringLiteral("B11111111"));
        // Only companies 1 and 2 are registered here. The missing-company case relies on there
        // being no company 5.
        KxAltaEmpresa(*conn, 2, QStringLiteral("Empresa Dos"), QStringLiteral("B22222222"));
        // Company 2: its quote and order counters of series 1, customer 1
        // and the warehouse "ALM"; products only where a test adds them.
        for (int clase : {7, 8})
            Exec(QStringLiteral("INSERT INTO Contadores (Empresa, Codigo, Serie, FechaInicio, UltimoUsado) VALUES (2, %1, 1, %2, 'E00040')")
                     .arg(clase)
                     .arg(conn->Dialect().DateTimeLiteral(Dia(2000, 1, 1))));
        // The copied header keeps customer 1, so company 2 needs a customer with that code. The
        // missing-customer case deletes this row again.
        Exec(QStringLiteral("INSERT INTO Clientes (Empresa, Codigo, Nombre, RegimenIVA, FormaPago) VALUES (2, 1, 'Cliente Uno', 0, 'CON')"));
        Exec(QStringLiteral("INSERT INTO Almacenes (Empresa, Codigo, Descripcion) VALUES (2, 'ALM', 'Almacén')"));
        // A second centre of company 1 with its own warehouse.
        Insert(QStringLiteral("Almacenes"), {{"Codigo", "AL2"}, {"Descripcion", "Almacén Dos"}});
        // The centre brings the warehouse "AL2", which differs from the "ALM" of the source, so a
        // copy that kept the old warehouse would show.
        Insert(QStringLiteral("Centros"), {{"Codigo", "CE2"}, {"Descripcion", "Norte"}, {"Almacen", "AL2"}, {"Serie", 2}});
    }
    void TearDown() override
    {
        // The check is installed through a free function and not held by the fixture, so it is
        // taken out here, before the base class tears down.
        SetCompanyRightCheck(nullptr);
        DocumentosDbTest::TearDown();
    }

    // Source "S0007" of the kind, series 1, commented, stamped by user 3 on
    // 2026-03-11, from quote "PR9" with a shop id; line 10000 of 2 x P1 at
    // 5 with a stored amount of 99 and every served, production, purchase
    // and point-of-sale column filled, with one kit component; line 20000
    // of 1 x P2 at 3; line 30000 a text line.
    void Origen(int tipo)
    {
        // The stamps are user 3 and an old date, while the copy runs as user 7. That difference
        // lets the tests tell a kept stamp from a new one.
        NuevoDocumento(tipo, "S0007", 1,
                       {{"Comentario", "Urgente"}, {"Operador", 3}, {"FechaActualizado", Dia(2026, 3, 11)},
                        {"PresupuestoOrigen", "PR9"}, {"eCommerceId", 77}});
        // The stored amount of 99 disagrees with 2 x 5 on purpose: a copied amount would read 99
        // and a recalculated one 10. The other columns hold non-zero values, so any that were
        // carried over would be noticed.
        NuevaLineaDoc(tipo, "S0007", 10000, "P1", "2", "5",
                      {{"Importe", D("99")}, {"UnidadesEnviadas", D("1")}, {"CantEnviada", D("1")}, {"NumeroOP", "OP1"},
                       {"TPVUniVendidas", D("1")}, {"TPVUniTraspasos", D("1")}, {"TPVUniDevueltas", D("1")},
                       {"TPVUniEncargosEsp", D("1")}, {"PedidoCompraNumero", "PC1"}});
        NuevaLineaDoc(tipo, "S0007", 20000, "P2", "1", "3");
        // Inserted directly, with no product and no warehouse. Both columns stay null in a plain
        // copy, but the warehouse is filled when a centre is given.
        Insert(QStringLiteral("DocumentosVentasLin"), {{"TipoDoc", tipo}, {"Numero", "S0007"}, {"Linea", 30000}, {"Descripcion", "Texto"}});
        Insert(QStringLiteral("DocumentosVentasLinComponentes"),
               {{"TipoDoc", tipo}, {"Numero", "S0007"}, {"Linea", 10000}, {"LineaComponente", 10000}, {"Producto", "P2"},
                {"Descripcion", "Pieza"}, {"Cantidad", 1.0}, {"PrecioCoste", D("1")}, {"PrecioVenta", D("2")}, {"Importe", D("2")}});
    }

    // Copies "S0007" of the kind dated 2026-03-20 with the options; true
    // when committed.
    bool Duplicar(int tipo, int empresa = 0, int serie = 0, const QString& centro = QString())
    {
        // A new process for each call, so NuevoNumero and the incidences of an earlier run cannot
        // leak into the next. It borrows the connection, which the fixture keeps.
        proceso = std::make_unique<TpuDuplicarDocumentoVentas>(nullptr, conn.get(), tipo);
        proceso->NumeroOrigen = QStringLiteral("S0007");
        proceso->Fecha = QDate(2026, 3, 20);
        // 0 for the company means the current one, 0 for the series keeps the source's, and an
        // empty centre keeps the source's centre and warehouses.
        proceso->EmpresaDestino = empresa;
        proceso->SerieDestino = serie;
        proceso->Centro = centro;
        // Ejecutar has two ways to fail: it returns false when it has gathered incidences, and it
        // throws when a record is missing or the company is refused. After a throw the lines below
        // do not run, so the list still holds the texts of the previous run.
        const bool ok = proceso->Ejecutar();
        incidencias.clear();
        for (int i = 0; i < proceso->Incidencias().Count(); ++i) incidencias << proceso->Incidencias().GetItem(i).Text;
        return ok;
    }
    // The class is 7 for quotes and 8 for orders. When no counter row matches, value(0) gives an
    // empty string, which differs from every number the tests expect.
    QString Contador(int empresa, int clase, int serie = 1)
    {
        return Rows(QStringLiteral("SELECT UltimoUsado FROM Contadores WHERE Empresa = %1 AND Codigo = %2 AND Serie = %3")
                        .arg(empresa)
                        .arg(clase)
                        .arg(serie))
            .value(0);
    }
    QString Comentario(int empresa, const char* numero)
    {
        return Rows(QStringLiteral("SELECT Comentario FROM DocumentosVentasCab WHERE Empresa = %1 AND Numero = '%2'")
                        .arg(empresa)
                        .arg(QString::fromLatin1(numero)))
            .value(0);
    }
    // Every document but the source, "Empresa|TipoDoc|Numero".
    QStringList Copias()
    {
        // Not limited to one company or kind, so a copy written to the wrong place appears in the
        // list as well.
        return Rows(QStringLiteral("SELECT Empresa, TipoDoc, Numero FROM DocumentosVentasCab WHERE Numero <> 'S0007' "
                                   "ORDER BY Empresa, Numero"));
    }

    // Kept after the run so that a test can read NuevoNumero, also when the copy was not made.
    std::unique_ptr<TpuDuplicarDocumentoVentas> proceso;
    QStringList incidencias;
};

// A quote takes the quote counter (7), an order the order counter (8); the
// current company given as destination is the same as none, and a product
// it lacks is no incidence there.
TEST_F(DuplicarDocumentoVentas, ACopyInTheCurrentCompanyIsANewPendingDocumentOfTheSameKind)
{
    struct Caso {
        int tipo;
        int empresa;
        int contador, otro;
    };
    // The quote runs with company 0 and the order with company 1, which covers both ways of naming
    // the current company.
    for (const Caso& c : {Caso{1, 0, 7, 8}, Caso{2, 1, 8, 7}}) {
        SCOPED_TRACE(c.tipo);
        // Components go first, then lines, then headers, from child to parent. The source is
        // removed too, since the next case needs it rebuilt as the other kind.
        Exec(QStringLiteral("DELETE FROM DocumentosVentasLinComponentes"));
        Exec(QStringLiteral("DELETE FROM DocumentosVentasLin"));
        Exec(QStringLiteral("DELETE FROM DocumentosVentasCab"));
        // Resets the counters of both classes in series 1, so each case expects 00001 for its own
        // kind and 00000 for the other.
        Exec(QStringLiteral("UPDATE Contadores SET UltimoUsado = '00000' WHERE Empresa = 1 AND Serie = 1"));
        Origen(c.tipo);
        // Added here and not in Origen, because in the tests that copy to company 2 this unknown
        // product would be one more incidence.
        NuevaLineaDoc(c.tipo, "S0007", 40000, "NOESTA", "1", "1");
        ASSERT_TRUE(Duplicar(c.tipo, c.empresa)) << incidencias.join(u'\n').toStdString();
        EXPECT_EQ(proceso->NuevoNumero, QStringLiteral("00001"));
        EXPECT_EQ(Contador(1, c.contador), QStringLiteral("00001"));
        EXPECT_EQ(Contador(1, c.otro), QStringLiteral("00000"));

        // The header: copied but for series and number, dated anew, pending,
        // stamped by the current user (7), its comment noting the source.
        EXPECT_EQ(Texto(Rows(QStringLiteral("SELECT Empresa, TipoDoc, Serie, Estado, VenCliente, Almacen, Centro, FormaPago, "
                                            "PresupuestoOrigen, eCommerceId, Operador, Comentario FROM DocumentosVentasCab "
                                            "WHERE Numero = '00001'"))),
                  QStringLiteral("1|%1|1|0|1|ALM|CEN|CON|PR9|77|7|Urgente. Duplicado del Nº: S0007").arg(c.tipo).toStdString());
        // The date is compared by its beginning only, so a time of day after it makes no
        // difference.
        const QStringList fechas =
            Rows(QStringLiteral("SELECT Fecha, FechaCreado FROM DocumentosVentasCab WHERE Numero = '00001'"));
        ASSERT_EQ(fechas.size(), 1);
        EXPECT_TRUE(fechas[0].startsWith(QStringLiteral("20-03-2026"))) << fechas[0].toStdString();
        EXPECT_FALSE(fechas[0].section(u'|', 1).isEmpty());

        // The lines keep their numbers; the amounts are worked out again
        // (2 x 5 = 10, the text line's 0); served quantities, production and purchase orders
        // and point-of-sale figures stay behind.
        EXPECT_EQ(Texto(Rows(QStringLiteral("SELECT Linea, Producto, Almacen, Cantidad, Importe FROM DocumentosVentasLin "
                                            "WHERE Numero = '00001' ORDER BY Linea"))),
                  std::string("10000|P1|ALM|2|10\n20000|P2|ALM|1|3\n30000|<null>|<null>|<null>|0\n40000|NOESTA|ALM|1|1"));
        // A column left behind may come back as null, zero or empty, and all three are accepted.
        // The source holds 1, "OP1" or "PC1" in them, so a copied value fails.
        for (const char* campo : {"UnidadesEnviadas", "CantEnviada", "NumeroOP", "TPVUniVendidas", "TPVUniTraspasos", "TPVUniDevueltas",
                                  "TPVUniEncargosEsp", "PedidoCompraNumero"}) {
            const QString valor = Rows(QStringLiteral("SELECT %1 FROM DocumentosVentasLin WHERE Numero = '00001' AND Linea = 10000")
                                           .arg(QString::fromLatin1(campo)))
                                      .value(0);
            EXPECT_TRUE(valor == QStringLiteral("<null>") || valor == QStringLiteral("0") || valor.isEmpty())
                << campo << " " << valor.toStdString();
        }
        EXPECT_EQ(Texto(Rows(QStringLiteral("SELECT Empresa, TipoDoc, Linea, LineaComponente, Producto, Importe "
                                            "FROM DocumentosVentasLinComponentes WHERE Numero = '00001'"))),
                  QStringLiteral("1|%1|10000|10000|P2|2").arg(c.tipo).toStdString());
    }
}

TEST_F(DuplicarDocumentoVentas, OnlyAPendingSourceNotesTheCopyAndKeepsItsStamps)
{
    struct Caso {
        int estado;
        const char* comentario;
        const char* origenDespues; // empty: unchanged
        const char* copia;
    };
    // Only state 0 changes the source, while the copy gets its note in every state. The separator
    // ". " appears only after existing text: "Ver" becomes "Ver. Duplicado del Nº: S0007", and an
    // empty comment becomes the note alone.
    const Caso casos[] = {
        {0, "", "Generado Duplicado en el Nº: 00001", "Duplicado del Nº: S0007"},
        {0, "Ver", "Ver. Generado Duplicado en el Nº: 00001", "Ver. Duplicado del Nº: S0007"},
        {1, "Ver", "", "Ver. Duplicado del Nº: S0007"},
        {2, "", "", "Duplicado del Nº: S0007"},
    };
    // Created once for all the cases, which is why the deletes in the loop spare "S0007".
    Origen(2);
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.estado);
        Exec(QStringLiteral("DELETE FROM DocumentosVentasLinComponentes WHERE Numero <> 'S0007'"));
        Exec(QStringLiteral("DELETE FROM DocumentosVentasLin WHERE Numero <> 'S0007'"));
        Exec(QStringLiteral("DELETE FROM DocumentosVentasCab WHERE Numero <> 'S0007'"));
        Exec(QStringLiteral("UPDATE Contadores SET UltimoUsado = '00000' WHERE Empresa = 1 AND Codigo = 8 AND Serie = 1"));
        // Sets only the state and the comment. The stamps stay as Origen wrote them, so the check
        // at the end of the loop sees only what the copy did to them.
        Exec(QStringLiteral("UPDATE DocumentosVentasCab SET Estado = %1, Comentario = '%2' WHERE Numero = 'S0007'")
                 .arg(c.estado)
                 .arg(QString::fromLatin1(c.comentario)));
        ASSERT_TRUE(Duplicar(2));
        // An empty origenDespues falls back to the comment the case started with. The expected
        // texts are read as UTF-8 because they contain "º".
        EXPECT_EQ(Comentario(1, "S0007"), QString::fromUtf8(*c.origenDespues ? c.origenDespues : c.comentario));
        EXPECT_EQ(Comentario(1, "00001"), QString::fromUtf8(c.copia));
        // The copy runs as user 7, so a source stamped again while its comment was noted would no
        // longer start with 3.
        const QStringList sello = Rows(QStringLiteral("SELECT Operador, FechaActualizado FROM DocumentosVentasCab WHERE Numero = 'S0007'"));
        ASSERT_EQ(sello.size(), 1);
        EXPECT_TRUE(sello[0].startsWith(QStringLiteral("3|11-03-2026"))) << sello[0].toStdString();
    }
}

TEST_F(DuplicarDocumentoVentas, AnotherSeriesAndCentreGiveTheSeriesNumberAndTheCentresWarehouseOnEveryLine)
{
    Origen(1);
    // The spaces around the centre are deliberate: it must be found, and stored in the header, as
    // "CE2".
    ASSERT_TRUE(Duplicar(1, 0, 2, QStringLiteral(" CE2 ")));
    EXPECT_EQ(proceso->NuevoNumero, QStringLiteral("B00001"));
    EXPECT_EQ(Contador(1, 7), QStringLiteral("00000"));
    // The number comes from the counter of series 2 for the same class 7, while the series 1
    // counter checked above does not move.
    EXPECT_EQ(Contador(1, 7, 2), QStringLiteral("B00001"));
    EXPECT_EQ(Texto(Rows(QStringLiteral("SELECT Serie, Almacen, Centro FROM DocumentosVentasCab WHERE Numero = 'B00001'"))),
              std::string("2|AL2|CE2"));
    EXPECT_EQ(Texto(Rows(QStringLiteral("SELECT Linea, Almacen FROM DocumentosVentasLin WHERE Numero = 'B00001' ORDER BY Linea"))),
              std::string("10000|AL2\n20000|AL2\n30000|AL2"));
}

TEST_F(DuplicarDocumentoVentas, ACopyIntoAnotherCompanyTakesThatCompanysCounter)
{
    Origen(2);
    // Both products of the source must exist in company 2. Without them the run returns false, as
    // the next test shows.
    for (const char* producto : {"P1", "P2"})
        Exec(QStringLiteral("INSERT INTO Productos (Empresa, Codigo, Nombre, TipoIVA) VALUES (2, '%1', '%1', 'G21')")
                 .arg(QString::fromLatin1(producto)));
    // The first 2 is the kind (order) and the second the destination company.
    ASSERT_TRUE(Duplicar(2, 2)) << incidencias.join(u'\n').toStdString();
    // Company 2's counter stood at E00040, so the next number is E00041 with the prefix kept.
    // Company 1 would have given 00001.
    EXPECT_EQ(proceso->NuevoNumero, QStringLiteral("E00041"));
    EXPECT_EQ(Contador(2, 8), QStringLiteral("E00041"));
    EXPECT_EQ(Contador(1, 8), QStringLiteral("00000"));
    EXPECT_EQ(Texto(Copias()), std::string("2|2|E00041"));
    EXPECT_EQ(Rows(QStringLiteral("SELECT Linea FROM DocumentosVentasLin WHERE Empresa = 2 AND Numero = 'E00041'")).size(), 3);
    EXPECT_EQ(Texto(Rows(QStringLiteral("SELECT Empresa, Numero FROM DocumentosVentasLinComponentes WHERE Numero <> 'S0007'"))),
              std::string("2|E00041"));
    // Writing into company 2 must not leave it as the session's current company.
    EXPECT_EQ(CurrentCompany(), 1);
}

TEST_F(DuplicarDocumentoVentas, TwoProductsMissingInTheOtherCompanyAreListedAndNothingIsWritten)
{
    Origen(2);
    // Missing products do not throw: the run goes on to collect them all and then returns false.
    EXPECT_FALSE(Duplicar(2, 2));
    ASSERT_EQ(incidencias.size(), 2) << incidencias.join(u'\n').toStdString();
    EXPECT_TRUE(incidencias[0].contains(QStringLiteral("\"P1\"")) && incidencias[0].contains(QStringLiteral("(De la Empresa: 2)")))
        << incidencias[0].toStdString();
    EXPECT_TRUE(incidencias[1].contains(QStringLiteral("\"P2\""))) << incidencias[1].toStdString();
    EXPECT_TRUE(proceso->NuevoNumero.isEmpty());
    EXPECT_TRUE(Copias().isEmpty());
    EXPECT_TRUE(Rows(QStringLiteral("SELECT Numero FROM DocumentosVentasLin WHERE Numero <> 'S0007'")).isEmpty());
    EXPECT_TRUE(Rows(QStringLiteral("SELECT Numero FROM DocumentosVentasLinComponentes WHERE Numero <> 'S0007'")).isEmpty());
    // The counter is checked as well as the tables, since a number taken by a refused copy would
    // leave a gap in company 2's sequence.
    EXPECT_EQ(Contador(2, 8), QStringLiteral("E00040"));
    EXPECT_EQ(Comentario(1, "S0007"), QStringLiteral("Urgente"));
}

TEST_F(DuplicarDocumentoVentas, AMissingSourceCompanyCustomerOrCentreStopsTheCopyWithNothingWritten)
{
    struct Caso {
        const char* nombre;
        const char* origen;
        int empresa;
        const char* centro;
        const char* falta;
    };
    // Each case breaks one lookup, and falta is the text that the error must contain to show which
    // one failed. Company 2 also lacks P1 and P2, so the customer case shows that the missing
    // customer throws before a list of products is returned.
    const Caso casos[] = {
        {"source", "S0008", 0, "", "S0008"},
        {"company", "S0007", 5, "", "\"5\""},
        {"customer", "S0007", 2, "", "(De la Empresa: 2)"},
        {"centre", "S0007", 0, "CE9", "\"CE9\""},
    };
    Origen(2);
    // Affects only the customer case, the one that copies into company 2.
    Exec(QStringLiteral("DELETE FROM Clientes WHERE Empresa = 2"));
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        // Built here and not through Duplicar, which fixes the source number at "S0007".
        proceso = std::make_unique<TpuDuplicarDocumentoVentas>(nullptr, conn.get(), 2);
        proceso->NumeroOrigen = QString::fromLatin1(c.origen);
        proceso->EmpresaDestino = c.empresa;
        proceso->Centro = QString::fromLatin1(c.centro);
        try {
            proceso->Ejecutar();
            // Reached whenever Ejecutar returns, with true or false. The failure is not fatal, so
            // the checks below and the remaining cases still run.
            ADD_FAILURE() << "no error";
        } catch (const EkxDCRecordNotFound& e) {
            EXPECT_TRUE(e.Message().contains(QString::fromLatin1(c.falta))) << e.Message().toStdString();
        }
        EXPECT_TRUE(Copias().isEmpty());
        EXPECT_EQ(Contador(1, 8), QStringLiteral("00000"));
        EXPECT_EQ(Contador(2, 8), QStringLiteral("E00040"));
        EXPECT_EQ(Comentario(1, "S0007"), QStringLiteral("Urgente"));
    }
}

TEST_F(DuplicarDocumentoVentas, ACompanyTheUsersGroupMayNotOpenIsRefused)
{
    Origen(2);
    // With the products in place, the right to the company is the only obstacle left to this copy.
    for (const char* producto : {"P1", "P2"})
        Exec(QStringLiteral("INSERT INTO Productos (Empresa, Codigo, Nombre, TipoIVA) VALUES (2, '%1', '%1', 'G21')")
                 .arg(QString::fromLatin1(producto)));
    Session().UserLoggedIn = true;
    // Refuses company 2 alone, so the current company stays permitted. TearDown removes the check.
    SetCompanyRightCheck([](int empresa) { return empresa != 2; });
    try {
        Duplicar(2, 2);
        ADD_FAILURE() << "no error";
    } catch (const EkxException& e) {
        // The whole message is compared, so an EkxException raised for another reason does not
        // pass as the refusal.
        EXPECT_EQ(e.Message(), kDuplicarEmpresaSinPermiso);
    }
    EXPECT_TRUE(Copias().isEmpty());
    EXPECT_EQ(Contador(2, 8), QStringLiteral("E00040"));
    EXPECT_EQ(Comentario(1, "S0007"), QStringLiteral("Urgente"));
}

} // namespace
