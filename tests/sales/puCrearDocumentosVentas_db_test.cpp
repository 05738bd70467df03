// The creation services of delivery notes, quotes and orders, once per
// backend, used as other areas use them: inside the caller's transaction,
// the caller posting the header and every line it gets back.
#include "sales/puCrearDocumentosVentas.h"

#include "framework/data/kxDBConnection.h"
#include "framework/data/kxExceptions.h"
#include "masters/qzRegistroEmpresaActiva.h"
#include "products/productsOptions.h"
#include "sales/dmAlbaranesVentas.h"
#include "sales/dmDocumentosVentas.h"

#include "support/kxTestEmpresa.h"
#include "support/kxTestQuestions.h"

#include "documentosDbTest.h"
#include "rechazosDocumentos.h"

#include <functional>
#include <string>

using namespace sales;
using rechazos::Empieza;
using rechazos::Rechazo;

namespace {

// Fixture for the creation services. It gives the active company and the warehouses values that
// differ from one another, so that a field read back tells which default filled it. The tests
// build their services on the base fixture's owner and connection.
class CrearDocumentosVentas : public DocumentosDbTest {
protected:
    void SetUp() override
    {
        DocumentosDbTest::SetUp();
        masters::TqzRegistroEmpresaActiva& r = masters::RegistroEmpresaActiva();
        // Company defaults for lines that bring none of their own: a line without product and
        // without a VAT type comes back with R10, and the note lines read back carry the group GP.
        r.TipoIVA = QStringLiteral("R10");
        r.GrupoContableProd = QStringLiteral("GP");
        // CENT is named as the central warehouse and is distinct from ALM, so a header or line
        // showing CENT took it from this option and not from an argument.
        Insert(QStringLiteral("Almacenes"), {{"Codigo", "CENT"}, {"Descripcion", "Central"}});
        products::ProductsOptions().AlmacenCentral = QStringLiteral("CENT");
        // Customers 5 and 6 are there to be refused, one blocked and one inactive. Customer 7 is
        // accepted, but its accounting group EXP differs from the NAC of customer 1, which shows
        // that the header takes the group from the customer.
        AltaCliente(5, "Bloqueado", 0, {{"Bloqueado", 1}});
        AltaCliente(6, "De baja", 0, {{"Estatus", 1}});
        AltaCliente(7, "Exportador", 0, {{"GrupoContable", "EXP"}});
    }
    void TearDown() override
    {
        DocumentosDbTest::TearDown();
    }
    static QString T(const char* texto) { return QString::fromLatin1(texto); }

    // An order or quote header of customer 1 with the invoiced customer and
    // the payment the header's copy of the customer gives (set here: the
    // copy is not this service's).
    static TkxDataComponent* Completar(TkxDataComponent* cab)
    {
        // Hands back the same component, so a call can go straight on to Post.
        cab->FieldByName(T("FraCliente"))->SetAsInteger(1);
        cab->FieldByName(T("FormaPago"))->SetAsString(T("CON"));
        return cab;
    }
    // The work inside one transaction of the test's connection, committed.
    void EnTransaccion(const std::function<void()>& trabajo)
    {
        conn->BeginTrans();
        // A failure in the work or in the commit rolls back and is thrown again: the test still
        // sees the error, and the connection does not stay inside a half-done transaction.
        try {
            trabajo();
            conn->CommitTrans();
        } catch (...) {
            conn->RollbackTrans();
            throw;
        }
    }

};

// ------------------------------------------------------------ refusals

TEST_F(CrearDocumentosVentas, BlockedInactiveAndMissingCustomersAreRefused)
{
    // The same two services serve all the cases, so each must also be usable again after a
    // refusal.
    TpuAlbaranVenta albaranes(&owner, conn.get());
    TpuDocumentoVenta documentos(&owner, conn.get());
    const QDate fecha(2026, 3, 10);
    struct TCaso {
        int Cliente;
        const char* Error;
    } casos[] = {
        {5, "EStop:Cliente Bloqueado: 5"},
        {6, "EStop:Este Cliente esta de Baja.: 6"},
        {99, "EkxDCRecordNotFound:"},
    };
    // The customer is the second argument of NuevoAlbaran but the fourth of NuevoDocumento, after
    // kind, series and the confirmation flag. The comparison is by prefix: for customer 99 just
    // the exception class is fixed, not its message.
    for (const TCaso& caso : casos) {
        const std::string nota = Rechazo([&] { albaranes.NuevoAlbaran(1, caso.Cliente, false, fecha); });
        EXPECT_TRUE(Empieza(nota, caso.Error)) << caso.Cliente << ": " << nota;
        const std::string pedido = Rechazo([&] { documentos.NuevoDocumento(2, 1, false, caso.Cliente, fecha); });
        EXPECT_TRUE(Empieza(pedido, caso.Error)) << caso.Cliente << ": " << pedido;
    }
    // A refused document must not use up a number. Counters 8 (orders) and 9 (notes) are still at
    // 00000, and as the test opens no transaction here, no rollback of its own can have put them
    // back. Both values are equal, so the query needs no order.
    EXPECT_EQ(Rows(QStringLiteral("SELECT UltimoUsado FROM Contadores WHERE Codigo IN (8, 9) AND Serie = 1")).join(u' '),
              QStringLiteral("00000 00000"));
}

TEST_F(CrearDocumentosVentas, TheCustomersWarningIsAskedOnlyWhenTheCallerWantsIt)
{
    Exec(QStringLiteral("UPDATE Clientes SET MensajeAviso = 'Paga tarde' WHERE Codigo = 1"));
    TpuAlbaranVenta albaranes(&owner, conn.get());
    TpuDocumentoVenta documentos(&owner, conn.get());
    // Without confirmation the warning is not asked, even though an answer is waiting. With it
    // there is one question: option 0 ends in an EAbort with no message, option 1 lets the header
    // be created.
    struct TCaso {
        bool Confirmar;
        int Respuesta; // option chosen: 0 "&Cancelar", 1 "&Continuar"
        const char* Error;
        int Preguntas;
    } casos[] = {{false, 0, "", 0}, {true, 0, "EAbort:", 1}, {true, 1, "", 1}};
    for (const TCaso& caso : casos) {
        for (int documento = 0; documento < 2; ++documento) {
            // A fresh script for each document, so that Asked counts the questions of this call
            // alone.
            TkxScriptedQuestions q;
            q.Answers = {caso.Respuesta};
            const std::string error = Rechazo([&] {
                // The two services return different component types. Casting one branch to the
                // common base gives the conditional expression a single type.
                TkxDataComponent* cab = documento == 0
                                            ? static_cast<TkxDataComponent*>(albaranes.NuevoAlbaran(1, 1, caso.Confirmar, QDate(2026, 3, 10)))
                                            : documentos.NuevoDocumento(2, 1, caso.Confirmar, 1, QDate(2026, 3, 10));
                // Reached when the header was granted. The pending insert is dropped, as nothing
                // is to be stored.
                cab->Cancel();
            });
            EXPECT_EQ(error, caso.Error) << caso.Confirmar << caso.Respuesta << documento;
            EXPECT_EQ(q.Asked.size(), caso.Preguntas) << caso.Confirmar << caso.Respuesta << documento;
        }
    }
}

TEST_F(CrearDocumentosVentas, ADeliveryNoteInsideTheProtectedStockPeriodIsRefusedButAnOrderIsNot)
{
    // The date stored in the company's record, as the company editor keeps it.
    KxPeriodoProtegido(*conn, 1, QDate(2026, 3, 31));
    TpuAlbaranVenta albaranes(&owner, conn.get());
    // 10 March lies before the protected date of 31 March, so the note is refused.
    const std::string error = Rechazo([&] { albaranes.NuevoAlbaran(1, 1, false, QDate(2026, 3, 10)); });
    EXPECT_EQ(error, "EStop:Periodo Bloqueado: No se Permite Modificar o Realizar nuevos movimientos de Almacen "
                     "con fecha inferior al 31-03-2026");
    // The limit is strict: a note dated on 31 March itself is accepted, like one of the day after.
    for (const QDate& fecha : {QDate(2026, 3, 31), QDate(2026, 4, 1)}) {
        EXPECT_EQ(Rechazo([&] { albaranes.NuevoAlbaran(1, 1, false, fecha); }), "") << fecha.toString(Qt::ISODate).toStdString();
        albaranes.Cab()->Cancel();
    }
    TpuDocumentoVenta documentos(&owner, conn.get());
    EXPECT_EQ(Rechazo([&] { documentos.NuevoDocumento(2, 1, false, 1, QDate(2026, 3, 10)); }), "");
    documentos.Cab()->Cancel();
}

// ------------------------------------------------------------ headers

TEST_F(CrearDocumentosVentas, TheHeaderTakesItsNumberCentreGroupAndTheCentralWarehouse)
{
    // Each counter starts from a value of its own, so the number obtained tells which one was
    // used: 8 gives 00041 to the order, 7 gives 00071 to the quote and 9 gives 00091 to the note.
    // Series 2 is left alone and starts at B00001.
    Exec(QStringLiteral("UPDATE Contadores SET UltimoUsado = '00040' WHERE Codigo = 8 AND Serie = 1"));
    Exec(QStringLiteral("UPDATE Contadores SET UltimoUsado = '00070' WHERE Codigo = 7 AND Serie = 1"));
    Exec(QStringLiteral("UPDATE Contadores SET UltimoUsado = '00090' WHERE Codigo = 9 AND Serie = 1"));
    TpuAlbaranVenta albaranes(&owner, conn.get());
    TpuDocumentoVenta documentos(&owner, conn.get());
    struct TCaso {
        const char* Nombre;
        std::function<TkxDataComponent*()> Nuevo;
        const char* Numero;
        const char* Grupo;
    } casos[] = {
        {"nota", [&] { return static_cast<TkxDataComponent*>(albaranes.NuevoAlbaran(1, 1, false, QDate(2026, 3, 10))); }, "00091", "NAC"},
        {"presupuesto", [&] { return static_cast<TkxDataComponent*>(documentos.NuevoDocumento(1, 1, false, 1, QDate(2026, 3, 10))); },
         "00071", "NAC"},
        {"pedido", [&] { return static_cast<TkxDataComponent*>(documentos.NuevoDocumento(2, 1, false, 7, QDate(2026, 3, 10))); },
         "00041", "EXP"},
        {"pedido B", [&] { return static_cast<TkxDataComponent*>(documentos.NuevoDocumento(2, 2, false, 1, QDate(2026, 3, 10))); },
         "B00001", "NAC"},
    };
    for (const TCaso& caso : casos) {
        TkxDataComponent* cab = caso.Nuevo();
        // The header comes back still in insert state, with its number already assigned. Posting
        // it is left to the caller.
        ASSERT_EQ(cab->GetState(), TDataSetState::Insert) << caso.Nombre;
        EXPECT_EQ(cab->FieldByName(T("Numero"))->AsString(), T(caso.Numero)) << caso.Nombre;
        EXPECT_EQ(cab->FieldByName(T("Centro"))->AsString(), T("CEN")) << caso.Nombre;
        EXPECT_EQ(cab->FieldByName(T("GrupoContable"))->AsString(), T(caso.Grupo)) << caso.Nombre;
        EXPECT_EQ(cab->FieldByName(T("Almacen"))->AsString(), T("CENT")) << caso.Nombre;
        EXPECT_EQ(cab->FieldByName(T("Estado"))->AsInteger(), 0) << caso.Nombre;
        EXPECT_EQ(cab->FieldByName(T("Fecha"))->AsDateTime().date(), QDate(2026, 3, 10)) << caso.Nombre;
        cab->Cancel();
    }
}

// ------------------------------------------------------------ lines

TEST_F(CrearDocumentosVentas, NoteLinesTakeTheProductsVATAndTheGivenTextOnlyWithoutProduct)
{
    TpuAlbaranVenta servicio(&owner, conn.get());
    QString numero;
    // Customer 2 is in the surcharge regime (1).
    EnTransaccion([&] {
        // The number can be read before the header is posted, since it is set when the insert is
        // opened. It is kept to find the lines afterwards.
        numero = servicio.NuevoAlbaran(1, 2, false, QDate(2026, 3, 10))->FieldByName(T("Numero"))->AsString();
        servicio.Cab()->Post();
        const Money uno = D("1"), dos = D("2");
        // With a product, the given text and the VAT type S4 give way to the product's own: the
        // row reads P10 and R10. The amount is 2 x 10 = 20 less 5 %, that is 19.
        servicio.AddLinea(T("P10"), T(""), T(""), T(""), T("Otro texto"), T(""), dos, dos, dos, D("10"), D("5"), Money(), Money(), T("S4"))
            ->Post();
        // Without a product the given text, warehouse, VAT type and manual cost are all kept:
        // Portes, ALM, S4 with 4 % and a surcharge of 0.5, cost 3.
        servicio.AddLinea(T(""), T(""), T(""), T(""), T("Portes"), T("ALM"), uno, uno, uno, D("7"), Money(), Money(), D("3"), T("S4"))
            ->Post();
        // Neither product, warehouse nor VAT type: the line falls back on CENT and R10.
        servicio.AddLinea(T(""), T(""), T(""), T(""), T("Embalaje"), T(""), uno, uno, uno, D("2"), Money(), Money(), Money(), T(""))
            ->Post();
        servicio.AddTexto(T("Gracias"));
    });
    EXPECT_EQ(Texto(Rows(QStringLiteral("SELECT Linea, COALESCE(Producto, '') AS Producto, Descripcion, Almacen, TipoIVA, IVA, RE, Cantidad, "
                                        "PrecioVenta, COALESCE(DtoLinea1, 0) AS DtoLinea1, Importe, COALESCE(PrecioCosteManualDL, 0) AS PrecioCosteManualDL, GrupoContable "
                                        "FROM AlbaranesVentasLin WHERE Numero = '%1' ORDER BY Linea")
                             .arg(numero))),
              "10000|P10|P10|CENT|R10|10|1.4|2|10|5|19|0|GP\n"
              "20000||Portes|ALM|S4|4|0.5|1|7|0|7|3|GP\n"
              "30000||Embalaje|CENT|R10|10|1.4|1|2|0|2|0|GP\n"
              "40000||Gracias|CENT|R10|10|1.4|0|0|0|0|0|GP");
}

TEST_F(CrearDocumentosVentas, EveryNewDocumentNumbersItsLinesFrom10000Again)
{
    TpuAlbaranVenta albaranes(&owner, conn.get());
    TpuDocumentoVenta documentos(&owner, conn.get());
    const Money uno = D("1");
    EnTransaccion([&] {
        // Notes and orders are interleaved, two of each, so each service has to keep its own line
        // count and start it again with every new header.
        for (int n = 0; n < 2; ++n) {
            albaranes.NuevoAlbaran(1, 1, false, QDate(2026, 3, 10))->Post();
            // The order is dated 12 March, two days after the note, and its lines must carry that
            // day as their delivery date.
            Completar(documentos.NuevoDocumento(2, 1, false, 1, QDate(2026, 3, 12)))->Post();
            for (int i = 0; i < 2; ++i) {
                albaranes.AddLinea(T(""), T(""), T(""), T(""), T("x"), T(""), uno, uno, uno, uno, Money(), Money(), Money(), T(""))->Post();
                documentos.AddLinea(T(""), T(""), T(""), T(""), T("x"), T(""), uno, uno, uno, uno, Money(), Money(), Money(), T(""))->Post();
            }
        }
    });
    EXPECT_EQ(Texto(Rows(QStringLiteral("SELECT Numero, Linea FROM AlbaranesVentasLin ORDER BY Numero, Linea"))),
              "00001|10000\n00001|20000\n00002|10000\n00002|20000");
    // Order lines carry the kind and the delivery date of their header.
    EXPECT_EQ(Texto(Rows(QStringLiteral("SELECT TipoDoc, Numero, Linea, Cantidad, CantAFacturar, Unidades "
                                        "FROM DocumentosVentasLin ORDER BY Numero, Linea"))),
              "2|00001|10000|1|1|1\n2|00001|20000|1|1|1\n2|00002|10000|1|1|1\n2|00002|20000|1|1|1");
    auto lin = Make<TdcDocumentosVentasLin>();
    lin->SelectAll(QStringLiteral("Numero, Linea"));
    // The query above has already shown that there are four order lines, so this loop cannot pass
    // by finding none.
    for (lin->First(); !lin->Eof(); lin->Next())
        EXPECT_EQ(lin->FieldByName(T("FechaEntrega"))->AsDateTime().date(), QDate(2026, 3, 12));
}

TEST_F(CrearDocumentosVentas, SearchedPricesGiveProductLinesTheTariffAndOtherLinesNoPrice)
{
    // With the price search on, the price and discount passed in are ignored: P21 gives 2 x 9 = 18
    // and the line without product stays at 0. With it off they are used: 2 x 12 less 10 % is
    // 21.6, and 2 x 50 less 10 % is 90.
    struct TCaso {
        bool CalcularPrecios;
        const char* Lineas;
    } casos[] = {
        // Customer 1 buys at tariff "T1": P21 at 9.00.
        {true, "10000|P21|9|0|18\n20000||0|0|0"},
        {false, "10000|P21|12|10|21.6\n20000||50|10|90"},
    };
    for (const TCaso& caso : casos) {
        TpuAlbaranVenta servicio(&owner, conn.get());
        // Set before the lines are added, as it decides how each of them is priced.
        servicio.CalcularPrecios = caso.CalcularPrecios;
        QString numero;
        const Money dos = D("2");
        EnTransaccion([&] {
            numero = servicio.NuevoAlbaran(1, 1, false, QDate(2026, 3, 10))->FieldByName(T("Numero"))->AsString();
            servicio.Cab()->Post();
            for (const char* producto : {"P21", ""})
                servicio.AddLinea(T(producto), T(""), T(""), T(""), T("Libre"), T(""), dos, dos, dos,
                                  producto[0] ? D("12") : D("50"), D("10"), Money(), Money(), T(""))
                    ->Post();
        });
        // The note of the first case stays committed, so the rows are narrowed to the number of
        // this one.
        EXPECT_EQ(Texto(Rows(QStringLiteral("SELECT Linea, COALESCE(Producto, '') AS Producto, COALESCE(PrecioVenta, 0) AS PrecioVenta, "
                                            "COALESCE(DtoLinea1, 0) AS DtoLinea1, COALESCE(Importe, 0) AS Importe "
                                            "FROM AlbaranesVentasLin WHERE Numero = '%1' ORDER BY Linea")
                                 .arg(numero))),
                  caso.Lineas)
            << caso.CalcularPrecios;
    }
}

TEST_F(CrearDocumentosVentas, TheServicesLeaveTheTransactionToTheCaller)
{
    TpuAlbaranVenta albaranes(&owner, conn.get());
    TpuDocumentoVenta documentos(&owner, conn.get());
    const Money uno = D("1");
    // Opened by hand instead of through EnTransaccion, which would commit, because this work has
    // to end in a rollback.
    conn->BeginTrans();
    albaranes.NuevoAlbaran(1, 1, false, QDate(2026, 3, 10))->Post();
    albaranes.AddLinea(T("P21"), T(""), T(""), T(""), T(""), T(""), uno, uno, uno, uno, Money(), Money(), Money(), T(""))->Post();
    albaranes.AddTexto(T("Texto"));
    Completar(documentos.NuevoDocumento(1, 1, false, 1, QDate(2026, 3, 10)))->Post();
    documentos.AddLinea(T(""), T(""), T(""), T(""), T("x"), T(""), uno, uno, uno, uno, Money(), Money(), Money(), T(""))->Post();
    // Still open after headers, lines and a text from both services: none of these calls has ended
    // the caller's transaction.
    ASSERT_TRUE(conn->InTransaction());
    conn->RollbackTrans();
    for (const char* tabla : {"AlbaranesVentasCab", "AlbaranesVentasLin", "DocumentosVentasCab", "DocumentosVentasLin"})
        EXPECT_EQ(Rows(QStringLiteral("SELECT COUNT(*) FROM %1").arg(T(tabla))), QStringList{T("0")}) << tabla;
    // The numbers were drawn inside the same transaction, so the rollback returns them too:
    // counter 7 of the quote and counter 9 of the note are back at 00000.
    EXPECT_EQ(Rows(QStringLiteral("SELECT UltimoUsado FROM Contadores WHERE Codigo IN (7, 9) AND Serie = 1")).join(u' '),
              QStringLiteral("00000 00000"));
}

} // namespace
