// Invoicing delivery notes, once per backend: the invoices of the cases
// below, amounts worked out by hand (two decimals); the numbers of series A
// (counter at "A000010", last used on 10 March, chronology on); the
// refusals that keep a note from two invoices, or notes that differ from
// sharing one; the discounts of the invoice; a chain of payment methods by
// minimum amount that comes back on itself.
#include "sales/puFacturar.h"

#include "salesAuditTrail.h"
#include "salesInvoicingFixture.h"

#include "framework/data/kxClock.h"
#include "framework/data/kxDBConnection.h"
#include "framework/data/kxSession.h"
#include "framework/data/kxUtilsCompany.h"
#include "portfolio/dmCajas.h"
#include "portfolio/dmEfectos.h"
#include "sales/dmAlbaranesVentas.h"
#include "sales/dmClientes.h"
#include "sales/salesOptions.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

using namespace sales;

namespace {

// Reads back what a run stored, as text that the tests compare with amounts worked out by hand. A
// test builds notes with Albaran and Linea, runs Facturar with one inner list of notes per
// invoice, then reads the rows through these helpers. Rows gives one string per row, its columns
// parted by "|", and a null shows as "<null>". After a run, facturas holds the numbers of that
// run's invoices and incidencias its messages, prefixed "1|" for an error and "2|" for a warning.
class FacturarAlbaranes : public SalesInvoicingFixture {
protected:
    // Expected strings follow this column order: "1|1|2|Nombre del
    // albarán|CON|170|32.8|0|0|202.8|0" is series 1, state 1, customer 2, then name, method, net,
    // VAT, withholding, early payment discount, total and line discounts. The number is pasted
    // into the SQL between quotes, so pass a bare literal without quotes of its own.
    QStringList Cabecera(const char* numero)
    {
        return Rows(QStringLiteral("SELECT Serie, Estado, Cliente, Nombre, FormaPago, ImporteNeto, ImporteIVA, ImporteIRPF, "
                                   "ImporteFinan, TotalFactura, ImporteDtos FROM FacturasVentas WHERE Empresa = 1 AND Numero = '%1'")
                        .arg(QString::fromLatin1(numero)));
    }
    // Ordered by type, so expected rows go G21, R10, S4 however the lines were entered. An invoice
    // whose regime carries no VAT type has one row with an empty first column, as in
    // "|100|0|0|0|0".
    QStringList IVA(const char* numero)
    {
        return Rows(QStringLiteral("SELECT Tipo, Base, PorcIVA, CuotaIVA, PorcRE, CuotaRE FROM FacturasVentasIVA "
                                   "WHERE Empresa = 1 AND Numero = '%1' ORDER BY Tipo")
                        .arg(QString::fromLatin1(numero)));
    }
    // The receivables of the invoice: NumeroVto|ImporteInicial|FechaVto|TipoEfecto|Situacion|FormaPago|SEPA_TipoAdeudo.
    QStringList Efectos(const char* numero)
    {
        return Rows(QStringLiteral("SELECT NumeroVto, ImporteInicial, FechaVto, TipoEfecto, Situacion, FormaPago, SEPA_TipoAdeudo "
                                   "FROM Efectos WHERE Empresa = 1 AND Factura = '%1' ORDER BY NumeroVto")
                        .arg(QString::fromLatin1(numero)));
    }
    // Unlike Cabecera, this takes a list already quoted for the IN clause, such as "'A1','A2'". A
    // note not yet invoiced reads "A1|0|<null>", an invoiced one "A1|2|A000011".
    QStringList Notas(const char* numeros)
    {
        return Rows(QStringLiteral("SELECT Numero, Estado, NumFactura FROM AlbaranesVentasCab WHERE Empresa = 1 AND Numero IN (%1) "
                                   "ORDER BY Numero")
                        .arg(QString::fromLatin1(numeros)));
    }
    // The last number used in series 1. Rows are joined with a comma, so a second matching counter
    // row would show in the text and fail the comparison instead of passing unseen.
    QString Contador() { return Rows(QStringLiteral("SELECT UltimoUsado FROM Contadores WHERE Codigo = 10 AND Serie = 1")).join(u','); }
    // Takes any query, not just counts: several columns come back parted by "|" and several rows
    // by a comma. No row at all gives an empty string, which differs from a count of "0".
    QString Cuenta(const char* sql) { return Rows(QString::fromLatin1(sql)).join(u','); }
    // Matches a whole message, prefix included, so the same text raised as a warning does not
    // satisfy a test that expects "1|". Messages known in part are searched for in incidencias by
    // the test itself.
    bool Incidencia(const QString& texto) const { return incidencias.contains(texto); }
    // Nothing of the run left: only the stored invoice A000010, no
    // receivables, the counter where it was.
    void NadaEscrito()
    {
        // The one invoice expected is the fixture's A000010, so this holds just while no run of
        // the test has succeeded and no other invoice was inserted. Tests that invoice first and
        // are refused afterwards compare their own counts.
        EXPECT_EQ(Cuenta("SELECT COUNT(*) FROM FacturasVentas"), QStringLiteral("1"));
        EXPECT_EQ(Cuenta("SELECT COUNT(*) FROM FacturasVentasIVA"), QStringLiteral("0"));
        EXPECT_EQ(Cuenta("SELECT COUNT(*) FROM FacturasVentasAlba"), QStringLiteral("0"));
        // Receivables without an invoice are left out of the count, because a test may have put
        // some there by hand as data for the run.
        EXPECT_EQ(Cuenta("SELECT COUNT(*) FROM Efectos WHERE Factura IS NOT NULL"), QStringLiteral("0"));
        EXPECT_EQ(Contador(), QStringLiteral("A000010"));
    }
};

// Two notes in one step give one invoice, with the lines of both added up by VAT type and the
// equivalence surcharge kept beside the VAT. It also covers what the run writes back: the links,
// the state of the notes, the receivable and the counter.
TEST_F(FacturarAlbaranes, TwoNotesWithSurchargeMakeOneInvoice)
{
    // Stamps with known values, so that the check further down can tell whether marking the note
    // as invoiced changed them.
    Albaran("A1", 2, {{"FechaActualizado", Dia(2026, 3, 1)}, {"Operador", 3}});
    Linea("A1", 10000, "100", "G21", true);
    Linea("A1", 20000, "50", "R10", true);
    Albaran("A2", 2);
    Linea("A2", 10000, "20", "S4", true);
    // The blank entry between the two notes is deliberate: a step may hold empty numbers, and the
    // run passes over them instead of looking for a note without a number.
    ASSERT_TRUE(Facturar({{QStringLiteral("A1"), QString(), QStringLiteral("A2")}})) << Texto(incidencias);
    EXPECT_EQ(facturas, QStringList{QStringLiteral("A000011")});
    // Net is 100 + 50 + 20 = 170. VAT is 21 + 5 + 0.8 and surcharge 5.2 + 0.7 + 0.1, stored
    // together as 32.8, which makes the total 202.8.
    EXPECT_EQ(Texto(Cabecera("A000011")),
              "1|1|2|Nombre del albarán|CON|170|32.8|0|0|202.8|0");
    EXPECT_EQ(Texto(IVA("A000011")), "G21|100|21|21|5.2|5.2\n"
                                     "R10|50|10|5|1.4|0.7\n"
                                     "S4|20|4|0.8|0.5|0.1");
    EXPECT_EQ(Texto(Rows(QStringLiteral("SELECT NumAlbaran FROM FacturasVentasAlba WHERE Numero = 'A000011' ORDER BY NumAlbaran"))),
              "A1\nA2");
    EXPECT_EQ(Texto(Notas("'A1','A2'")), "A1|2|A000011\nA2|2|A000011");
    // Marked invoiced without touching the note's stamps.
    EXPECT_EQ(Cuenta("SELECT FechaActualizado, Operador FROM AlbaranesVentasCab WHERE Numero = 'A1'"), QStringLiteral("01-03-2026|3"));
    // Without instalments to space out, the whole total falls due on the invoice date. The debit
    // type is RCUR even though the note names no debit account.
    EXPECT_EQ(Texto(Efectos("A000011")), "1|202.8|10-03-2026|<null>|0|CON|RCUR");
    EXPECT_EQ(Contador(), QStringLiteral("A000011"));
}

// Withholding lowers the total that is then split into instalments, and each instalment counts as
// one use of the mandate. The first use of a new recurrent mandate is FRST and the later ones
// RCUR, within the same invoice.
TEST_F(FacturarAlbaranes, WithholdingAndANewRecurrentMandate)
{
    // First due date 30 days after the invoice, then 30 more each time: from 10 March 2026 that
    // gives 9 April, 9 May and 8 June.
    FormaPago("P3", {{"NumeroPlazos", 3}, {"PrimerPlazo", 30}, {"RestoPlazos", 30}, {"TipoEfecto", "RECIBO"}});
    CuentaPago(1, "C1");
    // Withholding applies to bases whose VAT type is flagged for it, so G21 is flagged before the
    // note is invoiced.
    Exec(QStringLiteral("UPDATE TiposIVA SET RetencionIRPF = 1 WHERE Nombre = 'G21'"));
    Albaran("A1", 1, {{"TipoIRPF", "IR15"}, {"FormaPago", "P3"}, {"CtaPago", "C1"}});
    Linea("A1", 10000, "1000", "G21");
    ASSERT_TRUE(Facturar({{QStringLiteral("A1")}})) << Texto(incidencias);
    // 15 % of 1,000 is withheld: 1,000 + 210 - 150 = 1,060. This total, not the 1,210 before
    // withholding, is what the receivables below share out.
    EXPECT_EQ(Texto(Cabecera("A000011")), "1|1|1|Nombre del albarán|P3|1000|210|150|0|1060|0");
    // 1,060.00 in three: 353 twice, the first the rest.
    EXPECT_EQ(Texto(Efectos("A000011")), "1|354|09-04-2026|RECIBO|0|P3|FRST\n"
                                         "2|353|09-05-2026|RECIBO|0|P3|RCUR\n"
                                         "3|353|08-06-2026|RECIBO|0|P3|RCUR");
    // Three receivables make three uses. The mandate is not cancelled, and its expiry moves to 36
    // months after the invoice date, from 10 March 2026 to 10 March 2029.
    EXPECT_EQ(Texto(Rows(QStringLiteral("SELECT ContadorUsada, Cancelada, SEPA_FechaCaducidadMandato FROM ClientesCtaPago"))),
              "3|0|10-03-2029");
}

// The 2 % of the payment method comes off each VAT base before the VAT is worked out, so the VAT
// falls too.
TEST_F(FacturarAlbaranes, EarlyPaymentDiscountLowersTheBases)
{
    FormaPago("F2", {{"Financiacion", D("2")}});
    Albaran("A1", 1, {{"FormaPago", "F2"}});
    Linea("A1", 10000, "100", "G21");
    Linea("A1", 20000, "50", "R10");
    ASSERT_TRUE(Facturar({{QStringLiteral("A1")}})) << Texto(incidencias);
    // 100 less 2 % is 98, at 21 % 20.58; 50 less 2 % is 49, at 10 % 4.90.
    EXPECT_EQ(Texto(IVA("A000011")), "G21|98|21|20.58|0|0\n"
                                     "R10|49|10|4.9|0|0");
    // The net stays at 150 and the discount of 3 stands in its own column: 150 - 3 + 25.48 =
    // 172.48. Checking the net against the sum of the bases (147) would therefore fail.
    EXPECT_EQ(Texto(Cabecera("A000011")), "1|1|1|Nombre del albarán|F2|150|25.48|0|3|172.48|0");
    EXPECT_EQ(Texto(Efectos("A000011")), "1|172.48|10-03-2026|<null>|0|F2|RCUR");
}

// A payment method that deducts credits uses up a credit still pending on the customer's account.
// The invoice keeps its full total; what shrinks is its receivable.
TEST_F(FacturarAlbaranes, PendingCreditIsCompensated)
{
    FormaPago("DA", {{"DescuentaAbonos", 1}});
    // An open credit of 30 on account 43000001, customer 1's, in the same series as the note. It
    // has no invoice of its own, just the document A000005, which the new invoice then names as
    // the one credited.
    Insert(QStringLiteral("Efectos"), {{"Numero", 500},
                                       {"Cartera", 0},
                                       {"Cancelado", 0},
                                       {"Cuenta", "43000001"},
                                       {"Serie", 1},
                                       {"Situacion", 2},
                                       {"Conforme", 1},
                                       {"ImporteInicial", D("-30")},
                                       {"ImportePdte", D("-30")},
                                       {"Documento", "A000005"},
                                       {"Comentario", "Devolución. "}});
    Albaran("A1", 1, {{"FormaPago", "DA"}, {"RegimenIVA", 2}});
    Linea("A1", 10000, "100", "");
    ASSERT_TRUE(Facturar({{QStringLiteral("A1")}})) << Texto(incidencias);
    EXPECT_EQ(Texto(IVA("A000011")), "|100|0|0|0|0");
    // 100 - 30 = 70 remains to be collected, while TotalFactura below still says 100.
    EXPECT_EQ(Texto(Efectos("A000011")), "1|70|10-03-2026|<null>|0|DA|RCUR");
    // The credit is closed and names the invoice that used it. The text is added after the comment
    // it already had, so "Devolución. " must survive.
    EXPECT_EQ(Texto(Rows(QStringLiteral("SELECT Cancelado, Comentario, CanceladoEnFactura FROM Efectos WHERE Numero = 500"))),
              "1|Devolución. Abonado en Factura: A000011|A000011");
    EXPECT_EQ(Texto(Rows(QStringLiteral("SELECT ImporteAbonado, FacturaAbonada, TotalFactura FROM FacturasVentas WHERE Numero = 'A000011'"))),
              "-30|A000005|100");
}

// A total under the method's minimum switches the invoice to the replacement method: 50 is below
// 60, so M60 gives way to CONT. The instalments follow the replacement, hence one receivable and
// not the three of M60.
TEST_F(FacturarAlbaranes, PaymentMethodBelowItsMinimumIsReplaced)
{
    FormaPago("M60", {{"ImporteMinimo", D("60")}, {"SiMinimoCambiarPor", "CONT"}, {"NumeroPlazos", 3}, {"TipoEfecto", "RECIBO"}});
    FormaPago("CONT", {{"TipoEfecto", "CONTADO"}});
    Albaran("A1", 1, {{"FormaPago", "M60"}});
    Linea("A1", 10000, "50", "EX");
    ASSERT_TRUE(Facturar({{QStringLiteral("A1")}})) << Texto(incidencias);
    EXPECT_EQ(Texto(Rows(QStringLiteral("SELECT FormaPago, TotalFactura FROM FacturasVentas WHERE Numero = 'A000011'"))),
              "CONT|50");
    // The effect type stays the one of the method the note named.
    EXPECT_EQ(Texto(Efectos("A000011")), "1|50|10-03-2026|RECIBO|0|CONT|RCUR");
}

// Under regime 4 the lines' own VAT types are dropped: 200 at G21 and 100 at R10 merge into a
// single base of 300, with no type and no VAT.
TEST_F(FacturarAlbaranes, IntraCommunityNoteGivesOneBaseAtZero)
{
    Albaran("A1", 1, {{"RegimenIVA", 4}});
    Linea("A1", 10000, "200", "G21");
    Linea("A1", 20000, "100", "R10");
    ASSERT_TRUE(Facturar({{QStringLiteral("A1")}})) << Texto(incidencias);
    EXPECT_EQ(Texto(IVA("A000011")), "|300|0|0|0|0");
    EXPECT_EQ(Texto(Rows(QStringLiteral("SELECT ImporteIVA, TotalFactura FROM FacturasVentas WHERE Numero = 'A000011'"))),
              "0|300");
}

// A one-off mandate is spent by its first receivable, so the second of the two instalments finds
// it cancelled and the whole run is undone. The message comes from the run's own earlier use of
// the mandate, not from stored data.
TEST_F(FacturarAlbaranes, OneOffMandateServesOnceAndTheRunFails)
{
    FormaPago("P2", {{"NumeroPlazos", 2}, {"PrimerPlazo", 30}, {"RestoPlazos", 30}});
    CuentaPago(1, "C1", {{"SEPA_TipoPago", 1}});
    Albaran("A1", 1, {{"FormaPago", "P2"}, {"CtaPago", "C1"}});
    Linea("A1", 10000, "100", "G21");
    EXPECT_FALSE(Facturar({{QStringLiteral("A1")}}));
    EXPECT_TRUE(Incidencia(QStringLiteral("1|Albarán: A1 No puede utilizar el Cód. Domiciliación:  C1 porque esta Cancelado")))
        << Texto(incidencias);
    EXPECT_TRUE(Incidencia(QStringLiteral("1|Proceso Abortado!")));
    NadaEscrito();
    // The use and the cancellation made for the first instalment are rolled back with the invoice.
    // Were they kept, the mandate would be spent without ever having been charged.
    EXPECT_EQ(Texto(Rows(QStringLiteral("SELECT ContadorUsada, Cancelada FROM ClientesCtaPago"))), "0|0");
    // The note is free again, with no invoice number left on it, so a later run can take it.
    EXPECT_EQ(Texto(Notas("'A1'")), "A1|0|<null>");
}

// Once a credit series is set, negative invoices belong in it and take their numbers from that
// series' own counter. The same credit note in the ordinary series is refused.
TEST_F(FacturarAlbaranes, CreditNoteInTheCreditSeries)
{
    SalesOptions().SerieAbonos = 2;
    SalesOptions().FormaPagoContado = QStringLiteral("CON");
    Albaran("B1", 1, {{"Serie", 2}});
    Linea("B1", 10000, "-100", "G21");
    ASSERT_TRUE(Facturar({{QStringLiteral("B1")}})) << Texto(incidencias);
    EXPECT_EQ(facturas, QStringList{QStringLiteral("B000001")});
    // -100 with 21 % VAT gives -121. A credit's receivable is of type "Abono" in situation 2, and
    // carries no payment method, bank account or mandate, since there is nothing to charge to the
    // customer.
    EXPECT_EQ(Texto(Rows(QStringLiteral("SELECT NumeroVto, ImporteInicial, TipoEfecto, Situacion, FormaPago, CCC, "
                                        "SEPA_ReferenciaMandato FROM Efectos WHERE Factura = 'B000001'"))),
              "1|-121|Abono|2|<null>|<null>|<null>");
    // The same credit note in series 1 is refused.
    Albaran("A9", 1);
    Linea("A9", 10000, "-100", "G21");
    EXPECT_FALSE(Facturar({{QStringLiteral("A9")}}));
    EXPECT_TRUE(Incidencia(QStringLiteral("1|Cliente: 1. Las Facturas de Abono se deben realizar en la serie B"))) << Texto(incidencias);
}

// The same note goes through three refusals before it is invoiced, so each refusal must also leave
// the note free. It is dated 9 March, the earliest invoice date tried, so that its own date is
// never the reason for a refusal.
TEST_F(FacturarAlbaranes, NumbersOfSeriesA)
{
    // Before the counter's last date: its chronology message.
    Albaran("A1", 1, {{"Fecha", Dia(2026, 3, 9)}});
    Linea("A1", 10000, "100", "G21");
    EXPECT_FALSE(Facturar({{QStringLiteral("A1")}}, QDate(2026, 3, 9)));
    // The counter's name stands between the two fixed parts of the message, so the start and the
    // later part are matched separately.
    EXPECT_TRUE(std::any_of(incidencias.begin(), incidencias.end(), [](const QString& i) {
        return i.startsWith(QStringLiteral("1|El contador de ")) &&
               i.contains(QStringLiteral(" no admite ser incrementado con esta fecha, porque se romperia el orden cronologico."));
    })) << Texto(incidencias);
    NadaEscrito();

    // In the blocked period.
    SetProtectedPeriodDate(QDate(2026, 3, 11));
    // The protected date itself is blocked, not just the days before it: 11 March is refused with
    // the limit at 11 March. The limit is lifted straight after the run, or it would also stop the
    // last run of this test, which uses the same day.
    EXPECT_FALSE(Facturar({{QStringLiteral("A1")}}, QDate(2026, 3, 11)));
    SetProtectedPeriodDate(QDate());
    EXPECT_TRUE(Incidencia(QStringLiteral("1|11-03-2026: Periodo Bloqueado"))) << Texto(incidencias);
    NadaEscrito();

    // On or before the date up to which VAT was settled.
    Parametro("LiquidacionIVAHastaFecha", QStringLiteral("10/03/2026"));
    // 10 March would pass the counter's chronology, being equal to its last date, so the refusal
    // comes from the VAT settlement date alone.
    EXPECT_FALSE(Facturar({{QStringLiteral("A1")}}, QDate(2026, 3, 10)));
    EXPECT_TRUE(Incidencia(QStringLiteral("1|PERIODO CERRADO PARA CONTABILIZACIÓN FACTURAS \r\n\r\nNo es posible introducir, modificar o "
                                          "borrar facturas con fecha anterior al 10-03-2026 porque este periodo ya ha sido declarado.")))
        << Texto(incidencias);
    NadaEscrito();

    // The day after: the counter's next number.
    EXPECT_TRUE(Facturar({{QStringLiteral("A1")}}, QDate(2026, 3, 11))) << Texto(incidencias);
    EXPECT_EQ(facturas, QStringList{QStringLiteral("A000011")});
}

// One invoiced note in a step is enough to refuse the step: A3, free and listed beside A2, must
// not be invoiced on its own.
TEST_F(FacturarAlbaranes, NoteAlreadyInvoicedIsRefused)
{
    for (const char* nota : {"A1", "A2", "A3"}) {
        Albaran(nota, 1);
        Linea(nota, 10000, "10", "G21");
    }
    ASSERT_TRUE(Facturar({{QStringLiteral("A1"), QStringLiteral("A2")}})) << Texto(incidencias);
    // A second run over A2 and A3 leaves nothing.
    EXPECT_FALSE(Facturar({{QStringLiteral("A2"), QStringLiteral("A3")}}));
    EXPECT_TRUE(Incidencia(QStringLiteral("1|El Albarán: A2 ya está facturado en la factura: A000011"))) << Texto(incidencias);
    EXPECT_EQ(Texto(Notas("'A1','A2','A3'")), "A1|2|A000011\nA2|2|A000011\nA3|0|<null>");
    // The fixture's A000010 and the first run's A000011. The second run adds neither an invoice
    // nor a receivable, nor does it move the counter.
    EXPECT_EQ(Cuenta("SELECT COUNT(*) FROM FacturasVentas"), QStringLiteral("2"));
    EXPECT_EQ(Cuenta("SELECT COUNT(*) FROM Efectos"), QStringLiteral("1"));
    EXPECT_EQ(Contador(), QStringLiteral("A000011"));
}

// Goes through the fields that must agree between the notes of one invoice. Each pair differs in
// the one field under test, so the message expected can come from nothing else.
TEST_F(FacturarAlbaranes, NotesThatDifferInAKeyFieldDoNotShareAnInvoice)
{
    FormaPago("OTRA");
    CuentaPago(1, "C1", {{"SEPA_ReferenciaMandato", ""}});
    CuentaPago(1, "C2", {{"SEPA_ReferenciaMandato", ""}});
    // The same code in lower case, stored as a type of its own with the same 15 %, for the last
    // case: "IR15" and "ir15" count as equal and the notes share an invoice.
    Insert(QStringLiteral("TiposIRPF"), {{"Codigo", "ir15"}, {"PorcIRPF", D("15")}});
    // One pair of notes: the field set on both, its value on the first and on the second, and the
    // refusal expected.
    struct Caso {
        const char* campo;
        Variant primero, segundo;
        const char* mensaje; // nullptr: they share the invoice
    };
    const Caso casos[] = {
        {"FormaPago", "CON", "OTRA", "Todos los albaranes a facturar deben tener la misma forma de pago"},
        {"CtaPago", "C1", "C2", "Todos los albaranes a facturar deben tener la misma cuenta de pago"},
        {"Moneda", "EUR", "USD", "Todos los albaranes a facturar deben tener la misma moneda"},
        {"RegimenIVA", 0, 2, "Todos los albaranes a facturar deben tener el mismo régimen de IVA"},
        {"PreciosConIVAIncluido", 0, 1, "Todos los albaranes a facturar deben tener los precios con el IVA incluido o sin él"},
        {"GrupoContable", "NAC", "nac2", "Todos los albaranes a facturar deben tener el mismo Grupo Contable (Cabecera)"},
        {"Serie", 1, 2, "Todos los albaranes a facturar deben ser de la misma serie"},
        {"FraCliente", 1, 2, "Todos los albaranes a facturar deben ser del mismo cliente"},
        {"TipoIRPF", "IR15", "ir15", nullptr},
    };
    int n = 0;
    for (const Caso& caso : casos) {
        // The first declarator is complete before the second is evaluated, so both names use the
        // number just increased: X1 with Y1, then X2 with Y2. Splitting or reordering them must
        // keep the increment first.
        const QByteArray a = QStringLiteral("X%1").arg(++n).toLatin1(), b = QStringLiteral("Y%1").arg(n).toLatin1();
        Albaran(a.constData(), 1, {{caso.campo, caso.primero}});
        Albaran(b.constData(), 1, {{caso.campo, caso.segundo}});
        Linea(a.constData(), 10000, "10", "G21");
        Linea(b.constData(), 10000, "10", "G21");
        const bool ok = Facturar({{QString::fromLatin1(a), QString::fromLatin1(b)}});
        // The accepted case stands last in the list. The refusals before it leave the counter
        // where it was, so the order of the other cases does not matter.
        if (!caso.mensaje) {
            EXPECT_TRUE(ok) << caso.campo << Texto(incidencias);
            continue;
        }
        EXPECT_FALSE(ok) << caso.campo;
        EXPECT_TRUE(Incidencia(QStringLiteral("1|") + QString::fromUtf8(caso.mensaje))) << caso.campo << "\n" << Texto(incidencias);
    }
}

// The discount total comes from the price before discounts and takes in discounts that are not
// side by side: the first and third are set and the second is left out.
TEST_F(FacturarAlbaranes, DiscountsOfTheInvoiceTakeEveryLineDiscount)
{
    Albaran("A1", 1);
    // 100.00 less 10 % less 10 %: 81.00, discounts 19.00.
    Linea("A1", 10000, "81", "G21", false, {{"PrecioVenta", D("100")}, {"DtoLinea1", D("10")}, {"DtoLinea3", D("10")}});
    ASSERT_TRUE(Facturar({{QStringLiteral("A1")}})) << Texto(incidencias);
    EXPECT_EQ(Texto(Rows(QStringLiteral("SELECT ImporteNeto, ImporteDtos FROM FacturasVentas WHERE Numero = 'A000011'"))),
              "81|19");
}

// The total of 50 is under the minimum of both methods, so each hands over to the other. The chain
// has to be recognised as closed although the second link spells the first code in lower case;
// compared letter by letter, "ca" would look like a new method.
TEST_F(FacturarAlbaranes, ReplacementChainThatComesBackStops)
{
    FormaPago("CA", {{"ImporteMinimo", D("100")}, {"SiMinimoCambiarPor", "CB"}});
    FormaPago("CB", {{"ImporteMinimo", D("100")}, {"SiMinimoCambiarPor", "ca"}});
    Albaran("A1", 1, {{"FormaPago", "CA"}});
    Linea("A1", 10000, "50", "EX");
    EXPECT_FALSE(Facturar({{QStringLiteral("A1")}}));
    EXPECT_TRUE(Incidencia(QStringLiteral("1|Las Formas de Pago por Importe Mínimo forman un ciclo: CA -> CB -> ca")))
        << Texto(incidencias);
    NadaEscrito();
}

// A note not yet invoiced may carry the invoice number it wants. The number is taken if it is free
// and fits the dates around it, or if it belongs to a reversed invoice; otherwise the run is
// refused.
TEST_F(FacturarAlbaranes, ProposedNumberOfTheNote)
{
    // A000006 of 1 March, A000008 reversed on 5 March (a note of it left
    // linked), A000010 of 10 March.
    Insert(QStringLiteral("FacturasVentas"), {{"Numero", "A000006"},
                                              {"NumeroOrden", OrdenNumeroFacturaTexto("A000006")},
                                              {"Serie", 1},
                                              {"Fecha", Dia(2026, 3, 1)},
                                              {"Estado", 1},
                                              {"Cliente", 1}});
    // State 0 marks the invoice as reversed, which is what makes its number available again.
    // A000006 above, in state 1, is a neighbour for the date order.
    Insert(QStringLiteral("FacturasVentas"), {{"Numero", "A000008"},
                                              {"NumeroOrden", OrdenNumeroFacturaTexto("A000008")},
                                              {"Serie", 1},
                                              {"Fecha", Dia(2026, 3, 5)},
                                              {"Estado", 0},
                                              {"Cliente", 1}});
    // A link left over from the reversed invoice. If reusing the number did not remove it, the new
    // invoice would list R0 as well as its own note.
    Insert(QStringLiteral("FacturasVentasAlba"), {{"Numero", "A000008"}, {"NumAlbaran", "R0"}});
    // The proposal is written in NumFactura, the same column that later names the invoice of an
    // invoiced note. A number there therefore does not by itself mean that the note is invoiced;
    // the state does.
    const auto nota = [&](const char* numero, const char* propuesto, int dia) {
        Albaran(numero, 1, {{"NumFactura", propuesto}, {"Fecha", Dia(2026, 3, dia)}});
        Linea(numero, 10000, "10", "G21");
    };
    // One proposal expected to be refused: the note, the number it asks for, the day of March it
    // is dated and the message.
    struct Caso {
        const char* nota;
        const char* propuesto;
        int dia;          // of the note
        const char* error; // nullptr: the number is taken
    };
    // R1 is dated 6 March, a day after the reversed A000008. R2 asks for the live A000010. A000020
    // lies past A000010 of 10 March with a note of 5 March, and A000001 lies before A000006 of 1
    // March, so neither fits the order of dates.
    const Caso refusals[] = {
        {"R1", "A000008", 6, "A000008: No es posible utilizar este número de factura, porqué la fecha del Albaran es superior a la "
                             "fecha de la Factura Retrocedida"},
        {"R2", "A000010", 5, "A000010: No es posible utilizar este número de factura, porqué esta factura ya esiste y no esta "
                             "retrocedida."},
        {"R3", "A000020", 5, "A000020: No es posible utilizar este número de factura y de fecha, porqué no se respeta el orden "
                             "cronologico."},
        {"R4", "A000001", 5, "A000001: No es posible utilizar este número de factura y de fecha, porqué no se respeta el orden "
                             "cronologico."},
    };
    for (const Caso& c : refusals) {
        nota(c.nota, c.propuesto, c.dia);
        EXPECT_FALSE(Facturar({{QString::fromLatin1(c.nota)}}, QDate(2026, 3, 12))) << c.nota;
        EXPECT_TRUE(Incidencia(QStringLiteral("1|") + QString::fromUtf8(c.error))) << c.nota << "\n" << Texto(incidencias);
    }
    EXPECT_EQ(Contador(), QStringLiteral("A000010"));

    // The reversed invoice is reused with its date; its old link goes.
    nota("R5", "A000008", 5);
    // The run asks for 12 March, but the invoice keeps the 5 March of the reversed one, as the row
    // below shows. The note is of 5 March too; one day later it would be refused like R1.
    ASSERT_TRUE(Facturar({{QStringLiteral("R5")}}, QDate(2026, 3, 12))) << Texto(incidencias);
    EXPECT_EQ(facturas, QStringList{QStringLiteral("A000008")});
    EXPECT_EQ(Texto(Rows(QStringLiteral("SELECT Fecha, Estado, TotalFactura FROM FacturasVentas WHERE Numero = 'A000008'"))),
              "05-03-2026|1|12.1");
    EXPECT_EQ(Texto(Rows(QStringLiteral("SELECT NumAlbaran FROM FacturasVentasAlba WHERE Numero = 'A000008'"))), "R5");
    // A free number between two invoices and their dates is taken.
    nota("R6", "A000009", 7);
    // A000009 falls between A000008 of 5 March and A000010 of 10 March, and 8 March lies between
    // those dates.
    ASSERT_TRUE(Facturar({{QStringLiteral("R6")}}, QDate(2026, 3, 8))) << Texto(incidencias);
    EXPECT_EQ(facturas, QStringList{QStringLiteral("A000009")});
    // Proposed numbers do not draw on the counter, so it stays at A000010 although two invoices
    // were made.
    EXPECT_EQ(Contador(), QStringLiteral("A000010"));
}

// First whose data the header takes when the note goes to one customer and the invoice to another;
// then which tax numbers are accepted for each type of identification.
TEST_F(FacturarAlbaranes, HeaderAddressAndTaxNumber)
{
    // Shipped to customer 2, invoiced to customer 1: the customer's data.
    Albaran("A1", 2, {{"FraCliente", 1}});
    Linea("A1", 10000, "10", "G21");
    ASSERT_TRUE(Facturar({{QStringLiteral("A1")}})) << Texto(incidencias);
    EXPECT_EQ(Texto(Rows(QStringLiteral("SELECT Cliente, Nombre, Direc1, Poblacion, NIF FROM FacturasVentas WHERE Numero = 'A000011'"))),
              "1|Cliente Uno|Calle 1|Valencia|12345678Z");

    // A tax number given on the note itself, with its type of identification.
    struct Caso {
        int tipoNIF;
        const char* nif;
        const char* error; // after "Factura: A000012"; nullptr: accepted
    };
    // Blank is right for type 0 and wrong for type 1. Type 1 is checked for form after dots,
    // dashes and case are set aside, so "b-12.345.678" passes and the short "B-1234" does not.
    // "FR12" under type 2 is not held to that form.
    const Caso casos[] = {
        {0, "", nullptr},
        {1, "", " El NIF no puede estar en blanco. NOTA: Para ventas al contado el \"Tipo de Identificacion\" y el NIF deben estar "
                "en blanco"},
        {1, "B-1234", " NIF o Tipo identificación Incorrecto: B-1234"},
        {1, "b-12.345.678", nullptr},
        {2, "FR12", nullptr},
    };
    int n = 0;
    for (const Caso& c : casos) {
        const QByteArray numero = QStringLiteral("N%1").arg(++n).toLatin1();
        Albaran(numero.constData(), 1, {{"TipoNIF", c.tipoNIF}, {"NIF", c.nif}});
        Linea(numero.constData(), 10000, "10", "G21");
        const bool ok = Facturar({{QString::fromLatin1(numero)}});
        // Each case starts with the counter at A000011, so its invoice is A000012, the number the
        // messages name. After a refused case the deletions at the end of the loop simply find no
        // rows.
        EXPECT_EQ(ok, c.error == nullptr) << c.nif << Texto(incidencias);
        if (c.error) {
            EXPECT_TRUE(Incidencia(QStringLiteral("1|Factura: A000012") + QString::fromUtf8(c.error))) << c.nif << Texto(incidencias);
        }
        // The next case numbers A000012 again.
        for (const char* borrar : {"DELETE FROM FacturasVentas WHERE Numero = 'A000012'",
                                   "DELETE FROM FacturasVentasIVA WHERE Numero = 'A000012'",
                                   "DELETE FROM FacturasVentasAlba WHERE Numero = 'A000012'",
                                   "DELETE FROM Efectos WHERE Factura = 'A000012'",
                                   "UPDATE Contadores SET UltimoUsado = 'A000011' WHERE Codigo = 10 AND Serie = 1"})
            Exec(QString::fromLatin1(borrar));
    }
}

// Both lines are incomplete, with different effects: without a commodity code the line merely
// warns, while a line that has the code must have the rest, here the country of origin.
TEST_F(FacturarAlbaranes, IntrastatDataOfANoteToDeclare)
{
    Albaran("A1", 1, {{"IntrastatDeclarar", 1}, {"IncotermsCodigo", "EXW"}, {"IntrastatNaturaleza", "11"}, {"IntrastatModoTransporte", "3"}});
    Linea("A1", 10000, "10", "G21", false, {{"Descripcion", "Tornillos"}});
    Linea("A1", 20000, "10", "G21", false, {{"Descripcion", "Tuercas"}, {"IntrastatCodigoNC", "73181595"}});
    EXPECT_FALSE(Facturar({{QStringLiteral("A1")}}));
    // The line without commodity code is skipped with a warning; the other
    // stops the run with its fault.
    EXPECT_TRUE(Incidencia(QStringLiteral("2|Nº de Línea: 10000 - Producto: Tornillos. No se ha rellenado el campo Intrastat - Cód. NC")))
        << Texto(incidencias);
    EXPECT_TRUE(Incidencia(QStringLiteral("1|Nº de Línea: 20000 - Producto: Tuercas. Intrastat - País Origen: No puede quedarse sin "
                                          "rellenar.")))
        << Texto(incidencias);
    NadaEscrito();
}

// An invoice paid at a cash desk must match the desk's total, be payable at once and be made by a
// user the desk admits. The refusals come first, so NadaEscrito can be used after them, and A1,
// refused twice, is finally invoiced.
TEST_F(FacturarAlbaranes, CollectedAtTheCashDesk)
{
    Exec(QStringLiteral("INSERT INTO Cajas (Empresa, Codigo, Descripcion, Contabilizar, CajonActivo, CuentaCaja) "
                        "VALUES (1, 'TIENDA', 'Caja tienda', 1, 0, '57000002')"));
    std::unique_ptr<portfolio::TdcCajasFormasPago> formas(Make<portfolio::TdcCajasFormasPago>());
    formas->AddDefaults(1);
    FormaPago("P3", {{"NumeroPlazos", 3}});
    // Builds the setup step that sends a run through the desk with the given total, paid in one
    // go. The returned function keeps the pointer and not the text, which is fine for the literals
    // passed here; a temporary string would be gone by the time the run uses it.
    const auto caja = [](const char* total) {
        return [total](TpuFacturar& p) {
            p.RegistroCaja.PasarPorCaja = true;
            p.RegistroCaja.Total = D(total);
            p.RegistroCaja.Caja = QStringLiteral("TIENDA");
            p.RegistroCaja.Usuario = 7;
            p.RegistroCaja.Pagos = {{QStringLiteral("EFECTIVO"), D(total)}};
        };
    };
    // A desk total other than the invoice's, and a method of instalments.
    Albaran("A1", 1);
    Linea("A1", 10000, "100", "G21");
    // The invoice comes to 121 with VAT, so a desk total of 120 does not match.
    EXPECT_FALSE(Facturar({{QStringLiteral("A1")}}, QDate(2026, 3, 10), caja("120")));
    EXPECT_TRUE(Incidencia(QStringLiteral("1|El total de la factura no quadra con el total de la Caja. Debera facturarla sin pasar por "
                                          "Caja y una vez facturada pasarla por Caja. ")))
        << Texto(incidencias);
    Albaran("A2", 1, {{"FormaPago", "P3"}});
    Linea("A2", 10000, "100", "G21");
    // Here the total is the right one, 121, so the refusal can only come from the three
    // instalments of P3.
    EXPECT_FALSE(Facturar({{QStringLiteral("A2")}}, QDate(2026, 3, 10), caja("121")));
    EXPECT_TRUE(Incidencia(QStringLiteral("1|La Forma Pago: P3 tiene parametros no compatibles para pasar por Caja. Verifique que los "
                                          "parametros sean los correctos: Solo 1 plazo, sin aplazamiento, ...")))
        << Texto(incidencias);
    NadaEscrito();
    EXPECT_EQ(Cuenta("SELECT COUNT(*) FROM CajasMovimientos"), QStringLiteral("0"));

    // A desk that lists its users takes no other, whoever runs the invoicing.
    Exec(QStringLiteral("INSERT INTO CajasUsuarios (Empresa, Caja, Usuario) VALUES (1, 'TIENDA', 5)"));
    {
        // A copy of the whole session, put back after the run. The restricted-area permission is
        // granted so that the invoice date cannot be the reason for the refusal; it does not open
        // the desk to user 7, who is not on its list.
        const TkxSession guardada = Session();
        Session().UserLoggedIn = true;
        Session().UserRestrictedAreaAccess = true;
        Session().CurrentUserNumber = 7;
        Session().CurrentUserLogin = QStringLiteral("pepe");
        EXPECT_FALSE(Facturar({{QStringLiteral("A1")}}, QDate(2026, 3, 10), caja("121")));
        Session() = guardada;
    }
    EXPECT_TRUE(Incidencia(QStringLiteral("1|El Usuario: pepe no tiene permiso para operar con la caja: TIENDA"))) << Texto(incidencias);
    NadaEscrito();
    // With no users listed the desk is open again, so user 7 can collect in the runs below.
    Exec(QStringLiteral("DELETE FROM CajasUsuarios"));

    // The desk takes the invoice's total: its receivable is collected.
    ASSERT_TRUE(Facturar({{QStringLiteral("A1")}}, QDate(2026, 3, 10), caja("121"))) << Texto(incidencias);
    // The movement settles the full 121 and the receivable ends cancelled, in state 3.
    EXPECT_EQ(Texto(Rows(QStringLiteral("SELECT d.Documento, d.ImporteALiquidar, e.Cancelado, e.Estado FROM CajasMovimientosDocumentos d "
                                        "JOIN Efectos e ON e.Empresa = d.Empresa AND e.Numero = d.Efecto"))),
              "A000011|121|1|3");

    // Posted as it is made, each invoice is posted before its desk collects
    // it: the entry is the invoice's, its bill linked to the book record.
    Contabilidad();
    // Posting needs this company option and the request on the run, so both are switched on. The
    // option is global and is switched off again after the run.
    SalesOptions().AutoContabilizarFacturasVentas = true;
    Albaran("A3", 1);
    Linea("A3", 10000, "100", "G21", false, {{"GrupoContable", "MER"}});
    Albaran("A4", 1);
    Linea("A4", 10000, "100", "G21", false, {{"GrupoContable", "MER"}});
    // The desk setup applies to both invoices of the run. Each totals 121, so the one desk total
    // suits them both.
    ASSERT_TRUE(Facturar({{QStringLiteral("A3")}, {QStringLiteral("A4")}}, QDate(2026, 3, 10), [&](TpuFacturar& p) {
        caja("121")(p);
        p.AutoContabilizar = true;
    })) << Texto(incidencias);
    SalesOptions().AutoContabilizarFacturasVentas = false;
    // Both invoices are posted (state 3) and both receivables collected, with book records 1 and 2
    // in invoice order. A000011 is left out because it was made before posting was switched on.
    EXPECT_EQ(Texto(Rows(QStringLiteral("SELECT f.Numero, f.Estado, e.Cancelado, e.Estado, e.FraContableLibro, e.FraContableNumero "
                                        "FROM FacturasVentas f JOIN Efectos e ON e.Empresa = f.Empresa AND e.Factura = f.Numero "
                                        "WHERE f.Numero IN ('A000012', 'A000013') ORDER BY f.Numero"))),
              "A000012|3|1|3|1|1\nA000013|3|1|3|1|2");
}

// Commission is grouped by agent and percentage over the lines of the notes, and the rows are
// numbered within the invoice.
TEST_F(FacturarAlbaranes, CommissionsPerAgentOfEachNote)
{
    // The blanks around the agent's code are on purpose: the stored commission row must say "V1".
    Albaran("A1", 1, {{"Vendedor", " V1 "}});
    Linea("A1", 10000, "100", "G21", false, {{"Comision", D("5")}});
    Linea("A1", 20000, "50", "R10", false, {{"Comision", D("5")}});
    Linea("A1", 30000, "30", "R10");
    Albaran("A2", 1, {{"Vendedor", "V2"}});
    Linea("A2", 10000, "20", "S4", false, {{"Comision", D("10")}});
    ASSERT_TRUE(Facturar({{QStringLiteral("A1"), QStringLiteral("A2")}})) << Texto(incidencias);
    // For V1, 100 + 50 = 150 at 5 % is 7.50; the line of 30 without commission stays out of the
    // base. For V2, 20 at 10 % is 2. The header below adds them up to 9.50.
    EXPECT_EQ(Texto(Rows(QStringLiteral("SELECT Linea, Vendedor, Base, PorcComision, ImporteComision FROM FacturasVentasComi "
                                        "WHERE Numero = 'A000011' ORDER BY Linea"))),
              "1|V1|150|5|7.5\n2|V2|20|10|2");
    EXPECT_EQ(Cuenta("SELECT Comision FROM FacturasVentas WHERE Numero = 'A000011'"), QStringLiteral("9.5"));
}

// An invoice belongs to one project and, when the note asks for it, takes that project's next
// certification number.
TEST_F(FacturarAlbaranes, ProjectAndItsCertificationNumber)
{
    Insert(QStringLiteral("Proyectos"), {{"Codigo", "PR1"},
                                         {"TextoFactura", "Obra nueva"},
                                         {"MetodoFacturacion", 1},
                                         {"UltimaCertificacion", 3},
                                         {"eFacturaCAFiscal", "CAF"}});
    Insert(QStringLiteral("Proyectos"), {{"Codigo", "PR2"}});
    Albaran("A1", 1, {{"Proyecto", "PR1"}, {"ProyectoIncluirEnCertificacion", 1}});
    Linea("A1", 10000, "100", "G21");
    Albaran("A2", 1, {{"Proyecto", "PR2"}});
    Linea("A2", 10000, "10", "G21");
    EXPECT_FALSE(Facturar({{QStringLiteral("A1"), QStringLiteral("A2")}}));
    EXPECT_TRUE(Incidencia(QStringLiteral("1|Proyecto: PR2No puede haber albaranes con diferentes proyectos en una misma Factura. "
                                          "Puede desaactivar esta opción en los Parametros de la Empresa")))
        << Texto(incidencias);
    NadaEscrito();
    // The refused run must not use up a certification number, or the invoice made afterwards would
    // be number 5 with 4 missing.
    EXPECT_EQ(Cuenta("SELECT UltimaCertificacion FROM Proyectos WHERE Codigo = 'PR1'"), QStringLiteral("3"));

    // On its own A1 is accepted: the last certification was 3, so this one is 4, and the project
    // remembers it. Text, method and fiscal code are copied from the project to the invoice, and
    // the receivable carries the project too.
    ASSERT_TRUE(Facturar({{QStringLiteral("A1")}})) << Texto(incidencias);
    EXPECT_EQ(Texto(Rows(QStringLiteral("SELECT Proyecto, MetodoFacturacion, CertificacionNum, CertificacionTexto, eFacturaCAFiscal "
                                        "FROM FacturasVentas WHERE Numero = 'A000011'"))),
              "PR1|1|4|Obra nueva|CAF");
    EXPECT_EQ(Cuenta("SELECT UltimaCertificacion FROM Proyectos WHERE Codigo = 'PR1'"), QStringLiteral("4"));
    EXPECT_EQ(Cuenta("SELECT Proyecto FROM Efectos WHERE Factura = 'A000011'"), QStringLiteral("PR1"));
}

// The run posts its invoice when it is asked to and the company option is on; either of them alone
// leaves the invoice unposted in state 1.
TEST_F(FacturarAlbaranes, PostedWhenAskedAndTheCompanyPostsAtOnce)
{
    Contabilidad();
    struct Caso {
        bool pedido, empresa;
        const char* estado; // of the invoice made
    };
    // The fourth combination, neither asked nor enabled, is not among the cases.
    const Caso casos[] = {{true, true, "3"}, {true, false, "1"}, {false, true, "1"}};
    int n = 0;
    for (const Caso& c : casos) {
        const QByteArray nota = QStringLiteral("A%1").arg(++n).toLatin1();
        Albaran(nota.constData(), 1);
        Linea(nota.constData(), 10000, "100", "G21", false, {{"GrupoContable", "MER"}});
        SalesOptions().AutoContabilizarFacturasVentas = c.empresa;
        ASSERT_TRUE(Facturar({{QString::fromLatin1(nota)}}, QDate(2026, 3, 10), [&](TpuFacturar& p) { p.AutoContabilizar = c.pedido; }))
            << Texto(incidencias);
        EXPECT_EQ(Cuenta(QStringLiteral("SELECT Estado FROM FacturasVentas WHERE Numero = '%1'").arg(facturas.value(0)).toLatin1().constData()),
                  QString::fromLatin1(c.estado))
            << c.pedido << c.empresa;
    }
    // One accounting entry for three invoices: the two left in state 1 wrote nothing in the books.
    EXPECT_EQ(Cuenta("SELECT COUNT(*) FROM ZEVAsientosCab"), QStringLiteral("1"));
}

// A date other than today needs the restricted-area permission, whoever
// runs the invoicing (the windows ask it first): refused, nothing is
// written. Today, the permission, or no login (the program on its own) pass.
TEST_F(FacturarAlbaranes, ADateOtherThanTodayNeedsTheRestrictedArea)
{
    // A copy, not a reference: the loop changes the live session, and a reference would change
    // along with it.
    const TkxSession guardada = Session();
    // Puts the session and the clock back when the test ends in whatever way, a thrown exception
    // included, so that later tests do not inherit them. It holds a reference to the saved
    // session, which is declared before it and so is still alive when this destructor runs.
    struct Restaurar {
        const TkxSession& s;
        ~Restaurar()
        {
            Session() = s;
            SetCurrentDateTime(QDateTime());
        }
    } restaurar{guardada};
    // "Today" is fixed at 10 March 2026, since the rule compares the invoice date with the current
    // date.
    SetCurrentDateTime(QDateTime(QDate(2026, 3, 10), QTime(9, 0)));
    struct Caso {
        const char* nombre;
        QDate fecha;
        bool conectado, restringida, hecho;
    };
    // The order matters. The refused case comes first, while NadaEscrito still finds just the
    // fixture's invoice, and the accepted dates rise from 10 to 12 and 13 March because the
    // counter refuses a date earlier than its last.
    const QList<Caso> casos = {
        {"otro día sin permiso", QDate(2026, 3, 11), true, false, false},
        {"hoy sin permiso", QDate(2026, 3, 10), true, false, true},
        {"otro día con permiso", QDate(2026, 3, 12), true, true, true},
        {"sin usuario", QDate(2026, 3, 13), false, false, true},
    };
    int n = 0;
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        const QByteArray nota = QStringLiteral("A%1").arg(++n).toLatin1();
        Albaran(nota.constData(), 1);
        Linea(nota.constData(), 10000, "100", "G21");
        Session().UserLoggedIn = c.conectado;
        Session().UserRestrictedAreaAccess = c.restringida;
        EXPECT_EQ(Facturar({{QString::fromLatin1(nota)}}, c.fecha), c.hecho) << Texto(incidencias);
        if (c.hecho) continue;
        EXPECT_TRUE(Incidencia(QStringLiteral("1|No tiene permiso para poner una Fecha que no se la actual."))) << Texto(incidencias);
        NadaEscrito();
    }
}

// Refusals that show up once the lines, dates and payment method of the notes are put together,
// followed by the accepted counterpart of the last one.
TEST_F(FacturarAlbaranes, RefusalsWhileTheInvoiceIsMade)
{
    // A type that comes with other percentages names the second line.
    Albaran("A1", 1);
    Linea("A1", 10000, "100", "G21");
    // The type is still G21 but the percentage is 20 instead of 21, so the two lines cannot share
    // one VAT row.
    Linea("A1", 20000, "100", "G21", false, {{"IVA", D("20")}});
    EXPECT_FALSE(Facturar({{QStringLiteral("A1")}}));
    EXPECT_TRUE(Incidencia(QStringLiteral("1|Tipo de IVA: G21: Los Porcentajes de IVA o RE no coinciden con las demas líneas en el "
                                          "Albarán: A1 Producto: Línea 20000 de A1")))
        << Texto(incidencias);
    NadaEscrito();
    // A note dated after the invoice.
    Albaran("A2", 1, {{"Fecha", Dia(2026, 3, 12)}});
    Linea("A2", 10000, "100", "G21");
    EXPECT_FALSE(Facturar({{QStringLiteral("A2")}}, QDate(2026, 3, 11)));
    EXPECT_TRUE(Incidencia(QStringLiteral("1|No es posible Facturar el Albaran: A2 porqué su fecha es superior a la fecha de la Factura "
                                          "a generar")))
        << Texto(incidencias);
    // Cash-basis VAT (the company's switch makes a regime 0 note's invoice
    // regime 7) needs a receivable.
    masters::RegistroEmpresaActiva().RegimenCriterioIVACaja = true;
    // With no instalments the method creates no receivable. That is what a cash-basis invoice
    // cannot do without, and what is allowed once the switch is off.
    FormaPago("SINEF", {{"NumeroPlazos", 0}});
    Albaran("A3", 1, {{"FormaPago", "SINEF"}});
    Linea("A3", 10000, "100", "G21", false, {{"GrupoContable", "MER"}});
    EXPECT_FALSE(Facturar({{QStringLiteral("A3")}}));
    EXPECT_TRUE(Incidencia(QStringLiteral("1|Las Facturas en Regimen de \"Criterio IVA de Caja\" es obligario crear un efecto en "
                                          "Cartera. Revisar la Forma de Pago")))
        << Texto(incidencias);
    NadaEscrito();
    // Without the switch: no receivable, and paid on the spot when the
    // method has a counterpart.
    masters::RegistroEmpresaActiva().RegimenCriterioIVACaja = false;
    Exec(QStringLiteral("UPDATE FormasPago SET Contrapartida = '57000001' WHERE Codigo = 'SINEF'"));
    ASSERT_TRUE(Facturar({{QStringLiteral("A3")}})) << Texto(incidencias);
    // Regime 0 is kept with the switch off. The 121 counts as collected at once, so the missing
    // receivable leaves nothing outstanding.
    EXPECT_EQ(Texto(Rows(QStringLiteral("SELECT RegimenIVA, TotalFactura, ImporteCobrado FROM FacturasVentas WHERE Numero = 'A000011'"))),
              "0|121|121");
    EXPECT_EQ(Cuenta("SELECT COUNT(*) FROM Efectos"), QStringLiteral("0"));
}

TEST_F(FacturarAlbaranes, PaidOnTheSpotOnlyWithACounterpartAndNoInstalments)
{
    // One note of 100.00 at 21 % per payment method, one invoice each, in
    // one run; the invoice's amount collected is its total only when the
    // method has a counterpart account and no instalments.
    struct Caso {
        const char* forma;
        const char* contrapartida;
        int plazos;
        const char* cobrado;
    };
    const Caso casos[] = {
        {"CTR0", "57000001", 0, "121"},
        {"CTR1", "57000001", 1, "0"},
        {"SIN0", "", 0, "0"},
    };
    // One inner list per note, so that each payment method gets an invoice of its own and they are
    // numbered in the order of the cases.
    QList<QStringList> pasos;
    for (const Caso& c : casos) {
        FormaPago(c.forma, {{"NumeroPlazos", c.plazos}, {"Contrapartida", c.contrapartida}});
        const QByteArray nota = QByteArray("N-") + c.forma;
        Albaran(nota.constData(), 1, {{"FormaPago", c.forma}});
        Linea(nota.constData(), 10000, "100", "G21");
        pasos << QStringList{QString::fromLatin1(nota)};
    }
    ASSERT_TRUE(Facturar(pasos)) << Texto(incidencias);
    // Stops the test on a mismatch, because the loop below indexes facturas by case.
    ASSERT_EQ(facturas, (QStringList{QStringLiteral("A000011"), QStringLiteral("A000012"), QStringLiteral("A000013")}));
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(Texto(Rows(QStringLiteral("SELECT FormaPago, TotalFactura, ImporteCobrado FROM FacturasVentas WHERE Numero = '%1'")
                                 .arg(facturas.at(i)))),
                  QStringLiteral("%1|121|%2").arg(QString::fromLatin1(casos[i].forma), QString::fromLatin1(casos[i].cobrado))
                      .toStdString())
            << casos[i].forma;
}

// A kit has no VAT rate of its own; its amount is shared among the types of its components in
// proportion to their cost. Their other amounts, 50 and 20, play no part: weighed by those, the
// shares would be about 55.6 % and 44.4 %.
TEST_F(FacturarAlbaranes, KitLineIsSplitOverItsComponentsVATTypes)
{
    // Components weighed by quantity x net cost: 1 x 30.00 at 21 %, 2 x
    // 10.00 at 10 %: 60 % and 40 % of the kit's amount.
    AltaProducto("C21", "G21", "50", {{"TCCosteEstandard", D("30")}});
    AltaProducto("C10", "R10", "20", {{"TCCosteEstandard", D("10")}});
    AltaProducto("KIT", "Lote", "100", {});
    Insert(QStringLiteral("ProductosConjuntos"), {{"Conjunto", "KIT"}, {"Linea", 10000}, {"Elemento", "C21"}, {"Cantidad", 1.0}});
    Insert(QStringLiteral("ProductosConjuntos"), {{"Conjunto", "KIT"}, {"Linea", 20000}, {"Elemento", "C10"}, {"Cantidad", 2.0}});
    Albaran("A1", 1);
    Linea("A1", 10000, "100", "Lote", false, {{"Producto", "KIT"}});
    Linea("A1", 20000, "10", "G21");
    ASSERT_TRUE(Facturar({{QStringLiteral("A1")}})) << Texto(incidencias);
    // The kit's 100 becomes 60 at 21 % and 40 at 10 %. The ordinary line of 10 joins the first
    // base, making 70. With VAT of 14.70 and 4 the total is 110 + 18.70 = 128.70.
    EXPECT_EQ(Texto(IVA("A000011")), "G21|70|21|14.7|0|0\n"
                                     "R10|40|10|4|0|0");
    EXPECT_EQ(Cuenta("SELECT TotalFactura FROM FacturasVentas WHERE Numero = 'A000011'"), QStringLiteral("128.7"));
}

TEST_F(FacturarAlbaranes, TwoRunsAtOnceOverTheSameNoteGiveItOneInvoice)
{
    Albaran("A1", 1);
    Linea("A1", 10000, "10", "G21");
    // While the first run holds its invoice uncommitted, a second run on
    // another connection invoices the same note: it waits for the first
    // and then finds the note invoiced.
    bool segundo = true;
    QStringList incidenciasSegundo;
    std::thread hilo;
    // The second run starts from the first one's progress call, inside its transaction. The run
    // has a single step; a second call would assign to a thread that may not have been joined,
    // which ends the program.
    const bool primero = Facturar({{QStringLiteral("A1")}}, QDate(2026, 3, 10), [&](TpuFacturar& p) {
        p.OnProgress = [&](TkxProcessUnit*) {
            hilo = std::thread([&] {
                TpuFacturar otro(nullptr, conn.get());
                otro.ShowIncidencesAtEnd = false;
                otro.FechaFactura = QDate(2026, 3, 10);
                otro.Albaranes = {QStringLiteral("A1")};
                segundo = otro.Execute(true);
                for (int i = 0; i < otro.Incidences().Count(); ++i)
                    if (otro.Incidences().GetItem(i).Kind == kxIncidenceError) incidenciasSegundo << otro.Incidences().GetItem(i).Text;
            });
            // Holds the first run open long enough for the second to reach the note. Without the
            // pause the first might commit before the second starts, and the wait between them
            // would go untested.
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
        };
    });
    // Must come before the second run's results are read: segundo and incidenciasSegundo are
    // written by the other thread, and joining it makes them complete and visible here.
    hilo.join();
    EXPECT_TRUE(primero) << Texto(incidencias);
    EXPECT_FALSE(segundo);
    EXPECT_TRUE(incidenciasSegundo.contains(QStringLiteral("El Albarán: A1 ya está facturado en la factura: A000011")))
        << Texto(incidenciasSegundo);
    EXPECT_EQ(Cuenta("SELECT COUNT(*) FROM FacturasVentas"), QStringLiteral("2"));
    EXPECT_EQ(Texto(Notas("'A1'")), "A1|2|A000011");
    EXPECT_EQ(Contador(), QStringLiteral("A000011"));
}

// Where the withholding percentage comes from, then the dates of a mandate: a missing signature
// date is a warning, a past expiry an error.
TEST_F(FacturarAlbaranes, WithholdingOfThePaymentMethodAndMandateChecks)
{
    Exec(QStringLiteral("UPDATE TiposIVA SET RetencionIRPF = 1 WHERE Nombre = 'G21'"));
    FormaPago("IR7", {{"PorcIRPF", D("7")}});
    // The method's 7 % when the note has no withholding type; else the type's.
    Albaran("A1", 1, {{"FormaPago", "IR7"}});
    Linea("A1", 10000, "100", "G21");
    Albaran("A2", 1, {{"FormaPago", "IR7"}, {"TipoIRPF", "IR15"}});
    Linea("A2", 10000, "100", "G21");
    ASSERT_TRUE(Facturar({{QStringLiteral("A1")}, {QStringLiteral("A2")}})) << Texto(incidencias);
    // At 7 % the total is 100 + 21 - 7 = 114. The second note's own type takes precedence over its
    // payment method: 100 + 21 - 15 = 106.
    EXPECT_EQ(Texto(Rows(QStringLiteral("SELECT Numero, PorcIRPF, ImporteIRPF, TotalFactura FROM FacturasVentas WHERE Numero > 'A000010' "
                                        "ORDER BY Numero"))),
              "A000011|7|7|114\nA000012|15|15|106");

    // A mandate without its signature date warns; an expired one refuses.
    CuentaPago(1, "C1", {{"SEPA_FechaFirmaMandato", Variant::Null()}});
    // The expiry is the very day of the invoice, so the refusal shows that a mandate can no longer
    // be used on its expiry date.
    CuentaPago(1, "C2", {{"SEPA_FechaCaducidadMandato", Dia(2026, 3, 10)}});
    Albaran("A3", 1, {{"CtaPago", "C1"}});
    Linea("A3", 10000, "10", "G21");
    ASSERT_TRUE(Facturar({{QStringLiteral("A3")}})) << Texto(incidencias);
    EXPECT_TRUE(Incidencia(QStringLiteral("2|Albarán: A3 En el Cód. Domiciliación:  C1 no hay la fecha de la firma del mandato SEPA")))
        << Texto(incidencias);
    // The warning does not stop the charge: the use is counted. The account ends without an expiry
    // date.
    EXPECT_EQ(Texto(Rows(QStringLiteral("SELECT ContadorUsada, SEPA_FechaCaducidadMandato FROM ClientesCtaPago WHERE Codigo = 'C1'"))),
              "1|<null>");
    Albaran("A4", 1, {{"CtaPago", "C2"}});
    Linea("A4", 10000, "10", "G21");
    EXPECT_FALSE(Facturar({{QStringLiteral("A4")}}));
    EXPECT_TRUE(Incidencia(QStringLiteral("1|Albarán: A4 El Cód. Domiciliación:  C2 esta caducado"))) << Texto(incidencias);
}

TEST_F(FacturarAlbaranes, VATInclusivePricesOutlaysAndSpecialTax)
{
    // 121.00 with VAT at 21 % and 55.00 at 10 %: bases 100.00 and 50.00.
    Albaran("A1", 1, {{"PreciosConIVAIncluido", 1}});
    Linea("A1", 10000, "100", "G21", false, {{"ImporteConIVA", D("121")}, {"ImporteSuplidos", D("12.5")}, {"ImporteRecargo", D("0.75")}});
    Linea("A1", 20000, "50", "R10", false, {{"ImporteConIVA", D("55")}});
    ASSERT_TRUE(Facturar({{QStringLiteral("A1")}})) << Texto(incidencias);
    // VAT is 21 + 5 = 26. The outlays of 12.50 are added to the total after VAT, 150 + 26 + 12.50
    // = 188.50, while the 0.75 is recorded in its own column and is not added.
    EXPECT_EQ(Texto(Rows(QStringLiteral("SELECT PreciosConIVAIncluido, ImporteNeto, ImporteIVA, ImporteSuplidos, ImporteIPV, TotalFactura "
                                        "FROM FacturasVentas WHERE Numero = 'A000011'"))),
              "1|150|26|12.5|0.75|188.5");
}

// An amount in cents as the rows show it ("12", "12.5", "12.05").
std::string Importe(long long centimos)
{
    // The sign is taken off first because integer division drops it for small amounts: -5 / 100 is
    // 0, and without this -0.05 would be written as 0.05.
    const char* signo = centimos < 0 ? "-" : "";
    const long long a = centimos < 0 ? -centimos : centimos;
    std::string texto = signo + std::to_string(a / 100);
    // The three endings match how amounts are read back, without trailing zeros: 1200 gives "12",
    // 1250 gives "12.5" and 1205 gives "12.05", where the extra zero keeps five cents from reading
    // as fifty.
    if (a % 100 == 0) return texto;
    if (a % 10 == 0) return texto + "." + std::to_string(a % 100 / 10);
    return texto + (a % 100 < 10 ? ".0" : ".") + std::to_string(a % 100);
}

// A run over more notes than the invoices written together (two hundred),
// the notes named beforehand as the wizard does: every note gets its own
// invoice, numbered in step order, with the totals and VAT rows its lines
// give (worked out here from the prices: whole euros at 21 % and 10 %), its
// bills (one for "CON", two for "D2", adding up to the total), the one
// mandate's uses counted over every batch and its first bill alone "FRST",
// and the counter at the last number.
TEST_F(FacturarAlbaranes, ARunOverMoreNotesThanABatchWritesEveryInvoice)
{
    // Five more than a batch holds, so the run writes a full batch and then a short one, and the
    // mandate's uses and the numbering have to carry over from one to the other.
    constexpr int kNotas = 205;
    FormaPago("D2", {{"NumeroPlazos", 2}, {"PrimerPlazo", 30}, {"RestoPlazos", 30}});
    CuentaPago(2, "C2");
    QStringList notas;
    std::vector<std::string> cabeceras, iva;
    int plazosMandato = 0;
    // Each customer's fiscal name, which its invoices carry (the run reads
    // the customers of a batch of notes together).
    for (int cliente : {1, 2})
        Exec(QStringLiteral("UPDATE Clientes SET NombreFiscal = 'Fiscal %1' WHERE Empresa = 1 AND Codigo = %1").arg(cliente));
    // The notes are built in one transaction, which must be committed before the run starts, since
    // the run opens its own.
    conn->BeginTrans();
    for (int i = 1; i <= kNotas; ++i) {
        // Padded to three digits so that ordering by number in the query gives the order of this
        // loop; unpadded, M10 would come before M2.
        const QByteArray nota = QStringLiteral("M%1").arg(i, 3, 10, QLatin1Char('0')).toLatin1();
        // Odd notes go to customer 2 with two instalments on the mandate, even ones to customer 1
        // with a single bill. Of 205 notes, 103 are odd, which makes 206 uses.
        const int cliente = 1 + i % 2;
        if (cliente == 2) Albaran(nota.constData(), 2, {{"FormaPago", "D2"}, {"CtaPago", "C2"}});
        else Albaran(nota.constData(), 1);
        // For the first note 11 euros at 21 % and 2 at 10 %. With whole euros a percentage is
        // directly a number of cents: 11 x 21 + 2 x 10 = 251, so net 13, VAT 2.51 and total 15.51,
        // with nothing to round.
        const int general = 10 + i, reducido = 1 + i % 7;
        Linea(nota.constData(), 10000, QByteArray::number(general).constData(), "G21");
        Linea(nota.constData(), 20000, QByteArray::number(reducido).constData(), "R10");
        notas << QString::fromLatin1(nota);
        const std::string factura = QStringLiteral("A%1").arg(10 + i, 6, 10, QLatin1Char('0')).toStdString();
        const long long neto = (general + reducido) * 100LL, cuotas = general * 21LL + reducido * 10LL;
        const int plazos = cliente == 2 ? 2 : 1;
        if (cliente == 2) plazosMandato += plazos;
        // One expected row in the column order of the query below. The total stands twice: once as
        // the invoice's own and once as the sum of its bills.
        cabeceras.push_back(nota.toStdString() + "|" + factura + "|" + std::to_string(cliente) + "|Fiscal " +
                            std::to_string(cliente) + "|" + Importe(neto) + "|" +
                            Importe(cuotas) + "|" + Importe(neto + cuotas) + "|" + std::to_string(plazos) + "|" +
                            Importe(neto + cuotas));
        iva.push_back(factura + "|G21|" + Importe(general * 100LL) + "|" + Importe(general * 21LL));
        iva.push_back(factura + "|R10|" + Importe(reducido * 100LL) + "|" + Importe(reducido * 10LL));
    }
    conn->CommitTrans();
    QList<QStringList> pasos;
    for (const QString& n : notas) pasos << QStringList{n};
    // Besides the steps, the run is told beforehand which notes it will go through, which lets it
    // read them ahead in batches.
    ASSERT_TRUE(Facturar(pasos, QDate(2026, 3, 10), [&](TpuFacturar& p) { p.AlbaranesDelProceso = notas; })) << Texto(incidencias);
    ASSERT_EQ(facturas.size(), kNotas);

    const QString sumaEfectos = conn->Dialect().SumMoney(QStringLiteral("e.ImporteInicial"));
    // Goes from note to link to invoice, so a note without its link would be missing from the rows
    // and one linked twice would appear twice. Either breaks the comparison.
    const QStringList hechas = Rows(
        QStringLiteral("SELECT a.Numero, a.NumFactura, f.Cliente, f.NombreFiscal, f.ImporteNeto, f.ImporteIVA, f.TotalFactura, "
                       "(SELECT COUNT(*) FROM Efectos e WHERE e.Empresa = 1 AND e.Factura = f.Numero), "
                       "(SELECT %1 FROM Efectos e WHERE e.Empresa = 1 AND e.Factura = f.Numero) "
                       "FROM AlbaranesVentasCab a JOIN FacturasVentasAlba l ON l.Empresa = a.Empresa AND l.NumAlbaran = a.Numero "
                       "JOIN FacturasVentas f ON f.Empresa = l.Empresa AND f.Numero = l.Numero "
                       "WHERE a.Empresa = 1 AND a.Estado = 2 ORDER BY a.Numero")
            .arg(sumaEfectos));
    std::string esperado;
    for (const std::string& c : cabeceras) esperado += (esperado.empty() ? "" : "\n") + c;
    EXPECT_EQ(Texto(hechas), esperado);
    std::string esperadoIVA;
    for (const std::string& c : iva) esperadoIVA += (esperadoIVA.empty() ? "" : "\n") + c;
    EXPECT_EQ(Texto(Rows(QStringLiteral("SELECT Numero, Tipo, Base, CuotaIVA FROM FacturasVentasIVA WHERE Empresa = 1 "
                                        "ORDER BY Numero, Tipo"))),
              esperadoIVA);
    EXPECT_EQ(Cuenta("SELECT COUNT(*) FROM FacturasVentasAlba"), QString::number(kNotas));
    EXPECT_EQ(Contador(), QStringLiteral("A000215"));
    EXPECT_EQ(Texto(Rows(QStringLiteral("SELECT ContadorUsada FROM ClientesCtaPago WHERE Cliente = 2 AND Codigo = 'C2'"))),
              std::to_string(plazosMandato));
    // Of the 206 uses one is FRST, the first bill of A000011, and 205 are RCUR. The lowest invoice
    // is A000011 in both groups because that invoice's second bill is already RCUR.
    EXPECT_EQ(Texto(Rows(QStringLiteral("SELECT SEPA_TipoAdeudo, COUNT(*), MIN(Factura) FROM Efectos WHERE Empresa = 1 AND "
                                        "ClienteProveedor = 2 GROUP BY SEPA_TipoAdeudo ORDER BY SEPA_TipoAdeudo"))),
              "FRST|1|A000011\nRCUR|" + std::to_string(plazosMandato - 1) + "|A000011");
}

// The debit accounts the notes of a batch name are read together with
// their customers, each as when read alone: a mandate's uses go on from
// those it had, a one-off mandate is cancelled once it has served.
TEST_F(FacturarAlbaranes, TheDebitAccountsOfABatchOfNotesAreReadTogether)
{
    CuentaPago(1, "C1");
    CuentaPago(2, "C2");
    // Five uses before the run. Notes B1 and B3 add one each, giving 7, so the second must count
    // on from the first and not from the stored 5.
    Exec(QStringLiteral("UPDATE ClientesCtaPago SET ContadorUsada = 5 WHERE Cliente = 1"));
    Exec(QStringLiteral("UPDATE ClientesCtaPago SET SEPA_TipoPago = 1 WHERE Cliente = 2"));
    QStringList notas;
    for (const char* nota : {"B1", "B2", "B3"}) {
        // B1 and B3 go to customer 1 and B2 to customer 2, so the one-off mandate is used between
        // two uses of the recurrent one.
        const bool primero = nota[1] != '2';
        Albaran(nota, primero ? 1 : 2, {{"CtaPago", primero ? "C1" : "C2"}});
        Linea(nota, 10000, "100", "G21");
        notas << QString::fromLatin1(nota);
    }
    ASSERT_TRUE(Facturar({{QStringLiteral("B1")}, {QStringLiteral("B2")}, {QStringLiteral("B3")}}, QDate(2026, 3, 10),
                         [&](TpuFacturar& p) { p.AlbaranesDelProceso = notas; }))
        << Texto(incidencias);
    EXPECT_EQ(Texto(Rows(QStringLiteral("SELECT Cliente, ContadorUsada, Cancelada FROM ClientesCtaPago ORDER BY Cliente"))),
              "1|7|0\n2|1|1");
    // Recurrent from its sixth use on; the one-off's single use first.
    EXPECT_EQ(Texto(Rows(QStringLiteral("SELECT ClienteProveedor, SEPA_TipoAdeudo FROM Efectos WHERE Empresa = 1 "
                                        "ORDER BY Factura"))),
              "1|RCUR\n2|OOFF\n1|RCUR");
}

// What a run reads back of its own invoices before they are written: a
// note given to two steps is refused at the second, naming the first's
// invoice; a note's proposed number that an earlier invoice of the run
// took is refused as a number in use; a note another desktop invoices
// after the run read it ahead is refused by name when the run marks it
// (the others of its batch are not named). Each run leaves nothing.
TEST_F(FacturarAlbaranes, RefusalsOverTheRunsOwnInvoicesNotWrittenYet)
{
    // Two notes or more per case except D1, which is given twice. The names differ between cases,
    // so what one run read ahead cannot affect the next.
    for (const char* nota : {"D1", "P1", "P2", "O1", "O2", "O3"}) {
        Albaran(nota, 1);
        Linea(nota, 10000, "10", "G21");
    }
    // P2 asks for the number that P1, without a proposal, draws from the counter in the step
    // before.
    Exec(QStringLiteral("UPDATE AlbaranesVentasCab SET NumFactura = 'A000011' WHERE Empresa = 1 AND Numero = 'P2'"));
    // One run to be refused. The last two members are null where the case has no note that must go
    // unnamed, or none invoiced elsewhere.
    struct Caso {
        QList<QStringList> pasos;
        const char* error;
        const char* noNombrado; // a note of the run the incidences must not name
        const char* tomadaEnMedio; // invoiced elsewhere after the first invoice of the run
    };
    const Caso casos[] = {
        {{{QStringLiteral("D1")}, {QStringLiteral("D1")}}, "El Albarán: D1 ya está facturado en la factura: A000011", nullptr, nullptr},
        {{{QStringLiteral("P1")}, {QStringLiteral("P2")}},
         "A000011: No es posible utilizar este número de factura, porqué esta factura ya esiste y no esta retrocedida.", nullptr,
         nullptr},
        {{{QStringLiteral("O1")}, {QStringLiteral("O2")}, {QStringLiteral("O3")}},
         "El Albarán: O2 ya está facturado en la factura: B000007", "O3", "O2"},
    };
    for (const Caso& c : casos) {
        QStringList todas;
        // The steps flattened into one list, so that the run reads the notes ahead; D1 is in it
        // twice, as in its steps.
        for (const QStringList& p : c.pasos) todas << p;
        const bool ok = Facturar(c.pasos, QDate(2026, 3, 10), [&](TpuFacturar& p) {
            p.AlbaranesDelProceso = todas;
            if (!c.tomadaEnMedio) return;
            // Captures the run and the case by reference, which holds because both outlive the
            // run. Cases without a note to take leave before setting it.
            p.OnProgress = [&p, &c](TkxProcessUnit*) {
                // Acts just after the first invoice, when O2 has been read ahead as free and is
                // not yet marked. At a later call the run would already have dealt with it.
                if (p.NumFactura != QLatin1String("A000011")) return;
                // The other desktop's write, seen by the run as committed.
                p.ProcessConnection->ExecuteDirect(
                    QStringLiteral("UPDATE AlbaranesVentasCab SET Estado = 2, NumFactura = 'B000007' WHERE Empresa = 1 AND Numero = '%1'")
                        .arg(QString::fromLatin1(c.tomadaEnMedio)));
            };
        });
        EXPECT_FALSE(ok) << c.error;
        EXPECT_TRUE(Incidencia(QStringLiteral("1|") + QString::fromUtf8(c.error))) << c.error << "\n" << Texto(incidencias);
        // Looks for the name anywhere in the messages, not for a whole message, so O3 may not
        // appear even as part of another text.
        if (c.noNombrado)
            EXPECT_FALSE(incidencias.join(u'\n').contains(QString::fromLatin1(c.noNombrado))) << Texto(incidencias);
        NadaEscrito();
    }
    // The write made to O2 went through the run's own connection, so it is undone with the run and
    // O2 is free as well. P2 is not listed, since it keeps the number it proposed.
    EXPECT_EQ(Texto(Notas("'D1','O1','O2','O3','P1'")), "D1|0|<null>\nO1|0|<null>\nO2|0|<null>\nO3|0|<null>\nP1|0|<null>");
}

// A credit note the run has just made (not written yet) is compensated by
// a later invoice of the same run to the customer whose payment method
// deducts credits: its bill cancelled and the invoice's bill the rest.
TEST_F(FacturarAlbaranes, ACreditMadeEarlierInTheRunIsCompensated)
{
    // The credit has to be in the earlier step: the invoice to C2 looks for credits pending when
    // it is made. No credit series is set here, so the negative note may stay in series 1.
    FormaPago("DA", {{"DescuentaAbonos", 1}});
    Albaran("C1", 1, {{"RegimenIVA", 2}});
    Linea("C1", 10000, "-30", "");
    Albaran("C2", 1, {{"FormaPago", "DA"}, {"RegimenIVA", 2}});
    Linea("C2", 10000, "100", "");
    ASSERT_TRUE(Facturar({{QStringLiteral("C1")}, {QStringLiteral("C2")}})) << Texto(incidencias);
    EXPECT_EQ(facturas, (QStringList{QStringLiteral("A000011"), QStringLiteral("A000012")}));
    // The credit's receivable of -30 is stored already cancelled and names A000012, although both
    // invoices came out of one run.
    EXPECT_EQ(Texto(Rows(QStringLiteral("SELECT Situacion, ImporteInicial, Cancelado, CanceladoEnFactura FROM Efectos "
                                        "WHERE Factura = 'A000011'"))),
              "2|-30|1|A000012");
    EXPECT_EQ(Texto(Efectos("A000012")), "1|70|10-03-2026|<null>|0|DA|RCUR");
    EXPECT_EQ(Texto(Rows(QStringLiteral("SELECT ImporteAbonado, FacturaAbonada, TotalFactura FROM FacturasVentas WHERE Numero = 'A000012'"))),
              "-30|A000011|100");
}


// With data changes audited, the rows a run writes a batch at a time leave
// in the trail the rows their plain insert or change, one by one through
// each table's data component, leaves: table, key, kind of change, user,
// company, workstation and comment, row by row. Two invoices: A000011 of
// customer 1 in three instalments charged to his mandate (receivables 1 to
// 3, the debit account used three times, its expiry 36 months after the
// invoice), A000012 of customer 2 at once (receivable 4); their VAT rows
// and note links (components that keep no trail); the notes invoiced.
TEST_F(FacturarAlbaranes, RowsWrittenInBatchesLeaveTheAuditRowsOfTheirPlainWrite)
{
    FormaPago("P3", {{"NumeroPlazos", 3}, {"PrimerPlazo", 30}, {"RestoPlazos", 30}});
    CuentaPago(1, "C1");
    Albaran("A1", 1, {{"FormaPago", "P3"}, {"CtaPago", "C1"}});
    Linea("A1", 10000, "300", "G21");
    Albaran("A2", 2);
    Linea("A2", 10000, "100", "G21");
    // Set up after the notes and accounts exist, so that creating them leaves no rows in the trail
    // to be compared.
    const TDatosAuditados auditados(conn.get());
    const QString sql = FilasAuditoria();

    // The plain writes, rolled back.
    conn->BeginTrans();
    {
        std::unique_ptr<TdcFacturasVentas> factura(CreateDataComponent<TdcFacturasVentas>(nullptr, conn.get()));
        SinControles(*factura);
        std::unique_ptr<portfolio::TdcEfectos> efecto(CreateDataComponent<portfolio::TdcEfectos>(nullptr, conn.get()));
        std::unique_ptr<TdcAlbaranesVentasCab> nota(CreateDataComponent<TdcAlbaranesVentasCab>(nullptr, conn.get()));
        SinControles(*nota);
        // The run marks notes without touching their stamps, so the plain write must not stamp
        // them either.
        nota->StampOnPost = false;
        struct Escrita {
            const char* numero;
            int cliente;
            const char* albaran;
            QList<int> efectos;
        };
        // The receivable numbers run on across the invoices, 1 to 3 and then 4, as the run gives
        // them; the trail holds the keys, so they have to match.
        for (const Escrita& e : {Escrita{"A000011", 1, "A1", {1, 2, 3}}, Escrita{"A000012", 2, "A2", {4}}}) {
            const QString numero = QString::fromLatin1(e.numero);
            factura->AppendRecord();
            factura->FieldByName(QStringLiteral("Numero"))->SetAsString(numero);
            factura->FieldByName(QStringLiteral("Serie"))->SetAsInteger(1);
            factura->FieldByName(QStringLiteral("Cliente"))->SetAsInteger(e.cliente);
            factura->FieldByName(QStringLiteral("Fecha"))->SetAsDateTime(Dia(2026, 3, 10));
            factura->Post();
            for (int n : e.efectos) {
                efecto->AppendRecord();
                efecto->FieldByName(QStringLiteral("Numero"))->SetAsInteger(n);
                for (const char* campo : {"Documento", "Factura"}) efecto->FieldByName(QString::fromLatin1(campo))->SetAsString(numero);
                // The instalment starts again at 1 for each invoice: 3 - 1 + 1 = 3 for the last of
                // the first, 4 - 4 + 1 = 1 for the second.
                efecto->FieldByName(QStringLiteral("NumeroVto"))->SetAsInteger(n - e.efectos.first() + 1);
                efecto->FieldByName(QStringLiteral("Cuenta"))->SetAsString(e.cliente == 1 ? QStringLiteral("43000001") : QStringLiteral("43000002"));
                // Any amount will do: the trail rows compared hold the key and kind of the change,
                // not the values written.
                efecto->FieldByName(QStringLiteral("ImportePdte"))->SetAsCurrency(D("1"));
                efecto->FieldByName(QStringLiteral("FechaFra"))->SetAsDateTime(Dia(2026, 3, 10));
                efecto->FieldByName(QStringLiteral("FechaVto"))->SetAsDateTime(Dia(2026, 3, 10));
                efecto->Post();
            }
            ASSERT_TRUE(nota->SelectByPK(Variant(QString::fromLatin1(e.albaran))));
            nota->Edit();
            nota->FieldByName(QStringLiteral("NumFactura"))->SetAsString(numero);
            nota->FieldByName(QStringLiteral("Estado"))->SetAsInteger(2);
            nota->Post();
        }
        std::unique_ptr<TdcClientesCtaPago> cuenta(CreateDataComponent<TdcClientesCtaPago>(nullptr, conn.get()));
        SinControles(*cuenta);
        ASSERT_TRUE(cuenta->SelectByPK(VarArrayOf({Variant(1), Variant(QStringLiteral("C1"))})));
        cuenta->Edit();
        // Written once with the final count, not three times with 1, 2 and 3. The run is held to
        // the same: one trail row for the account, however many uses it made.
        cuenta->FieldByName(QStringLiteral("ContadorUsada"))->SetAsInteger(3);
        cuenta->FieldByName(QStringLiteral("SEPA_FechaCaducidadMandato"))->SetAsDateTime(Dia(2029, 3, 10));
        cuenta->Post();
    }
    // Read inside the transaction, because the rollback that follows takes the trail rows away
    // with the data they describe.
    const QStringList esperadas = Rows(sql);
    conn->RollbackTrans();
    // Two invoices, four receivables, two notes, the account.
    ASSERT_EQ(esperadas.size(), 9) << Texto(esperadas);
    // If the rollback left trail rows behind, they would mix with those of the run and the final
    // comparison would mean nothing.
    ASSERT_TRUE(Rows(sql).isEmpty());

    ASSERT_TRUE(Facturar({{QStringLiteral("A1")}, {QStringLiteral("A2")}})) << Texto(incidencias);
    EXPECT_EQ(facturas, (QStringList{QStringLiteral("A000011"), QStringLiteral("A000012")}));
    EXPECT_EQ(Cuenta("SELECT COUNT(*) FROM Efectos"), QStringLiteral("4"));
    EXPECT_EQ(Texto(Rows(QStringLiteral("SELECT ContadorUsada, SEPA_FechaCaducidadMandato FROM ClientesCtaPago"))), "3|10-03-2029");
    EXPECT_EQ(Texto(Rows(sql)), Texto(esperadas));
}

} // namespace
