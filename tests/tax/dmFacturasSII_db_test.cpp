// The VAT books as the SII road reads them, on both backends: the invoices,
// bases and cash-basis movements pending for the agency by filter, the
// agency's kinds and classes of a book invoice, and the pending list of
// the sending window.
#include "framework/data/kxDialect.h"
#include "framework/data/kxFields.h"
#include "framework/data/kxMessages.h"
#include "tax/dmFacturasSII.h"
#include "taxDatabase.h"

#include <QDateTime>
#include <optional>

using namespace tax;

namespace {

// One book invoice of the fixture.
struct TFactura {
    // 0 is the received book and 1 the issued one, as stored in Libro; the filters of the queries
    // below count differently (0 both, 1 received, 2 issued).
    int libro;
    int numero;
    QDateTime fecha;
    int tipo;
    // An empty optional is stored as NULL, which the pending queries take like state 0.
    std::optional<int> estado;   // SII_Estado
    std::optional<int> hacienda; // SII_EstadoHacienda
    const char* documento;
    const char* nif = "B95000001";
    int tipoNIF = 1;
    const char* pais = "ES";
    const char* hasta = "";
    int naturaleza = 0;
    // The selections are given no company, so a row of company 2 checks that they keep to company
    // 1.
    int empresa = 1;
};

// Midnight unless told otherwise; the hour matters for the row at 23:30 on the last day of a
// range, which a comparison with that day's midnight would lose.
QDateTime F(int m, int d, int h = 0, int min = 0) { return QDateTime(QDate(2026, m, d), QTime(h, min)); }

class FacturasSII : public TaxDatabase {
protected:
    // Writes the header straight by SQL, so that states, NULLs and odd tax numbers reach the table
    // without a component's rules changing or refusing them. Texts go between quotes as they are,
    // so a fixture value must hold no apostrophe.
    void Alta(const TFactura& f)
    {
        auto n = [](const std::optional<int>& v) { return v ? QString::number(*v) : QStringLiteral("NULL"); };
        // Each backend writes a date-time its own way, so the dialect builds the literal; %4 puts
        // it in both Fecha and FechaEmision.
        const QString fecha = conn->Dialect().DateTimeLiteral(f.fecha);
        // The arg calls fill the placeholders in ascending number, so their order must follow the
        // column list; %3 serves twice, giving invoice 2 the name "Nombre 2". The amount is 100 *
        // number + book, so issued invoice 4 totals 401.
        conn->ExecuteDirect(
            QStringLiteral("INSERT INTO ZEVFacturasCab (Empresa, Ejercicio, Libro, Numero, Fecha, FechaEmision, Tipo, "
                           "Documento, Nombre, NIF, TipoNIF, Pais, HastaDocumento, Naturaleza, SII_Estado, "
                           "SII_EstadoHacienda, ImporteFactura) VALUES (%1, 2026, %2, %3, %4, %4, %5, '%6', 'Nombre %3', "
                           "'%7', %8, '%9', '%10', %11, %12, %13, %14)")
                .arg(f.empresa)
                .arg(f.libro)
                .arg(f.numero)
                .arg(fecha)
                .arg(f.tipo)
                .arg(QString::fromUtf8(f.documento), QString::fromUtf8(f.nif))
                .arg(f.tipoNIF)
                .arg(QString::fromUtf8(f.pais), QString::fromUtf8(f.hasta))
                .arg(f.naturaleza)
                .arg(n(f.estado), n(f.hacienda))
                .arg(100 * f.numero + f.libro));
    }
    // The book's March: received 1-5 and issued 1-6 (see each line).
    void Marzo()
    {
        // Numbers and documents disagree: issued 5 (V0) has the day of issued 4 (V4) but sorts
        // first by document, and both come before issued 1, a day later.
        for (const TFactura& f : {
                 TFactura{0, 1, F(3, 1), 0, 0, std::nullopt, "A1"},
                 TFactura{0, 2, F(3, 2), 3, 1, 2, "A2", "B95000001", 1, ""},
                 TFactura{0, 3, F(3, 31, 23, 30), 0, 2, 1, "A3"}, // the last minutes of the month
                 TFactura{0, 4, F(3, 15), 0, 3, 1, "A4"},          // registered
                 TFactura{0, 5, F(4, 1), 0, 0, std::nullopt, "A5"}, // April
                 TFactura{1, 1, F(3, 5), 0, 0, std::nullopt, "V1"},
                 TFactura{1, 2, F(3, 5), 2, 0, std::nullopt, "V2"}, // self-charged: never sent
                 TFactura{1, 3, F(3, 6), 6, 1, std::nullopt, "V3"}, // self-charged: never sent
                 TFactura{1, 4, F(3, 4), 0, 1, 2, "V4"},
                 TFactura{1, 5, F(3, 4), 0, std::nullopt, std::nullopt, "V0"}, // never written: to register
                 TFactura{1, 6, F(3, 10), 1, 4, std::nullopt, "V6"},           // not needed
                 TFactura{1, 7, F(3, 10), 0, 0, std::nullopt, "V7", "B95000001", 1, "ES", "", 0, 2}, // another company
             })
            Alta(f);
    }
    // Reduces a result to "book|number" keys, with one more field if asked, so that rows and their
    // order are compared at once. It takes a component or a bare dataset, as both offer the same
    // walk, and leaves the cursor past the last row.
    template <class DC>
    static QStringList Claves(DC& dc, const char* extra = nullptr)
    {
        QStringList out;
        for (dc.First(); !dc.Eof(); dc.Next()) {
            QString k = dc.FieldByName(QStringLiteral("Libro"))->AsString() + u'|' +
                        dc.FieldByName(QStringLiteral("Numero"))->AsString();
            if (extra) k += u'|' + dc.FieldByName(QString::fromLatin1(extra))->AsString();
            out << k;
        }
        return out;
    }
};

TEST_F(FacturasSII, PendingInvoicesOfEachFilterInBookDateAndDocumentOrder)
{
    Marzo();
    struct Case {
        // Three filters, each with 0 for no restriction. libro: 1 received, 2 issued. tipo: 1 for
        // state 0 or NULL, 2 for state 1, 3 for state 2. hacienda: 1 for agency state 2, 2 for the
        // rest, NULL included.
        quint8 libro, tipo, hacienda;
        // Both days are included, the last one whole. A null first date leaves the start open, and
        // 9999-12-31 serves as an end with no real limit.
        QDate desde, hasta;
        // Sorted by book, then date, then document. For March, 0|4 and 1|6 are missing by their
        // states 3 and 4, 1|2 and 1|3 by their kinds, 1|7 by its company and 0|5 by its date.
        QStringList expected;
    } const cases[] = {
        {0, 0, 0, {2026, 3, 1}, {2026, 3, 31}, {"0|1", "0|2", "0|3", "1|5", "1|4", "1|1"}},
        {1, 0, 0, {2026, 3, 1}, {2026, 3, 31}, {"0|1", "0|2", "0|3"}},
        {2, 0, 0, {2026, 3, 1}, {2026, 3, 31}, {"1|5", "1|4", "1|1"}},
        {0, 1, 0, {2026, 3, 1}, {2026, 3, 31}, {"0|1", "1|5", "1|1"}},
        {0, 2, 0, {2026, 3, 1}, {2026, 3, 31}, {"0|2", "1|4"}},
        {0, 3, 0, {2026, 3, 1}, {2026, 3, 31}, {"0|3"}},
        {0, 0, 1, {2026, 3, 1}, {2026, 3, 31}, {"0|2", "1|4"}},
        {0, 0, 2, {2026, 3, 1}, {2026, 3, 31}, {"0|1", "0|3", "1|5", "1|1"}},
        {0, 0, 0, {2026, 3, 31}, {2026, 3, 31}, {"0|3"}},
        {0, 0, 0, {}, {2026, 3, 3}, {"0|1", "0|2"}},
        {1, 1, 0, {2026, 3, 2}, {9999, 12, 31}, {"0|5"}},
    };
    std::unique_ptr<TdcZEVFacturasCabSII> cab(CreateDataComponent<TdcZEVFacturasCabSII>(nullptr, conn.get()));
    for (const Case& c : cases) {
        // One component serves all the cases, so each selection must replace the previous one
        // entirely, filters included.
        cab->SelectPendientes(c.libro, c.tipo, c.hacienda, c.desde, c.hasta);
        EXPECT_EQ(Claves(*cab), c.expected) << int(c.libro) << int(c.tipo) << int(c.hacienda)
                                            << c.desde.toString().toStdString();
    }
    // The period whatever the SII state, the self-charged kinds left out.
    cab->SelectPeriodo(0, QDate(2026, 3, 1), QDate(2026, 3, 31));
    // Registered 0|4 and not-needed 1|6 are back, as the state no longer counts; 0|4 of the 15th
    // goes before 0|3 of the 31st.
    EXPECT_EQ(Claves(*cab), (QStringList{"0|1", "0|2", "0|4", "0|3", "1|5", "1|4", "1|1", "1|6"}));
}

TEST_F(FacturasSII, BaseLinesOfThePendingInvoicesWalkedOneInvoiceAtATime)
{
    Marzo();
    Sql("INSERT INTO ZEVFacturasIVA (Empresa, Ejercicio, Libro, Numero, Lin, Base, PorcIVA, CuotaIVA) VALUES "
        "(1, 2026, 0, 1, 20000, 50, 10, 5), (1, 2026, 0, 1, 10000, 100, 21, 21), (1, 2026, 0, 4, 10000, 70, 21, 14.7), "
        "(1, 2026, 1, 1, 10000, 30, 4, 1.2), (1, 2026, 1, 2, 10000, 40, 21, 8.4), (2, 2026, 1, 7, 10000, 9, 21, 1.89)");
    std::unique_ptr<TdcZEVFacturasIVASII> bases(CreateDataComponent<TdcZEVFacturasIVASII>(nullptr, conn.get()));
    bases->SelectPendientes(0, 0, 0, QDate(2026, 3, 1), QDate(2026, 3, 31));
    EXPECT_EQ(Claves(*bases, "Lin"), (QStringList{"0|1|10000", "0|1|20000", "1|1|10000"}));
    // The issued invoice is looked for before the received one, against the order of the rows, so
    // a search that went only forward would miss 0|1.
    struct Case {
        int libro, numero;
        QStringList lines;
    } const cases[] = {{1, 1, {"30"}}, {0, 1, {"100", "50"}}, {1, 2, {}}, {0, 4, {}}};
    for (const Case& c : cases) {
        QStringList lines;
        for (bool l = bases->FiltrarFactura(2026, c.libro, c.numero); l && bases->EnFactura(); bases->Next())
            lines << bases->FieldByName(QStringLiteral("Base"))->AsString();
        EXPECT_EQ(lines, c.lines) << c.libro << "|" << c.numero;
    }
    // A new selection forgets the invoices of the last one.
    bases->SelectPeriodo(1, QDate(2026, 3, 1), QDate(2026, 3, 31));
    // Filter 1 is the received book, and by period a registered invoice counts too, so 0|4 enters
    // and 1|1 goes.
    EXPECT_EQ(Claves(*bases, "Lin"), (QStringList{"0|1|10000", "0|1|20000", "0|4|10000"}));
    EXPECT_TRUE(bases->FiltrarFactura(2026, 0, 4));
    EXPECT_FALSE(bases->FiltrarFactura(2026, 1, 1));
    // A failed search must leave no invoice current, although 0|4 was found just before; otherwise
    // a walk would go on with the wrong invoice's lines.
    EXPECT_FALSE(bases->EnFactura());
}

TEST_F(FacturasSII, CashBasisMovementsOfInvoicesAlreadySent)
{
    Marzo();
    // The movements fall in April and May while the range asked for is March: the dates select the
    // invoice, not its payments.
    const QString abril = conn->Dialect().DateTimeLiteral(F(4, 2));
    const QString mayo = conn->Dialect().DateTimeLiteral(F(5, 2));
    // Received invoice 2 gets its lines out of order and one of them already registered; NULL in
    // the movement of issued 4 counts as pending, like 0.
    conn->ExecuteDirect(
        QStringLiteral("INSERT INTO ZEVFacturasIVACaja (Empresa, Ejercicio, Libro, Numero, Lin, Fecha, Importe, Base, IVA, "
                       "Medio, SII_Estado) VALUES "
                       "(1, 2026, 0, 1, 10000, %1, 121, 100, 21, 1, 0), "     // invoice not sent yet
                       "(1, 2026, 0, 2, 20000, %2, 60.5, 50, 10.5, 1, 0), "
                       "(1, 2026, 0, 2, 10000, %1, 60.5, 50, 10.5, 1, 0), "
                       "(1, 2026, 0, 2, 30000, %1, 1, 1, 0, 1, 3), "          // registered
                       "(1, 2026, 1, 4, 10000, %1, 242, 200, 42, 1, NULL), "  // never written
                       "(2, 2026, 1, 7, 10000, %1, 5, 5, 0, 1, 0)")
            .arg(abril, mayo));
    std::unique_ptr<TdcZEVFacturasIVACajaSIIConsulta> caja(
        CreateDataComponent<TdcZEVFacturasIVACajaSIIConsulta>(nullptr, conn.get()));
    caja->SelectPendientes(0, QDate(2026, 3, 1), QDate(2026, 3, 31));
    EXPECT_EQ(Claves(*caja, "Lin"), (QStringList{"0|2|10000", "0|2|20000", "1|4|10000"}));
    // Claves left the cursor at the end, so the first row has to be made current again.
    caja->First();
    // Document, name and issue date are not in the movement's own insert: they come from the
    // invoice's header.
    EXPECT_EQ(caja->FieldByName(QStringLiteral("Documento"))->AsString(), u"A2");
    EXPECT_EQ(caja->FieldByName(QStringLiteral("Nombre"))->AsString(), u"Nombre 2");
    EXPECT_EQ(caja->FieldByName(QStringLiteral("FechaEmision"))->AsDateTime().date(), QDate(2026, 3, 2));
    EXPECT_EQ(caja->FieldByName(QStringLiteral("FechaEmision"))->DisplayLabel(), u"Fecha Emisión");
    std::unique_ptr<TdcZEVFacturasIVACajaSII> issued(CreateDataComponent<TdcZEVFacturasIVACajaSII>(nullptr, conn.get()));
    // Filter 2 keeps the issued book, which leaves one of the three movements above.
    issued->SelectPendientes(2, QDate(2026, 3, 1), QDate(2026, 3, 31));
    EXPECT_EQ(Claves(*issued, "Lin"), QStringList{"1|4|10000"});
}

// The kind and class of each invoice as the agency knows them; a kind that
// is not sent, or the other book's class, is refused with the invoice's key.
TEST_F(FacturasSII, KindsAndClassesOfBookInvoices)
{
    using namespace taxlib;
    struct Case {
        TFactura f;
        // R1 wins when Naturaleza is 1. Received kind 3 is F5 with a blank or Spanish country,
        // spaces and case ignored, and F6 with FR. An issued invoice of kind 0 with neither NIF
        // nor TipoNIF is F2, or F4 with a non-blank HastaDocumento; either of the two keeps it F1.
        const char* tipoFra;
        // An int, to hold either book's enum; empty in the rows with an error. Received kinds 3
        // and 10 split by country: customs for Spain, supplier for FR.
        std::optional<int> clase; // TClaseFacturaEmitida or TClaseFacturaRecibida
        // Set for received kind 5 and issued kinds 2 and 6. The SII kind is F1 even there, so it
        // is the class call that refuses.
        const char* error;        // refused class
    } const cases[] = {
        {{0, 1, F(3, 1), 0, 0, {}, "R-1"}, "F1", cfrComun, nullptr},
        {{0, 2, F(3, 1), 1, 0, {}, "R-2"}, "F1", cfrComun, nullptr},
        {{0, 3, F(3, 1), 4, 0, {}, "R-3"}, "F1", cfrComun, nullptr},
        {{0, 4, F(3, 1), 2, 0, {}, "R-4"}, "F1", cfrIntracomunitaria, nullptr},
        {{0, 5, F(3, 1), 9, 0, {}, "R-5"}, "F1", cfrIntracomunitaria, nullptr},
        {{0, 6, F(3, 1), 3, 0, {}, "R-6", "B1", 1, ""}, "F5", cfrImportacionAduana, nullptr},
        {{0, 7, F(3, 1), 3, 0, {}, "R-7", "B1", 1, " es"}, "F5", cfrImportacionAduana, nullptr},
        {{0, 8, F(3, 1), 3, 0, {}, "R-8", "X1", 2, "FR"}, "F6", cfrImportacionProveedor, nullptr},
        {{0, 9, F(3, 1), 10, 0, {}, "R-9", "X1", 2, "FR"}, "F1", cfrImportacionProveedor, nullptr},
        {{0, 10, F(3, 1), 10, 0, {}, "R-10"}, "F1", cfrImportacionAduana, nullptr},
        {{0, 11, F(3, 1), 6, 0, {}, "R-11"}, "F1", cfrInversionSujetoPasivo, nullptr},
        {{0, 12, F(3, 1), 7, 0, {}, "R-12"}, "F1", cfrCriterioCaja, nullptr},
        {{0, 13, F(3, 1), 8, 0, {}, "R-13"}, "F1", cfrAgenciasViaje, nullptr},
        {{0, 14, F(3, 1), 5, 0, {}, "R-14"}, "F1", {}, "Tipo de Factura no habilitado para enviar al sistema SII"},
        {{0, 15, F(3, 1), 0, 0, {}, "R-15", "B1", 1, "ES", "", 1}, "R1", cfrComun, nullptr},
        {{1, 1, F(3, 1), 0, 0, {}, "E-1"}, "F1", cfeComun, nullptr},
        {{1, 2, F(3, 1), 1, 0, {}, "E-2"}, "F1", cfeExenta, nullptr},
        {{1, 3, F(3, 1), 3, 0, {}, "E-3"}, "F1", cfeExportacion, nullptr},
        {{1, 4, F(3, 1), 4, 0, {}, "E-4"}, "F1", cfeIntracomunitaria, nullptr},
        {{1, 5, F(3, 1), 5, 0, {}, "E-5"}, "F1", cfeInversionSujetoPasivo, nullptr},
        {{1, 6, F(3, 1), 7, 0, {}, "E-6"}, "F1", cfeCriterioCaja, nullptr},
        {{1, 7, F(3, 1), 8, 0, {}, "E-7"}, "F1", cfeAgenciasViaje, nullptr},
        {{1, 8, F(3, 1), 2, 0, {}, "E-8"}, "F1", {}, "Tipo de Factura no habilitado para enviar al sistema SII"},
        {{1, 9, F(3, 1), 6, 0, {}, "E-9"}, "F1", {}, "Tipo de Factura no habilitado para enviar al sistema SII"},
        {{1, 10, F(3, 1), 0, 0, {}, "E-10", "", 0, "", "E-19"}, "F4", cfeComun, nullptr},
        {{1, 11, F(3, 1), 0, 0, {}, "E-11", "", 0, "", "  "}, "F2", cfeComun, nullptr},
        {{1, 12, F(3, 1), 0, 0, {}, "E-12", "B1", 0, ""}, "F1", cfeComun, nullptr},
        {{1, 13, F(3, 1), 0, 0, {}, "E-13", "", 1, ""}, "F1", cfeComun, nullptr},
        {{1, 14, F(3, 1), 0, 0, {}, "E-14", "", 0, "", "", 1}, "R1", cfeComun, nullptr},
        {{1, 15, F(3, 1), 3, 0, {}, "E-15", "X1", 2, ""}, "F1", cfeExportacion, nullptr},
    };
    for (const Case& c : cases) Alta(c.f);
    std::unique_ptr<TdcZEVFacturasCabSII> cab(CreateDataComponent<TdcZEVFacturasCabSII>(nullptr, conn.get()));
    for (const Case& c : cases) {
        // The key is year, book and number, without company. The test must stop if the row is not
        // found, as the calls below read the current one.
        ASSERT_TRUE(cab->SelectByPK(Variant(VariantList{2026, c.f.libro, c.f.numero})));
        const QString doc = QString::fromUtf8(c.f.documento);
        EXPECT_EQ(cab->GetTipoFacturaSII(), QString::fromLatin1(c.tipoFra)) << c.f.documento;
        const QString key = QStringLiteral(" {Clave:2026|%1|%2}").arg(c.f.libro).arg(c.f.numero);
        // For the first row the refusal ends in "Documento: R-1 - Nombre 1 {Clave:2026|0|1}".
        const QString tail = QStringLiteral("\r\n Documento: %1 - Nombre %2").arg(doc).arg(c.f.numero) + key;
        // The other book's class is refused.
        const bool emitida = c.f.libro == 1;
        // Received kind 2, which the issued book refuses as a kind, still gets the message about
        // the book here, so the book is checked before the kind.
        EXPECT_EQ(Refused([&] { emitida ? cab->GetClaseFacturaRecibida() : cab->GetClaseFacturaEmitida(); }),
                  (emitida ? QStringLiteral("El Libro debe ser de Compra") : QStringLiteral("El Libro debe ser de Venta")) +
                      tail)
            << c.f.documento;
        if (c.error) {
            EXPECT_EQ(Refused([&] { emitida ? cab->GetClaseFacturaEmitida() : cab->GetClaseFacturaRecibida(); }),
                      QString::fromUtf8(c.error) + tail)
                << c.f.documento;
        } else {
            const int clase = emitida ? int(cab->GetClaseFacturaEmitida()) : int(cab->GetClaseFacturaRecibida());
            EXPECT_EQ(clase, *c.clase) << c.f.documento;
        }
    }
}

TEST_F(FacturasSII, PendingListLoadsLocatesAndRefreshesItsRows)
{
    Marzo();
    std::unique_ptr<TdcFacturasPendientesEnvioSII> lista(new TdcFacturasPendientesEnvioSII(nullptr, conn.get()));
    lista->Cargar(0, 0, 0, QDate(2026, 3, 1), QDate(2026, 3, 31));
    TDataSet* ds = lista->DataSet();
    EXPECT_EQ(Claves(*ds, "Documento"), (QStringList{"0|1|A1", "0|2|A2", "0|3|A3", "1|5|V0", "1|4|V4", "1|1|V1"}));
    EXPECT_EQ(ds->FieldByName(QStringLiteral("SII_Estado"))->DisplayLabel(),
              QStringLiteral("Estado ") + MessageApplicationTitle());
    EXPECT_EQ(ds->FieldByName(QStringLiteral("SII_EstadoHacienda"))->DisplayLabel(), u"Estado Hacienda");
    EXPECT_EQ(ds->FieldByName(QStringLiteral("Incidencia"))->DisplayLabel(), u"Incidencia");
    EXPECT_EQ(ds->FieldByName(QStringLiteral("Incidencia"))->DisplayWidth(), 50);
    EXPECT_EQ(ds->FieldByName(QStringLiteral("Documento"))->DisplayWidth(), 10);

    // The key is text, year|book|number; finding it makes the row current, and the fields read
    // below are that row's.
    ASSERT_TRUE(lista->Localizar(QStringLiteral("2026|1|4")));
    EXPECT_EQ(ds->FieldByName(QStringLiteral("NIF"))->AsString(), u"B95000001");
    EXPECT_EQ(ds->FieldByName(QStringLiteral("ImporteFactura"))->AsString(), u"401");
    EXPECT_EQ(ds->FieldByName(QStringLiteral("SII_Estado"))->AsInteger(), 1);
    EXPECT_EQ(ds->FieldByName(QStringLiteral("SII_EstadoHacienda"))->AsInteger(), 2);
    // Issued 2 is in the table but self-charged, so not in the list; the next key lacks its number
    // and must find nothing rather than the first row that begins so.
    EXPECT_FALSE(lista->Localizar(QStringLiteral("2026|1|2")));
    EXPECT_FALSE(lista->Localizar(QStringLiteral("2026|1")));

    // A changed invoice is read again; a deleted one leaves the list.
    Sql("UPDATE ZEVFacturasCab SET Nombre = 'Otro Nombre', SII_Estado = 3 WHERE Empresa = 1 AND Libro = 0 AND Numero = 1");
    Sql("DELETE FROM ZEVFacturasCab WHERE Empresa = 1 AND Libro = 0 AND Numero = 2");
    ASSERT_TRUE(lista->Localizar(QStringLiteral("2026|0|1")));
    // State 3 would keep the invoice out of a new load, yet a refresh only updates the row: it
    // stays in the list with its new state.
    lista->Refrescar();
    EXPECT_EQ(ds->FieldByName(QStringLiteral("Nombre"))->AsString(), u"Otro Nombre");
    EXPECT_EQ(ds->FieldByName(QStringLiteral("SII_Estado"))->AsInteger(), 3);
    // The list still holds the deleted invoice until its row is refreshed, and Refrescar works on
    // the current row, hence the search before each call.
    ASSERT_TRUE(lista->Localizar(QStringLiteral("2026|0|2")));
    lista->Refrescar();
    EXPECT_EQ(Claves(*ds), (QStringList{"0|1", "0|3", "1|5", "1|4", "1|1"}));

    // Loading again starts from an empty list.
    lista->Cargar(1, 3, 0, QDate(2026, 3, 1), QDate(2026, 3, 31));
    // The received book with SII state 2 leaves just 0|3; a row left over from the first load
    // would show here.
    EXPECT_EQ(Claves(*ds), QStringList{"0|3"});
}

} // namespace
