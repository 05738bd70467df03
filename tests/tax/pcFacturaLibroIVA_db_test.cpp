// The rules of a VAT-book invoice without its window, once per backend:
// the register number drawn from the year's counter of its book as the
// header is written, the cash-basis split of a payment, the SII refusals
// and states of a change, the refusals of a deletion, the close checks'
// lines, and the bills an entry line's invoice makes from the account's
// payment method (all of them or none). Figures worked by hand.
#include "tax/pcFacturaLibroIVA.h"
#include "tax/qzFacturaLineaAsiento.h"
#include "taxDatabase.h"

#include "accounting/dmZEVFacturas.h"
#include "framework/data/kxDBErr.h"
#include "framework/data/kxFields.h"
#include "portfolio/dmEfectos.h"
#include "support/kxTestQuestions.h"
#include "support/kxTestWorkers.h"

#include <QProcess>

#include <csignal>

// Lets a failed comparison print the amount in readable form. gtest finds it by argument-dependent
// lookup, so it must stay outside the anonymous namespace below.
inline void PrintTo(const Money& m, std::ostream* os) { *os << m.Format(4, false).toStdString(); }

namespace {

// For the literals of the tests: the conversion's result is dereferenced unchecked, so the text
// must be a readable amount with a dot for the decimals.
Money M(const char* text) { return *Money::FromSqlText(QString::fromLatin1(text)); }

// Holds one header component and the rules hooked on it, over the test database. Tests fill the
// tables by SQL, move `cab` to the invoice and then call `reglas` or set fields, which triggers
// the rules. The header is a copy read by SelectByPK: after an SQL change to it, it must be
// selected again, while bases, cash rows and bills are read when the rules are asked.
class FacturaLibro : public TaxDatabase {
protected:
    void SetUp() override
    {
        TaxDatabase::SetUp();
        // The active company's record does not belong to the fixture, so its two SII settings are
        // kept here and put back in TearDown; otherwise a test that turns the SII on would change
        // the next ones.
        savedSII = masters::RegistroEmpresaActiva().SII_Activo;
        savedInicio = masters::RegistroEmpresaActiva().SII_FechaInicio;
        // Off by default: with the SII on, an invoice without an operation description can add a
        // line to the close checks.
        masters::RegistroEmpresaActiva().SII_Activo = false;
    }
    void TearDown() override
    {
        // The rules work on the header component they were given, so they go first; both go before
        // the base fixture tears down, as the component was made on its connection.
        reglas.reset();
        cab.reset();
        masters::RegistroEmpresaActiva().SII_Activo = savedSII;
        masters::RegistroEmpresaActiva().SII_FechaInicio = savedInicio;
        TaxDatabase::TearDown();
    }
    // A header component of the book with the rules hooked on it.
    void Abrir(bool emitidas)
    {
        // Dropped before `cab` is replaced, or it would be left hooked on a destroyed component.
        reglas.reset();
        cab.reset(CreateDataComponent<accounting::TdcZEVFacturasCab>(nullptr, conn.get()));
        cab->SetEmitidas(emitidas);
        reglas = std::make_unique<tax::TpcFacturaLibroIVA>(cab.get());
    }
    TField* F(const char* name) { return cab->FieldByName(QString::fromLatin1(name)); }
    // A new header of 12-05-2026 posted as the window posts it.
    void Nueva(int ejercicio, const char* documento = "F-1", const char* nombre = "Suministros Norte SL")
    {
        cab->SelectAll();
        cab->Append();
        // Set before the date: with 0 here, setting Fecha must find the year, 2026 for 12-05-2026.
        F("Ejercicio")->SetAsInteger(ejercicio);
        F("Fecha")->SetAsDateTime(QDateTime(QDate(2026, 5, 12), QTime()));
        F("FechaEmision")->SetAsDateTime(QDateTime(QDate(2026, 5, 12), QTime()));
        F("Cuenta")->SetAsString(cab->Emitidas() ? QStringLiteral("43000002") : QStringLiteral("40000007"));
        // An empty text leaves the field unset instead of storing an empty string, which is a
        // different thing to test.
        if (*documento) F("Documento")->SetAsString(QString::fromLatin1(documento));
        if (*nombre) F("Nombre")->SetAsString(QString::fromLatin1(nombre));
        // The rules come before Post, because what they refuse must stop the header before it is
        // written.
        reglas->AntesDeGrabar(true);
        cab->Post();
    }
    // The received invoice 20 of 2026 of kind `tipo` and total `total`,
    // with bases and cash rows written by SQL, and the component on it.
    void Factura(bool emitida, int tipo, const char* total)
    {
        const QString t = QString::fromLatin1(total);
        // Written by SQL under the fixed number 20, so neither the rules nor the counter take
        // part. An empty total is stored as NULL, which the close checks treat as nothing to add
        // up. The account is the supplier's for both books.
        conn->ExecuteDirect(QStringLiteral("INSERT INTO ZEVFacturasCab (Empresa, Ejercicio, Libro, Numero, Fecha, "
                                           "FechaEmision, Tipo, Cuenta, Nombre, Documento, ImporteFactura) VALUES "
                                           "(1, 2026, %1, 20, '2026-05-12', '2026-05-12', %2, '40000007', "
                                           "'Suministros Norte SL', 'F-20', %3)")
                                .arg(emitida ? 1 : 0)
                                .arg(tipo)
                                .arg(t.isEmpty() ? QStringLiteral("NULL") : t));
        // The component is opened after the insert and reads the header as it is now; bases, cash
        // rows and bills may be added later.
        Abrir(emitida);
        // An ASSERT in a helper leaves only the helper, so after a failure here the test itself
        // would go on.
        ASSERT_TRUE(cab->SelectByPK(Variant(VariantList{Variant(2026), Variant(emitida ? 1 : 0), Variant(20)})));
    }
public:
    // Public, with Caja and Efecto, because the close-check table calls them from lambdas through
    // a FacturaLibro reference, which protected access from the test's derived class would not
    // allow. The rates stay at 21 and 100 whatever quotas are given, so a case can hold quotas
    // that do not match them.
    void Base(bool emitida, int lin, const char* base, const char* cuota, const char* deducible)
    {
        conn->ExecuteDirect(QStringLiteral("INSERT INTO ZEVFacturasIVA (Empresa, Ejercicio, Libro, Numero, Lin, Base, "
                                           "PorcIVA, CuotaIVA, PorcRE, CuotaRE, PorcDeducible, CuotaDeducible) VALUES "
                                           "(1, 2026, %1, 20, %2, %3, 21, %4, 0, 0, 100, %5)")
                                .arg(emitida ? 1 : 0)
                                .arg(lin)
                                .arg(QString::fromLatin1(base), QString::fromLatin1(cuota),
                                     QString::fromLatin1(deducible)));
    }
    // Writes just the child row of invoice 20, with a fixed payment date and means (1). Amount,
    // base and VAT go in as given, so a case can pay more than the invoice holds.
    void Caja(bool emitida, int lin, const char* importe, const char* base, const char* iva)
    {
        conn->ExecuteDirect(QStringLiteral("INSERT INTO ZEVFacturasIVACaja (Empresa, Ejercicio, Libro, Numero, Lin, "
                                           "Fecha, Importe, Base, IVA, Medio) VALUES "
                                           "(1, 2026, %1, 20, %2, '2026-05-20', %3, %4, %5, 1)")
                                .arg(emitida ? 1 : 0)
                                .arg(lin)
                                .arg(QString::fromLatin1(importe), QString::fromLatin1(base), QString::fromLatin1(iva)));
    }
    // The bill hangs from invoice 20 by year and number; `cartera`, 0 for receivables and 1 for
    // payables, tells whether it counts for the issued or the received one. Pending and initial
    // amounts start equal.
    void Efecto(int numero, int cartera, const char* importe, const char* documento)
    {
        conn->ExecuteDirect(QStringLiteral("INSERT INTO Efectos (Empresa, Numero, Cartera, Documento, Cuenta, "
                                           "ImportePdte, ImporteInicial, FechaVto, FraContableEjercicio, "
                                           "FraContableNumero) VALUES (1, %1, %2, '%4', '40000007', %3, %3, "
                                           "'2026-06-12', 2026, 20)")
                                .arg(numero)
                                .arg(cartera)
                                .arg(QString::fromLatin1(importe), QString::fromLatin1(documento)));
    }

protected:
    // Declared before `reglas`, so that on destruction it also outlives the rules that use it.
    std::unique_ptr<accounting::TdcZEVFacturasCab> cab;
    std::unique_ptr<tax::TpcFacturaLibroIVA> reglas;
    bool savedSII = false;
    QDate savedInicio;
};

TEST_F(FacturaLibro, ANewInvoiceTakesTheNextNumberOfItsBookAndYearAsItIsWritten)
{
    struct Case {
        const char* what;
        bool emitidas;
        int ejercicio; // 0: the year of Fecha
        int numero;
        const char* contadores; // ContadorFrasCompra|ContadorFrasVenta of 2026 afterwards
    };
    const Case cases[] = {
        {"received", false, 2026, 42, "42|3"},
        {"issued", true, 2026, 4, "41|4"},
        {"received, year from its date", false, 0, 42, "42|3"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The counters are set back for each case and the same numbers come out again, so the
        // headers of the last case have to go first.
        Sql("DELETE FROM ZEVFacturasCab");
        // The two counters start far apart, so a number drawn from the wrong book shows at once. A
        // received invoice gets 42 and leaves 42|3; an issued one gets 4 and leaves 41|4.
        Sql("UPDATE ZEVEjercicios SET ContadorFrasCompra = 41, ContadorFrasVenta = 3 WHERE Ejercicio = 2026");
        Abrir(c.emitidas);
        Nueva(c.ejercicio);
        EXPECT_EQ(F("Numero")->AsInteger(), c.numero);
        EXPECT_EQ(F("Ejercicio")->AsInteger(), 2026);
        // Drawing the number and writing the header must leave no transaction open on the
        // connection that the next case uses again.
        EXPECT_FALSE(conn->InTransaction());
        EXPECT_EQ(Rows("SELECT ContadorFrasCompra, ContadorFrasVenta FROM ZEVEjercicios WHERE Ejercicio = 2026"),
                  QStringList{QString::fromLatin1(c.contadores)});
        // The stored row must carry the number the component shows, and in its own book.
        EXPECT_EQ(Rows("SELECT Libro, Numero FROM ZEVFacturasCab"),
                  QStringList{QStringLiteral("%1|%2").arg(c.emitidas ? 1 : 0).arg(c.numero)});
    }
}

// Four desktops recording received invoices of one year at once: every
// number drawn once, none skipped, the counter at the last.
TEST_F(FacturaLibro, FourProgramsNumberTheirInvoicesWithoutGapOrRepeat)
{
    // Four programs of 25 invoices make 100 numbers: 8 to 107, with the counter left at 107.
    constexpr int kProgramas = 4, kCada = 25;
    std::vector<std::unique_ptr<QProcess>> programas;
    // All are started before any is waited for, so that their saves can overlap; waiting inside
    // this loop would run them one after another and prove nothing about the counter.
    for (int p = 0; p < kProgramas; ++p)
        programas.push_back(KxStartWorkerProgram(db, QStringLiteral(KX_NUMERAR_WORKER), {QString::number(kCada)}));
    QStringList dados;
    for (auto& p : programas) {
        KxExpectWorkerEndsWell(*p);
        // Each program prints the numbers it was given, one a line, once it has recorded its last
        // invoice.
        dados += QString::fromUtf8(p->readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
    }
    // The counter stood at 7.
    QStringList esperados;
    for (int n = 8; n < 8 + kProgramas * kCada; ++n) esperados << QString::number(n);
    // The table shows gaps, and the printed numbers show a repeat or a number told to a program
    // but stored otherwise; both lists must come to the same run.
    EXPECT_EQ(Rows("SELECT Numero FROM ZEVFacturasCab WHERE Ejercicio = 2026 AND Libro = 0 ORDER BY Numero"), esperados);
    // Sorted as numbers, since as text "10" would go before "8"; how the programs' numbers
    // interleave changes from run to run.
    std::sort(dados.begin(), dados.end(), [](const QString& a, const QString& b) { return a.toInt() < b.toInt(); });
    EXPECT_EQ(dados, esperados);
    EXPECT_EQ(Rows("SELECT ContadorFrasCompra FROM ZEVEjercicios WHERE Ejercicio = 2026"),
              QStringList{QString::number(7 + kProgramas * kCada)});
}

TEST_F(FacturaLibro, ABlankDocumentOrNameOrAMissingYearIsRefusedAndTakesNoNumber)
{
    struct Case {
        const char* what;
        const char* documento;
        const char* nombre;
        // There is no fiscal year for 01-02-2027, so that case fails as the date is set; the other
        // two get as far as AntesDeGrabar.
        QDate fecha;
        const char* mensaje;
    };
    const Case cases[] = {
        {"no document", "", "Suministros Norte SL", QDate(2026, 5, 12), "No puede quedarse sin rellenar."},
        {"no name", "F-1", "", QDate(2026, 5, 12), "No puede quedarse sin rellenar."},
        {"no fiscal year for its date", "F-1", "Suministros Norte SL", QDate(2027, 2, 1),
         "No existe ningun ejercicio para la fecha"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Abrir(false);
        cab->SelectAll();
        cab->Append();
        // A date outside every fiscal year is refused as it is typed.
        const QString refused = Refused([&] {
            F("Fecha")->SetAsDateTime(QDateTime(c.fecha, QTime()));
            if (*c.documento) F("Documento")->SetAsString(QString::fromLatin1(c.documento));
            if (*c.nombre) F("Nombre")->SetAsString(QString::fromLatin1(c.nombre));
            reglas->AntesDeGrabar(true);
        });
        // The texts in the table are fragments, so the message is searched for them and not
        // compared whole.
        EXPECT_TRUE(refused.contains(QString::fromUtf8(c.mensaje))) << refused.toStdString();
        cab->Cancel();
        // The counter must still stand at 7: a number drawn for a refused invoice would leave a
        // gap in the register.
        EXPECT_EQ(Rows("SELECT ContadorFrasCompra FROM ZEVEjercicios WHERE Ejercicio = 2026"), QStringList{"7"});
        EXPECT_EQ(Rows("SELECT COUNT(*) FROM ZEVFacturasCab"), QStringList{"0"});
    }
}

TEST_F(FacturaLibro, APaymentIsSplitIntoBaseAndVATCappedAtWhatIsPending)
{
    // 1,210.00 = 1,000.00 + 210.00.
    Factura(false, 7, "1210");
    Base(false, 10000, "1000", "210", "210");
    struct Case {
        const char* what;
        const char* importe;
        const char* base;
        const char* iva;
    };
    // The payment is shared in proportion to the total: 605 of 1210 is half, so 500 and 105. For
    // 403.33, 1000 * 403.33 / 1210 rounds to 333.33 and 210 * 403.33 / 1210 to 70.00, which
    // together give the payment back with no cent lost.
    const Case cases[] = {
        {"half", "605", "500", "105"},
        {"a third", "403.33", "333.33", "70"},
        {"nothing", "0", "0", "0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const tax::TRepartoCajaLibro r = reglas->RepartirImporteCaja(M(c.importe));
        EXPECT_EQ(r.Base, M(c.base));
        EXPECT_EQ(r.IVA, M(c.iva));
    }
    // Once 605.00 is paid, 700.00 is capped at the 500.00 and 105.00 left.
    Caja(false, 10000, "605", "500", "105");
    // In proportion 700 would give 578.51 and 121.49, more than the first payment leaves of 1000
    // and 210. The new cash row counts without selecting the header again.
    tax::TRepartoCajaLibro r = reglas->RepartirImporteCaja(M("700"));
    EXPECT_EQ(r.Base, M("500"));
    EXPECT_EQ(r.IVA, M("105"));
    // Everything paid: no VAT pending, nothing.
    Caja(false, 20000, "605", "500", "105");
    // The two payments add up to the whole 1000 and 210, so a further one has nothing left to be
    // shared over and gives zero for both parts.
    r = reglas->RepartirImporteCaja(M("100"));
    EXPECT_EQ(r.Base, Money());
    EXPECT_EQ(r.IVA, Money());
    // An invoice without total splits nothing.
    EXPECT_EQ(tax::RepartirImporteCaja(M("100"), Money(), {M("1000"), M("210"), Money()}, {}, 2).Base, Money());
}

TEST_F(FacturaLibro, TheSumsOfAnInvoiceAreItsOwnRows)
{
    // The stored total, 1331, is not the 1321.105 computed below, so a mix-up of the two would
    // show.
    Factura(true, 0, "1331");
    Base(true, 10000, "1000", "210", "0");
    Base(true, 20000, "100.5", "21.105", "0");
    // Another invoice's base and bills are not counted.
    Sql("INSERT INTO ZEVFacturasIVA (Empresa, Ejercicio, Libro, Numero, Lin, Base, CuotaIVA) VALUES "
        "(1, 2026, 0, 20, 10000, 7, 7), (1, 2026, 1, 21, 10000, 7, 7)");
    // Sets the header amounts that enter the computed total; no filter is needed, as this is the
    // only header.
    Sql("UPDATE ZEVFacturasCab SET IRPFImporte = 15, Suplidos = 3, FinanciacionImporte = 2, PPagoImporte = 1, "
        "OtrosImpuestos = 0.5");
    Efecto(1, 0, "600", "F-20");
    Efecto(2, 0, "731", "F-20");
    // It has the same year, number and document as the two receivables, so its side alone keeps it
    // out of 600 + 731 = 1331.
    Efecto(3, 1, "99", "F-20"); // a payable: not an issued invoice's
    const tax::TSumaBasesLibro s = reglas->SumarBases();
    EXPECT_EQ(s.Bases, M("1100.5"));
    // Quotas are added with their third decimal kept: 210 + 21.105.
    EXPECT_EQ(s.Cuotas, M("231.105"));
    // 1100.5 + 231.105 - 15 + 3 + 2 - 1 + 0.5
    cab->SelectByPK(Variant(VariantList{Variant(2026), Variant(1), Variant(20)}));
    // The header was selected again because its amounts were changed by SQL. IRPFImporte and
    // PPagoImporte are taken off; Suplidos, FinanciacionImporte and OtrosImpuestos are added.
    EXPECT_EQ(reglas->GetTotalCalculado(), M("1321.105"));
    tax::TTotalCarteraLibro cartera = reglas->GetTotalCartera();
    EXPECT_EQ(cartera.Total, M("1331"));
    EXPECT_TRUE(cartera.DocumentosIguales);
    // A bill under another document still counts in the sum, 1331 + 1 = 1332, but turns
    // DocumentosIguales off.
    Efecto(4, 0, "1", "OTRO");
    cartera = reglas->GetTotalCartera();
    EXPECT_EQ(cartera.Total, M("1332"));
    EXPECT_FALSE(cartera.DocumentosIguales);
}

TEST_F(FacturaLibro, TheCloseChecksListEachProblemInOrder)
{
    struct Case {
        const char* what;
        bool emitida;
        int tipo;
        const char* total;
        // Adds the rows of the case once its header exists. It gets the fixture as an argument, so
        // the lambdas in the table need capture nothing.
        std::function<void(FacturaLibro&)> datos;
        // True when the invoice is being made from an entry line: its bills are then compared with
        // it even for kind 0, which otherwise is not compared.
        bool creadaAqui;
        // The whole text expected, so wording, order, line ends and the decimal comma all count;
        // empty when the invoice passes.
        QString lineas;
    };
    const Case cases[] = {
        {"kind 7 with bills short of the total", false, 7, "1210",
         [](FacturaLibro& t) {
             // Bills of 1000 against a total of 1210 break the rule of kind 7; the bases do add up
             // to the total, so no other line appears.
             t.Base(false, 10000, "1000", "210", "210");
             t.Efecto(1, 1, "1000", "F-20");
         },
         false,
         "- En las Facturas con Regimen Criterio de IVA de Caja es Necesario que el Total de la Factura sea igual el "
         "Total en Cartera \r\n"},
        {"a general invoice that does not add up", false, 0, "1220",
         [](FacturaLibro& t) { t.Base(false, 10000, "1000", "210", "210"); }, false,
         "- El Total de la Factura no Cuadra con los Importes Introducidos (Diferencia: 10,00)\r\n"},
        {"an intra-community acquisition need not add up", false, 2, "1000",
         [](FacturaLibro& t) { t.Base(false, 10000, "1000", "210", "210"); }, false, ""},
        {"no total: nothing to add up", false, 0, "",
         [](FacturaLibro& t) { t.Base(false, 10000, "1000", "210", "210"); }, false, ""},
        {"cash payments above the invoice", false, 7, "1210",
         [](FacturaLibro& t) {
             // Bases and bills agree with the total, so just the two cash lines come out: 210 -
             // 225.6243 = -15.6243 on the quotas and 1000 - 1074.38 = -74.38 on the bases.
             t.Base(false, 10000, "1000", "210", "210");
             t.Efecto(1, 1, "1210", "F-20");
             t.Caja(false, 10000, "1300", "1074.38", "225.6243");
         },
         false,
         "- El Total de las Cuotas del IVA es Inferior al Total del IVA Caja (Diferencia: -15,6243)\r\n"
         "- El Total de la Factura es Inferior al Total de los Importes IVA Caja (Diferencia: -74,38)\r\n"},
        {"cash payments on an invoice of another kind", true, 0, "1210",
         [](FacturaLibro& t) {
             // An invoice of kind 0 takes no cash rows, so their mere presence is the problem,
             // although the payment is within the total.
             t.Base(true, 10000, "1000", "210", "0");
             t.Caja(true, 10000, "605", "500", "105");
         },
         false,
         "- Solo las facturas en Regimen Criterio IVA de Caja pueden registrar movimientos en \"Cobros/Pagos IVA "
         "Caja\"\r\n"},
        {"an issued invoice with a deductible quota", true, 0, "1210",
         [](FacturaLibro& t) { t.Base(true, 10000, "1000", "210", "210"); }, false,
         "- Las Facturas Emitidas no pueden Tener Cuota Deducible\r\n"},
        {"a not deductible invoice with a deductible quota", false, 1, "1210",
         [](FacturaLibro& t) { t.Base(false, 10000, "1000", "210", "21"); }, false,
         "- Las Facturas de Tipo \"No Deducible\" la cuota Cuota Deducible debe ser zero.\r\n"},
        {"made from an entry line, bills off by 10 under another document", false, 0, "1210",
         [](FacturaLibro& t) {
             // The bills fall short by 1210 - 1200 = 10 and carry F-21 where the invoice has F-20,
             // which gives two lines.
             t.Base(false, 10000, "1000", "210", "210");
             t.Efecto(1, 1, "1200", "F-21");
         },
         true,
         "- El Total de la Factura no coincide con el Total en la Cartera (Diferencia: 10,00)\r\n"
         "- El Número de Documento de la Factura no coincide con el de la Cartera \r\n"},
        {"the same bills on an invoice not made here", false, 0, "1210",
         [](FacturaLibro& t) {
             // The rows of the case above without the flag: total and document differ just as
             // much, but nothing is listed.
             t.Base(false, 10000, "1000", "210", "210");
             t.Efecto(1, 1, "1200", "F-21");
         },
         false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case uses number 20 again, so the child tables are emptied along with the header,
        // or the last case's amounts would be added in.
        Sql("DELETE FROM ZEVFacturasCab");
        Sql("DELETE FROM ZEVFacturasIVA");
        Sql("DELETE FROM ZEVFacturasIVACaja");
        Sql("DELETE FROM Efectos");
        Factura(c.emitida, c.tipo, c.total);
        c.datos(*this);
        EXPECT_EQ(reglas->ComprobarFactura(c.creadaAqui), c.lineas);
    }
}

TEST_F(FacturaLibro, TheSIIAsksForTheOperationDescriptionFromItsStartDate)
{
    // Without a total or bases the other checks stay silent, so the line about the description is
    // the one that can come out.
    Factura(false, 0, "");
    masters::RegistroEmpresaActiva().SII_Activo = true;
    const QString linea = QStringLiteral("- Debe rellenar el campo \"Descripción Operación\"\r\n");
    struct Case {
        QDate inicio;
        QString lineas;
    };
    // The invoice is of 12-05-2026: a start on that same day already asks for the description, and
    // a start one day later does not.
    for (const Case& c : {Case{QDate(2026, 5, 12), linea}, Case{QDate(2026, 1, 1), linea},
                          Case{QDate(2026, 5, 13), QString()}}) {
        SCOPED_TRACE(c.inicio.toString().toStdString());
        masters::RegistroEmpresaActiva().SII_FechaInicio = c.inicio;
        EXPECT_EQ(reglas->ComprobarFactura(false), c.lineas);
    }
    Sql("UPDATE ZEVFacturasCab SET DescripcionOperacion = 'Material'");
    cab->SelectByPK(Variant(VariantList{Variant(2026), Variant(0), Variant(20)}));
    // The loop left the start after the invoice; it is moved back before it, so that the empty
    // result is owed to the description and not to the date.
    masters::RegistroEmpresaActiva().SII_FechaInicio = QDate(2026, 1, 1);
    EXPECT_EQ(reglas->ComprobarFactura(false), QString());
    // With the SII off, a blank description is no problem even though the start date is before the
    // invoice.
    masters::RegistroEmpresaActiva().SII_Activo = false;
    Sql("UPDATE ZEVFacturasCab SET DescripcionOperacion = NULL");
    cab->SelectByPK(Variant(VariantList{Variant(2026), Variant(0), Variant(20)}));
    EXPECT_EQ(reglas->ComprobarFactura(false), QString());
}

TEST_F(FacturaLibro, AnInvoiceSentToTheSIIIsChangedOnlyAsTheSIIAllows)
{
    struct Case {
        const char* what;
        int estado;
        int anulado;
        int respuesta; // to the question, 0 none asked
        // What the check before editing raises; "<silent>" stands for an abort without message,
        // which is how a declined question ends.
        const char* antesDeEditar; // the refusal; "" none
        const char* antesDeGrabar;
        // The state after the attempt to save: a change to a registered invoice (3) makes it a
        // pending modification (1), while one still at 0 stays there.
        int estadoGrabado;
    };
    const Case cases[] = {
        {"pending", 0, 0, 0, "", "", 0},
        {"registered, confirmed", 3, 0, mrYes, "", "", 1},
        {"registered, declined", 3, 0, mrNo, "<silent>", "", 1},
        {"pending annulment", 2, 0, 0, "Registro pendiente de Anular en el sistema SII.",
         "Registro Anulado en el sistema SII", 2},
        {"annulled", 3, 1, 0, "Registro Anulado en el sistema SII.", "Registro Anulado en el sistema SII", 3},
        {"pending modification", 1, 0, 0, "", "", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Sql("DELETE FROM ZEVFacturasCab");
        Factura(false, 0, "");
        // Sql takes plain characters; the temporary byte array lives until the call ends, so the
        // pointer stays valid.
        Sql(QStringLiteral("UPDATE ZEVFacturasCab SET SII_Estado = %1, SII_Anulado = %2")
                .arg(c.estado)
                .arg(c.anulado)
                .toUtf8()
                .constData());
        cab->SelectByPK(Variant(VariantList{Variant(2026), Variant(0), Variant(20)}));
        TkxScriptedQuestions questions;
        if (c.respuesta) questions.Answers = {c.respuesta};
        QString refused = "<none>";
        try {
            // Caught by hand, as an abort and a refusal with a message have to be told apart here.
            reglas->ComprobarModificarSII();
        } catch (const EAbort&) {
            refused = QStringLiteral("<silent>");
        } catch (const EkxBase& e) {
            refused = e.Message();
        }
        EXPECT_EQ(refused, *c.antesDeEditar ? QString::fromUtf8(c.antesDeEditar) : QStringLiteral("<none>"));
        // An annulled invoice has state 3 too, like a registered one, but must be refused without
        // asking anything.
        EXPECT_EQ(questions.Asked.size(), c.respuesta ? 1 : 0);
        if (c.respuesta) {
            EXPECT_EQ(questions.Asked[0].Message,
                      QStringLiteral("Esta factura esta registrada en el Sistema de SII. ¿Confirma la Modificación?"));
            EXPECT_EQ(questions.Asked[0].Kind, TMsgDlgType::mtWarning);
        }
        // The edit goes on even where the first check refused, to try AntesDeGrabar as a barrier
        // of its own: it stops the annulled invoice and the one pending annulment, and lets the
        // declined one through, which is saved with state 1.
        cab->Edit();
        F("Suplidos")->SetAsCurrency(M("1"));
        EXPECT_EQ(Refused([&] { reglas->AntesDeGrabar(true); }), QString::fromUtf8(c.antesDeGrabar));
        if (*c.antesDeGrabar) {
            cab->Cancel();
        } else {
            cab->Post();
        }
        EXPECT_EQ(Rows("SELECT SII_Estado FROM ZEVFacturasCab"), QStringList{QString::number(c.estadoGrabado)});
    }
}

TEST_F(FacturaLibro, AnInvoiceIsDeletedOnlyWhenNothingHoldsIt)
{
    struct Case {
        const char* what;
        // Applied after the header is written; an empty one leaves the invoice as Factura made it.
        const char* sql;
        const char* refusal;
    };
    const Case cases[] = {
        {"free", "", ""},
        {"sent to the SII", "UPDATE ZEVFacturasCab SET SII_Estado = 3", "ya se ha registrado en el sistema SII"},
        {"its entry exists", "UPDATE ZEVFacturasCab SET Asiento = 4",
         "No es posible borrar este registro porque esta vinculado con el asiento 4"},
        {"a closed year", "UPDATE ZEVEjercicios SET Estado = 1 WHERE Ejercicio = 2026", "El Ejercicio 2026 esta cerrado."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Sql("DELETE FROM ZEVFacturasCab");
        // The closed-year case changes the year itself, so the year is opened again before each
        // case.
        Sql("UPDATE ZEVEjercicios SET Estado = 0 WHERE Ejercicio = 2026");
        Sql("DELETE FROM ZEVAsientosCab");
        // Entry 4 exists in every case; it holds the invoice only when the header's Asiento names
        // it.
        Sql("INSERT INTO ZEVAsientosCab (Empresa, Ejercicio, Numero, Fecha) VALUES (1, 2026, 4, '2026-05-12')");
        Factura(false, 0, "");
        if (*c.sql) Sql(c.sql);
        // Selected again so that the component carries what the case's SQL changed.
        cab->SelectByPK(Variant(VariantList{Variant(2026), Variant(0), Variant(20)}));
        const QString refused = Refused([&] { reglas->ComprobarBorrar(); });
        if (*c.refusal) EXPECT_TRUE(refused.contains(QString::fromUtf8(c.refusal))) << refused.toStdString();
        else EXPECT_EQ(refused, QString());
    }
    // An entry number whose entry is gone holds nothing.
    Sql("DELETE FROM ZEVFacturasCab");
    // The last case left the year closed, which would refuse the deletion for another reason.
    Sql("UPDATE ZEVEjercicios SET Estado = 0 WHERE Ejercicio = 2026");
    Factura(false, 0, "");
    Sql("UPDATE ZEVFacturasCab SET Asiento = 9");
    cab->SelectByPK(Variant(VariantList{Variant(2026), Variant(0), Variant(20)}));
    EXPECT_EQ(Refused([&] { reglas->ComprobarBorrar(); }), QString());
}

TEST_F(FacturaLibro, AKindStoresItsRegimeOnTheAccountOnlyForFourKinds)
{
    // Indexed by kind, 0 to 10; -1 marks a kind with no regime to store. Kinds 0, 2, 3 and 7 give
    // 0, 4, 5 and 7, the same in both books.
    const int regimen[11] = {0, -1, 4, 5, -1, -1, -1, 7, -1, -1, -1};
    for (int tipo = 0; tipo <= 10; ++tipo) {
        SCOPED_TRACE(tipo);
        EXPECT_EQ(tax::TipoToRegimenIVA(false, tipo), regimen[tipo]);
        EXPECT_EQ(tax::TipoToRegimenIVA(true, tipo), regimen[tipo]);
        // The kind of each regime stored goes back to the kind.
        if (regimen[tipo] >= 0 && tipo != 3) EXPECT_EQ(tax::RegimenIVAToTipo(regimen[tipo]), tipo);
    }
    EXPECT_EQ(tax::RegimenIVAToTipo(5), 3);
}

// The account, the kind and the tax number as the user types them on the
// received invoice 20 of the supplier 40000007 (its own NIF B95000001):
// each case the text typed, the answers given, the questions asked and
// what the invoice and the account hold afterwards. Valid and invalid
// Spanish numbers as python3-stdnum's es.nif tells them (B12345674 valid,
// 12345678A not).
TEST_F(FacturaLibro, TheAccountKindAndTaxNumberFollowTheirRules)
{
    struct Case {
        const char* what;
        // The field that gets the text, through SetText as if typed and not as a ready value, so
        // cleaning and lookups are part of what is tested.
        const char* campo;
        const char* texto;
        // Used up in the order the questions come: an unknown tax number that is confirmed takes
        // two, the second about the account's record.
        QList<int> respuestas;
        const char* refusal;   // "" none
        const char* preguntas; // joined by "|"
        // A change of kind clears SII_ClaveRegimen, shown as <null>. A change of account brings
        // its name, tax number, type of number and country along.
        const char* factura;   // Cuenta|Nombre|NIF|TipoNIF|Pais|Tipo|SII_ClaveRegimen
        // Shows whether the answer reached the account: the new NIF, or regime 4 for kind 2, is
        // there only after mrYes.
        const char* cuenta;    // 40000007's NIF|RegimenIVA
    };
    // "40.9" is filled with zeros to eight digits, 40000009, and " b-12345674 " becomes B12345674:
    // spaces and hyphen go and the letter is raised. Declining an account or cancelling a number
    // puts the old value back, while declining to update the account's record still keeps the new
    // value on the invoice.
    const Case cases[] = {
        {"an account typed with a dot fills the counterparty", "Cuenta", "40.9", {}, "", "",
         "40000009|Fournisseur Lyon SA|FR11222333444|2|FR|0|01", "B95000001|0"},
        {"an account of another length", "Cuenta", "4000007", {}, "Cuenta Incorrecta", "",
         "40000007|Suministros Norte SL|B95000001|1|ES|0|01", "B95000001|0"},
        {"a customer account declined", "Cuenta", "43000002", {mrNo}, "",
         "La Cuenta: 43000002 no pertenece al grupo previsto para facturas de Recibida. ¿Confirma la Cuenta?",
         "40000007|Suministros Norte SL|B95000001|1|ES|0|01", "B95000001|0"},
        {"a customer account confirmed", "Cuenta", "43000002", {mrYes}, "",
         "La Cuenta: 43000002 no pertenece al grupo previsto para facturas de Recibida. ¿Confirma la Cuenta?",
         "43000002|Client Paris SARL|FR40303265045|2|FR|0|01", "B95000001|0"},
        {"a valid number kept bare, not given to the account", "NIF", " b-12345674 ", {mrNo}, "",
         "Este NIF no corresponde con el de la ficha contable. \r\n¿Desea actualizar la ficha con este nuevo NIF?",
         "40000007|Suministros Norte SL|B12345674|1|ES|0|01", "B95000001|0"},
        {"a valid number given to the account", "NIF", "B12345674", {mrYes}, "",
         "Este NIF no corresponde con el de la ficha contable. \r\n¿Desea actualizar la ficha con este nuevo NIF?",
         "40000007|Suministros Norte SL|B12345674|1|ES|0|01", "B12345674|0"},
        {"an unknown number not confirmed", "NIF", "12345678a", {mrCancel}, "",
         "NIF: 12345678A no reconocido\r\n¿Confirma que es correcto?",
         "40000007|Suministros Norte SL|B95000001|1|ES|0|01", "B95000001|0"},
        {"an unknown number confirmed", "NIF", "12345678a", {mrOk, mrNo}, "",
         "NIF: 12345678A no reconocido\r\n¿Confirma que es correcto?|Este NIF no corresponde con el de la ficha "
         "contable. \r\n¿Desea actualizar la ficha con este nuevo NIF?",
         "40000007|Suministros Norte SL|12345678A|1|ES|0|01", "B95000001|0"},
        {"a kind whose regime the account stores", "Tipo", "Intracom. Adquisición", {mrYes}, "",
         "¿Desea guardar el Tipo de IVA: \"Intracom. Adquisición\" a la Cuenta: 40000007",
         "40000007|Suministros Norte SL|B95000001|1|ES|2|<null>", "B95000001|4"},
        {"a kind whose regime the account does not take", "Tipo", "Criterio Caja", {mrNo}, "",
         "¿Desea guardar el Tipo de IVA: \"Criterio Caja\" a la Cuenta: 40000007",
         "40000007|Suministros Norte SL|B95000001|1|ES|7|<null>", "B95000001|0"},
        {"a kind without a regime asks nothing", "Tipo", "No Deducible", {}, "", "",
         "40000007|Suministros Norte SL|B95000001|1|ES|1|<null>", "B95000001|0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Sql("DELETE FROM ZEVFacturasCab");
        // Some cases write to the account, so its NIF and regime are put back before each one.
        Sql("UPDATE ZEVCuentas SET NIF = 'B95000001', RegimenIVA = 0 WHERE Cuenta = '40000007'");
        Factura(false, 0, "");
        // The header starts with the account's own number and a regime key, so a value changed or
        // cleared by a rule stands out.
        Sql("UPDATE ZEVFacturasCab SET NIF = 'B95000001', TipoNIF = 1, Pais = 'ES', SII_ClaveRegimen = '01'");
        cab->SelectByPK(Variant(VariantList{Variant(2026), Variant(0), Variant(20)}));
        QString refusal;
        QStringList preguntas;
        {
            TkxScriptedQuestions q;
            for (int r : c.respuestas) q.Answers.push_back(r);
            cab->Edit();
            refusal = Refused([&] { F(c.campo)->SetText(QString::fromUtf8(c.texto)); });
            for (const auto& a : q.Asked) preguntas << a.Message;
            // Posted even after a refusal and without AntesDeGrabar, so the row stored is what the
            // field rules left: after a refused account it must still hold the old one.
            cab->Post();
        }
        EXPECT_EQ(refusal, QString::fromUtf8(c.refusal));
        EXPECT_EQ(preguntas.join(u'|'), QString::fromUtf8(c.preguntas));
        EXPECT_EQ(Rows("SELECT Cuenta, Nombre, NIF, TipoNIF, Pais, Tipo, SII_ClaveRegimen FROM ZEVFacturasCab"),
                  QStringList{QString::fromUtf8(c.factura)});
        EXPECT_EQ(Rows("SELECT NIF, RegimenIVA FROM ZEVCuentas WHERE Cuenta = '40000007'"), QStringList{QString::fromUtf8(c.cuenta)});
    }
}

// Two desktops on one invoice, each with its own connection, header and
// docked bases (which save the header before a line, as the window's do):
// the first saves its total; the second, which read the invoice before,
// is refused with the changed-record message when it saves the total and
// again when it adds a base, so the invoice keeps the first desktop's
// header and no base of the second.
TEST_F(FacturaLibro, TwoDesktopsOnOneInvoiceSaveOnlyTheFirstChange)
{
    Factura(false, 0, "1000");
    // A connection of its own, so the two desktops meet only in the database.
    std::unique_ptr<TkxConnection> otra = KxConnectTestDatabase(db);
    std::unique_ptr<accounting::TdcZEVFacturasCab> cab2(CreateDataComponent<accounting::TdcZEVFacturasCab>(nullptr, otra.get()));
    cab2->SetEmitidas(false);
    tax::TpcFacturaLibroIVA reglas2(cab2.get());
    const Variant clave(VariantList{Variant(2026), Variant(0), Variant(20)});
    // Read before the first desktop saves: this old copy is what must make the later save fail.
    ASSERT_TRUE(cab2->SelectByPK(clave));
    std::unique_ptr<accounting::TdcZEVFacturasIVA> bases2(CreateDataComponent<accounting::TdcZEVFacturasIVA>(nullptr, otra.get()));
    bases2->SetMasterDataSet(cab2->Query());
    // The bases are selected by the header's year, book and number; with the header as master
    // dataset, RepostMaster can save it from the bases' side.
    bases2->SelectWhere({QStringLiteral("Ejercicio"), QStringLiteral("Libro"), QStringLiteral("Numero")}, 0, QStringLiteral("Lin"),
                        clave, Variant(VariantList{Variant(QStringLiteral("=")), Variant(QStringLiteral("=")),
                                                   Variant(QStringLiteral("="))}));
    // Saving the header before the insert is what lets a stale header stop a new base; without
    // this hook the base could be written under an invoice that the other desktop has changed.
    bases2->Query()->BeforeInsert = [&](TDataSet*) { bases2->RepostMaster(); };

    // The first desktop saves 1.210,00.
    cab->Edit();
    F("ImporteFactura")->SetAsCurrency(M("1210"));
    reglas->AntesDeGrabar(true);
    cab->Post();
    // The second, on what it read, saves 1.300,00: refused.
    const QString cambiado = QStringLiteral("No es posible guardar los cambios porque los datos de esta ventana han sido "
                                            "previamente modificados por otra Tarea, Usuario o Ventana.");
    cab2->Edit();
    cab2->FieldByName(QStringLiteral("ImporteFactura"))->SetAsCurrency(M("1300"));
    // The message the program shows for what each attempt raises.
    const auto mostrado = [](const std::function<void()>& intento) {
        // Catches the box that the handler would show, so the test compares what a user reads and
        // not the raw exception. An attempt that raises nothing gives an empty text.
        TkxScriptedQuestions q;
        try {
            intento();
        } catch (const std::exception& e) {
            HandleApplicationException(nullptr, e);
        }
        return q.Asked.isEmpty() ? QString() : q.Asked.first().Message;
    };
    // The refused Post leaves `cab2` in edit with its 1300, which is what the insert of a base
    // then tries to save again.
    QString refusal = mostrado([&] { cab2->Post(); });
    EXPECT_TRUE(refusal.startsWith(cambiado)) << refusal.toStdString();
    // Still holding its change, it adds a base: the header's save first is
    // refused and the base never written.
    refusal = mostrado([&] { bases2->Append(); });
    EXPECT_TRUE(refusal.startsWith(cambiado)) << refusal.toStdString();
    // The refusal may leave the new line open or not, according to where it cut the insert; an
    // open one is cancelled so that it cannot be written later.
    if (bases2->GetState() == TDataSetState::Insert) bases2->Cancel();
    EXPECT_EQ(Rows("SELECT ImporteFactura FROM ZEVFacturasCab WHERE Numero = 20"), QStringList{"1210"});
    EXPECT_EQ(Rows("SELECT COUNT(*) FROM ZEVFacturasIVA WHERE Numero = 20"), QStringList{"0"});
}

// A linked invoice keeps to the kinds of its twin: a received one only to
// the intra-community acquisitions (2 and 9), an issued one to none.
TEST_F(FacturaLibro, ALinkedInvoiceKeepsToItsTwinsKinds)
{
    struct Case {
        bool emitida;
        int tipo;
        const char* refusal;
    };
    // The header already has kind 2, yet the issued case is refused when 2 is set again: the rule
    // judges the value set, not whether it changes.
    const Case cases[] = {
        {false, 9, ""},
        {false, 2, ""},
        {false, 0, "No es posible cambiar a este tipo de IVA porque la factura esta vinculada con el Libro de IVA Repercutido"},
        {true, 2, "No es posible cambiar a este tipo de IVA porque la factura esta vinculada con el Libro de IVA Soportado"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.emitida << " " << c.tipo);
        Sql("DELETE FROM ZEVFacturasCab");
        Factura(c.emitida, 2, "");
        // NumeroVinculado makes the invoice a linked one. With no account there is none to store a
        // kind's regime on, a question for which this test has no answer ready.
        Sql("UPDATE ZEVFacturasCab SET NumeroVinculado = 5, Cuenta = NULL");
        cab->SelectByPK(Variant(VariantList{Variant(2026), Variant(c.emitida ? 1 : 0), Variant(20)}));
        cab->Edit();
        EXPECT_EQ(Refused([&] { F("Tipo")->SetAsInteger(c.tipo); }), QString::fromUtf8(c.refusal));
        // A refused value must not stay in the field, which still holds 2.
        EXPECT_EQ(F("Tipo")->AsInteger(), *c.refusal ? 2 : c.tipo);
        cab->Cancel();
    }
}

TEST_F(FacturaLibro, TheWithholdingAndTheIssueDateFollowTheirFields)
{
    struct Case {
        const char* what;
        QDate emision;
        QDate nuevaFecha;
        // The issue date follows Fecha while it equals the old Fecha or is empty; one set apart,
        // 28-02 against 01-03, is kept.
        QDate emisionDespues;
        const char* base;
        const char* porc;
        // Base * rate / 100, rounded to the cent: 333.33 at 15 is 49.9995, so 50, and 100.10 at 7
        // is 7.007, so 7.01.
        const char* importe;
    };
    const Case cases[] = {
        {"issue date on the old date follows", QDate(2026, 3, 1), QDate(2026, 3, 5), QDate(2026, 3, 5), "1000", "15", "150"},
        {"an issue date of its own stays", QDate(2026, 2, 28), QDate(2026, 3, 5), QDate(2026, 2, 28), "333.33", "15",
         "50"},
        {"no issue date takes the new one", QDate(), QDate(2026, 3, 5), QDate(2026, 3, 5), "100.10", "7", "7.01"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Sql("DELETE FROM ZEVFacturasCab");
        Factura(false, 0, "");
        // Factura dates the invoice 12-05-2026, so both dates are written again; 01-03-2026 is the
        // old date that the issue date is compared with.
        Sql(QStringLiteral("UPDATE ZEVFacturasCab SET Fecha = '2026-03-01', FechaEmision = %1")
                .arg(c.emision.isValid() ? QStringLiteral("'%1'").arg(c.emision.toString(Qt::ISODate)) : QStringLiteral("NULL"))
                .toUtf8()
                .constData());
        cab->SelectByPK(Variant(VariantList{Variant(2026), Variant(0), Variant(20)}));
        cab->Edit();
        F("Fecha")->SetAsDateTime(QDateTime(c.nuevaFecha, QTime()));
        EXPECT_EQ(F("FechaEmision")->AsDateTime().date(), c.emisionDespues);
        F("IRPFBase")->SetAsCurrency(M(c.base));
        F("IRPFPorc")->SetAsCurrency(M(c.porc));
        // Nothing has been posted yet: the amount is worked out as base and rate are set.
        EXPECT_EQ(F("IRPFImporte")->AsCurrency(), M(c.importe));
        cab->Cancel();
    }
}

TEST_F(FacturaLibro, ACashBasisRowIsWrittenOnlyWithinItsDatesAndWithItsMeans)
{
    Factura(false, 7, "1210");
    struct Case {
        const char* what;
        // The invoice is of 12-05-2026, so the range runs from its issue to the end of the next
        // year: 31-12-2027 passes, while 11-05-2026 and 01-01-2028 do not.
        QDate fecha;
        const char* importe;
        // Neither this nor the amount may be 0, and their signs must agree: -605 with -105 is a
        // refund, -605 with 105 is refused.
        const char* iva;
        // 0 is a bank account and needs the IBAN; 1, a cheque, does not.
        int medio; // -1 none
        const char* iban;
        const char* mensaje; // "" none
        const char* campo;   // the label the refusal names
    };
    const Case cases[] = {
        {"a payment by cheque", QDate(2026, 5, 20), "605", "105", 1, "", "", ""},
        {"the last day allowed", QDate(2027, 12, 31), "605", "105", 1, "", "", ""},
        {"after the next year", QDate(2028, 1, 1), "605", "105", 1, "",
         "La Fecha del registro del IVA de Caja no puede ser superior a 31-12-2027", "Fecha"},
        {"before the issue", QDate(2026, 5, 11), "605", "105", 1, "",
         "La Fecha del registro del IVA de Caja no puede ser inferior a la Fecha de Emisión", "Fecha"},
        {"no VAT", QDate(2026, 5, 20), "605", "0", 1, "", "No puede ser 0", "IVA"},
        {"no amount", QDate(2026, 5, 20), "0", "105", 1, "", "No puede ser 0", "Importe"},
        {"no means", QDate(2026, 5, 20), "605", "105", -1, "", "No puede quedarse sin rellenar.", "Medio"},
        {"a bank account without IBAN", QDate(2026, 5, 20), "605", "105", 0, "", "No puede quedarse sin rellenar.",
         "Cuenta Bancaria o Medio Utilizado"},
        {"a bank account with its IBAN", QDate(2026, 5, 20), "605", "105", 0, "ES9121000418450200051332", "", ""},
        {"signs apart", QDate(2026, 5, 20), "-605", "105", 1, "", "Los importes introducidos no son correctos", ""},
        {"a refund", QDate(2026, 5, 20), "-605", "-105", 1, "", "", ""},
    };
    std::unique_ptr<accounting::TdcZEVFacturasIVACaja> caja(
        CreateDataComponent<accounting::TdcZEVFacturasIVACaja>(nullptr, conn.get()));
    caja->SelectAll();
    // Kind 7 takes cash rows, so the check on the invoice itself passes before any row is tried.
    EXPECT_EQ(Refused([&] { reglas->ComprobarCriterioCaja(); }), QString());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        caja->Append();
        const auto f = [&caja](const char* n) { return caja->FieldByName(QString::fromLatin1(n)); };
        f("Ejercicio")->SetAsInteger(2026);
        f("Numero")->SetAsInteger(20);
        // The row is checked while still being inserted and then cancelled, so each case can use
        // the same line number.
        f("Lin")->SetAsInteger(10000);
        f("Fecha")->SetAsDateTime(QDateTime(c.fecha, QTime()));
        f("Importe")->SetAsCurrency(M(c.importe));
        f("IVA")->SetAsCurrency(M(c.iva));
        if (c.medio >= 0) f("Medio")->SetAsInteger(c.medio);
        if (*c.iban) f("IBAN")->SetAsString(QString::fromLatin1(c.iban));
        // The row comes from the dataset passed in, and the dates it is held against from the
        // invoice the rules are on.
        const QString refused = Refused([&] { reglas->ComprobarLineaCaja(*caja->DataSet()); });
        if (*c.mensaje) {
            EXPECT_TRUE(refused.contains(QString::fromUtf8(c.mensaje))) << refused.toStdString();
            if (*c.campo) EXPECT_TRUE(refused.contains(QString::fromUtf8(c.campo))) << refused.toStdString();
        } else {
            EXPECT_EQ(refused, QString());
        }
        caja->Cancel();
    }
    // Another kind of invoice takes none.
    Sql("UPDATE ZEVFacturasCab SET Tipo = 0");
    cab->SelectByPK(Variant(VariantList{Variant(2026), Variant(0), Variant(20)}));
    EXPECT_EQ(Refused([&] { reglas->ComprobarCriterioCaja(); }),
              QStringLiteral("No es una factura con Regimen de Criterio IVA de Caja"));
}

TEST_F(FacturaLibro, ASettledOrRemittedBillIsNotChangedHere)
{
    struct Case {
        int cancelado;
        int estado;
        bool refused;
    };
    // A cancelled bill is refused, and so is one in state 2 or 3; in states 0 and 1 it can still
    // be changed.
    const Case cases[] = {{0, 0, false}, {0, 1, false}, {1, 0, true}, {0, 2, true}, {0, 3, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(QStringLiteral("%1/%2").arg(c.cancelado).arg(c.estado).toStdString());
        Sql("DELETE FROM Efectos");
        Efecto(1, 1, "100", "F-20");
        Sql(QStringLiteral("UPDATE Efectos SET Cancelado = %1, Estado = %2").arg(c.cancelado).arg(c.estado).toUtf8().constData());
        std::unique_ptr<portfolio::TdcEfectos> efectos(CreateDataComponent<portfolio::TdcEfectos>(nullptr, conn.get()));
        // The bill was written with Cartera 1, so the component is put on the payments side before
        // the search.
        efectos->SetTipoCartera(portfolio::TCartera::Pago);
        ASSERT_TRUE(efectos->SelectByPK(Variant(1)));
        // A static rule: it looks at the bill's row, and no invoice has to be open.
        EXPECT_EQ(Refused([&] { tax::TpcFacturaLibroIVA::ComprobarEfectoModificable(*efectos->DataSet()); }),
                  c.refused ? QStringLiteral("Efecto Cancelado o Remesado") : QString());
    }
}

// Adds what making bills from an entry line needs: payment methods, an account that uses one, and
// a database trigger that can break the second bill. The counter of received invoices stands at 7,
// so the invoice made here is number 8.
class EfectosFactura : public FacturaLibro {
protected:
    void SetUp() override
    {
        FacturaLibro::SetUp();
        // Three instalments: at 30, 60 and 90 days.
        Sql("INSERT INTO FormasPago (Empresa, Codigo, Descripcion, NumeroPlazos, PrimerPlazo, RestoPlazos, TipoEfecto) "
            "VALUES (1, '3P', 'Tres plazos', 3, 30, 30, 'REC'), (1, 'CERO', 'Sin plazos', 0, 0, 0, NULL)");
        // The bills take their number and due dates from this method, and their CCC and Swift from
        // these two columns.
        Sql("UPDATE ZEVCuentas SET FormaPago = '3P', CuentaBanco = 'ES9121000418450200051332', Swift = 'CAIXESBBXXX' "
            "WHERE Cuenta = '40000007'");
    }
    // A line of entry 15 that has no invoice yet; Preparar records the invoice and leaves its
    // number in FacturaNumero.
    accounting::TFacturaLineaAsiento Linea(const char* importe)
    {
        accounting::TFacturaLineaAsiento f;
        f.Ejercicio = 2026;
        f.Numero = 15;
        f.TipoIVA = 2;
        f.Importe = M(importe);
        f.Fecha = QDate(2026, 5, 12);
        f.Documento = QStringLiteral("F-100");
        f.Cuenta = QStringLiteral("40000007");
        return f;
    }
    // Refuses, in the database, a second bill of one invoice.
    void RechazarSegundoEfecto()
    {
        // The count runs before the insert and sees the rows of the same transaction, so an
        // invoice's first bill passes at 0 and its second fails at 1. PostgreSQL needs a function
        // behind the trigger, while SQLite takes the body inline.
        if (db.Backend() == TkxBackend::PostgreSQL) {
            Sql("CREATE FUNCTION rechazar_segundo_efecto() RETURNS trigger AS $$ BEGIN IF (SELECT COUNT(*) FROM "
                "Efectos WHERE FraContableNumero = NEW.FraContableNumero) >= 1 THEN RAISE EXCEPTION 'segundo efecto'; "
                "END IF; RETURN NEW; END $$ LANGUAGE plpgsql");
            Sql("CREATE TRIGGER segundo_efecto BEFORE INSERT ON Efectos FOR EACH ROW EXECUTE FUNCTION "
                "rechazar_segundo_efecto()");
        } else {
            // ABORT undoes the failing statement but leaves the transaction open, so the first
            // bill disappears only if the program rolls back.
            Sql("CREATE TRIGGER segundo_efecto BEFORE INSERT ON Efectos WHEN (SELECT COUNT(*) FROM Efectos WHERE "
                "FraContableNumero = NEW.FraContableNumero) >= 1 BEGIN SELECT RAISE(ABORT, 'segundo efecto'); END");
        }
    }
};

TEST_F(EfectosFactura, AnEntryLineInvoiceSplitsItsAmountIntoTheBillsOfThePaymentMethod)
{
    tax::TqzFacturaLineaAsiento entrada(conn.get());
    accounting::TFacturaLineaAsiento f = Linea("1000");
    // In place before Preparar, so that any question or error it shows is recorded here.
    TkxScriptedQuestions questions;
    ASSERT_TRUE(entrada.Preparar(f));
    EXPECT_TRUE(questions.Asked.isEmpty());
    // 1000 / 3 = 333 each after the first, which carries the rest: from
    // the issue date 12-05-2026 at 30, 60 and 90 days.
    EXPECT_EQ(Rows("SELECT Cartera, Documento, Cuenta, Nombre, FechaFra, FechaVto, ImportePdte, ImporteInicial, "
                   "TipoEfecto, CCC, Swift, FraContableLibro, FraContableEjercicio, FraContableNumero FROM Efectos "
                   "ORDER BY FechaVto"),
              (QStringList{"1|F-100|40000007|Suministros Norte SL|12-05-2026|11-06-2026|334|334|REC|"
                           "ES9121000418450200051332|CAIXESBBXXX|0|2026|8",
                           "1|F-100|40000007|Suministros Norte SL|12-05-2026|11-07-2026|333|333|REC|"
                           "ES9121000418450200051332|CAIXESBBXXX|0|2026|8",
                           "1|F-100|40000007|Suministros Norte SL|12-05-2026|10-08-2026|333|333|REC|"
                           "ES9121000418450200051332|CAIXESBBXXX|0|2026|8"}));
    // A method without instalments makes none.
    EXPECT_EQ(tax::GenerarEfectos(*conn, false, 2026, 8, QStringLiteral("CERO"), M("1000")), 0);
    // An unknown method is treated like one without instalments: 0 bills and no error. The three
    // already made for invoice 8 stay as they were.
    EXPECT_EQ(tax::GenerarEfectos(*conn, false, 2026, 8, QStringLiteral("NOHAY"), M("1000")), 0);
    EXPECT_EQ(Rows("SELECT COUNT(*) FROM Efectos"), QStringList{"3"});
}

TEST_F(EfectosFactura, ABillThatFailsLeavesNoneOfTheInvoiceAndIsShownOnce)
{
    // The first bill goes in and the second is refused by the database, so the failure comes in
    // the middle of the work and not before it.
    RechazarSegundoEfecto();
    tax::TqzFacturaLineaAsiento entrada(conn.get());
    accounting::TFacturaLineaAsiento f = Linea("1000");
    TkxScriptedQuestions questions;
    // Still true: failing bills are shown as a message and do not undo the invoice's header.
    ASSERT_TRUE(entrada.Preparar(f));
    // The invoice is recorded, without any bill.
    EXPECT_EQ(f.FacturaNumero, 8);
    EXPECT_EQ(Rows("SELECT Numero FROM ZEVFacturasCab WHERE Asiento = 15"), QStringList{"8"});
    // The trigger had let the first bill in, so zero here means that it was rolled back.
    EXPECT_EQ(Rows("SELECT COUNT(*) FROM Efectos"), QStringList{"0"});
    EXPECT_FALSE(conn->InTransaction());
    // One message exactly, as a second would mean that the same failure was reported twice.
    ASSERT_EQ(questions.Asked.size(), 1);
    EXPECT_EQ(questions.Asked[0].Kind, TMsgDlgType::mtError);
    // The database's own reason has to reach the user, not just a general notice that the bills
    // failed.
    EXPECT_TRUE(questions.Asked[0].Message.contains(QStringLiteral("segundo efecto")))
        << questions.Asked[0].Message.toStdString();
}

// An entry line's invoice whose bills are being made is killed (SIGKILL)
// with one bill written, and again with two, inside their transaction:
// the invoice then has none; made again, it has its three.
TEST_F(EfectosFactura, KilledWhileMakingItsBillsTheInvoiceHasAllOrNone)
{
    // The worker makes the bills of received invoice 8 and does not record it, so the header is
    // put there by SQL.
    Sql("INSERT INTO ZEVFacturasCab (Empresa, Ejercicio, Libro, Numero, Fecha, FechaEmision, Tipo, Cuenta, Nombre, "
        "Documento, ImporteFactura, Asiento) VALUES (1, 2026, 0, 8, '2026-05-12', '2026-05-12', 0, '40000007', "
        "'Suministros Norte SL', 'F-100', 1000, 15)");
    // The second round starts from the zero bills that the first kill left, so the count held is
    // again that round's alone.
    for (int parada : {1, 2}) {
        SCOPED_TRACE(parada);
        std::unique_ptr<QProcess> p =
            KxStartWorkerProgram(db, QStringLiteral(KX_EFECTOS_FACTURA_WORKER), {QString::number(parada)});
        // Waiting for this line comes before the kill: it shows that the worker has written
        // `parada` bills in its open transaction and stands still. Killed earlier, it might have
        // written none and the test would prove nothing.
        ASSERT_EQ(KxReadWorkerLine(*p).toStdString(), QStringLiteral("held %1\n").arg(parada).toStdString())
            << p->readAllStandardError().constData();
        // SIGKILL cannot be caught, so the program gets no chance to roll back; the database has
        // to drop the unfinished transaction by itself.
        ASSERT_EQ(::kill(static_cast<pid_t>(p->processId()), SIGKILL), 0);
        ASSERT_TRUE(p->waitForFinished(60000));
        EXPECT_EQ(p->exitStatus(), QProcess::CrashExit);
        EXPECT_EQ(Rows("SELECT COUNT(*) FROM Efectos"), QStringList{"0"});
    }
    // Without a stop the worker runs to its commit; the two killed runs must have left neither
    // bills nor locks in its way.
    std::unique_ptr<QProcess> p = KxStartWorkerProgram(db, QStringLiteral(KX_EFECTOS_FACTURA_WORKER), {});
    KxExpectWorkerEndsWell(*p);
    EXPECT_EQ(QString::fromUtf8(p->readAllStandardOutput()).toStdString(), "done 3\n");
    // By due date 334, 333 and 333, which add up to 1000: the same split as for an invoice that
    // was never interrupted.
    EXPECT_EQ(Rows("SELECT FraContableNumero, ImportePdte FROM Efectos ORDER BY FechaVto"),
              (QStringList{"8|334", "8|333", "8|333"}));
}

} // namespace
