// The entry of a sales invoice, once per backend: each case writes one
// invoice with its delivery note, lines, VAT rows and bills, builds its
// entry (TpuAsiento::ConstruirAsiento, nothing written) and compares every
// line (account, side, amount, centre) with amounts worked out by hand;
// the VAT-book record and the bills; the refusals; the export modes end to
// end (the invoice "Contabilizada", the file written); a run whose third
// invoice fails leaves none of the three posted; the month of the invoice
// fixture builds balanced entries whose sales lines add up to the lines of
// each group pair. The cases of the table are also posted through the
// engine, as drafts and checked into the journal, and read back from the
// entry, VAT-book, invoice and bill tables; refusals and a failing run leave
// nothing written and take no number.
#include "salesDbTest.h"

#include "accounting/accountingSchema.h"
#include "accounting/qzAsientoMemoria.h"
#include "portfolio/portfolioSchema.h"
#include "masters/pcEditorEmpresa.h"
#include "sales/dmFacturasVentas.h"
#include "sales/qzAsientoVentas.h"
#include "support/kxSalesInvoicesFixture.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <functional>
#include <ostream>

// GoogleTest finds PrintTo through argument-dependent lookup, so both overloads stand in the
// global namespace, beside Money and QString, and not in the unnamed namespace below. A failed
// comparison then shows the SQL text of an amount or the quoted string.
static void PrintTo(const Money& value, std::ostream* os) { *os << value.ToSqlText().toStdString(); }
static void PrintTo(const QString& value, std::ostream* os) { *os << '"' << value.toStdString() << '"'; }

namespace {

// The parse result is dereferenced without a check, so the text must be a valid amount in SQL
// form, with a decimal point and no thousands separator.
Money M(const char* text) { return *Money::FromSqlText(QString::fromLatin1(text)); }

// One line as the tests compare it.
QString Linea(const QString& cuenta, char signo, Money importe, const QString& centro = QString())
{
    // Gives for instance "66530001 D 20 [C01]", with empty brackets when there is no centre.
    // Expected and built lines both pass through this format, so comparing two texts compares
    // account, side, amount and centre at once.
    return QStringLiteral("%1 %2 %3 [%4]").arg(cuenta, QChar::fromLatin1(signo), importe.ToSqlText(), centro);
}
// Overload for literals. The amount goes through M and back to text, so "363.80" in a case takes
// the same form as the amount the entry computed, and trailing zeros make no difference.
QString Linea(const char* cuenta, char signo, const char* importe, const char* centro = "")
{
    return Linea(QString::fromLatin1(cuenta), signo, M(importe), QString::fromLatin1(centro));
}

// Keeps the order of the entry. The tests compare the whole list, so a line that is missing, extra
// or in another position fails as well as a wrong amount.
QStringList Lineas(const accounting::TAsiento& a)
{
    QStringList out;
    for (int i = 0; i < a.Count(); ++i) {
        const accounting::TLineaAsiento* l = a.GetLinea(i);
        out << Linea(l->Cuenta, static_cast<char>(l->Signo.toLatin1()), l->Importe, l->Centro);
    }
    return out;
}

// Debit minus credit of the entry.
Money Saldo(const accounting::TAsiento& a)
{
    // Relies on a default Money being zero. The same default value, Money(), is what the tests
    // compare the result with when an entry has to balance.
    Money s;
    for (int i = 0; i < a.Count(); ++i) {
        const accounting::TLineaAsiento* l = a.GetLinea(i);
        // Any side other than 'D' counts as credit. With a withholding of 150: 1060 + 150 - 210 -
        // 1000 = 0.
        s += l->Signo == u'D' ? l->Importe : -l->Importe;
    }
    return s;
}

// What one invoice of a case carries.
struct TFacturaCaso {
    QString Numero = QStringLiteral("F1");
    int Serie = 1;
    int RegimenIVA = 0;
    bool PreciosConIVA = false;
    // Amounts a case does not set stay at zero. Finan is subtracted in Total(), so a positive
    // value is a discount and a negative one a charge.
    Money Neto, IVA, IRPF, PorcIRPF, Finan, Suplidos, Cobrado;
    QString TipoIRPF;
    QString FormaPago;
    // "NAC" is the business group SetUp gives accounts to. A case that changes it to "EXP" has no
    // group pair and is refused.
    QString GrupoNegocio = QStringLiteral("NAC");
    // Lines: product group, amount, surcharge, quantity, manual cost price.
    struct TLin {
        // The strings are kept as written and become Money in Escribir. Thanks to the defaults a
        // plain line needs just two values, {"MER", "600"}, which means no surcharge, one unit and
        // no cost.
        const char* Grupo;
        const char* Importe;
        const char* Recargo = "0";
        const char* Cantidad = "1";
        const char* Coste = "0";
    };
    QList<TLin> Lineas;
    // VAT rows: type, base, rate, quota, surcharge rate, surcharge quota.
    struct TIVA {
        const char* Tipo;
        const char* Base;
        const char* Porc;
        const char* Cuota;
        // Zero surcharge by default. A row with one gives all six values, as {"G21", "1000", "21",
        // "210", "5.2", "52"}, and the invoice's IVA then has to include both quotas, here 262.
        const char* PorcRE = "0";
        const char* CuotaRE = "0";
    };
    QList<TIVA> IVAs;
    // Withholding 150: 1000 + 210 - 150 = 1060. Discount 20: 1190; charge of 20, given as -20:
    // 1230. Outlays are added and the collected amount is left out, because it does not change the
    // invoice's total.
    Money Total() const { return Neto + IVA - IRPF - Finan + Suplidos; }
};

// Base fixture of the building and export cases. SetUp writes the masters the invoices refer to
// and Escribir adds the documents. It creates the portfolio tables for the bills but not the
// accounting ones, so a case that posts from here has to use an export mode.
class AsientoVentas : public SalesDbTest {
protected:
    void MoreTables(TkxConnection& c) const override
    {
        // The parent's tables are created first and this level adds its own. MoreTablesName grows
        // in the same way, so a change to the inheritance has to be made in both.
        SalesDbTest::MoreTables(c);
        CreateTables(c, portfolio::PortfolioTables());
    }
    QString MoreTablesName() const override { return SalesDbTest::MoreTablesName() + QStringLiteral(" AsientoVentas"); }
    void SetUp() override
    {
        SalesDbTest::SetUp();
        // The registry of the active company is shared state outside the fixture, set here after
        // the parent's SetUp. The analytic centre case changes another of its values.
        masters::RegistroEmpresaActiva().Decimales = 2;
        // The customer, the VAT and withholding types, the group pair and
        // the payment method of every case.
        Insert(QStringLiteral("Clientes"), {{"Codigo", 1},
                                            {"Nombre", QStringLiteral("Bar Pepe")},
                                            {"NombreFiscal", QStringLiteral("José Pérez")},
                                            {"CuentaContable", QStringLiteral("43000001")},
                                            {"NIF", QStringLiteral("12345678Z")}});
        // VAT and surcharge have different accounts here, so a case can tell whether the surcharge
        // went to its own account.
        Insert(QStringLiteral("TiposIVA"), {{"Nombre", QStringLiteral("G21")},
                                            {"IVA", M("21")},
                                            {"RE", M("5.2")},
                                            {"CtaRepercutido", QStringLiteral("47700021")},
                                            {"CtaRepercutidoRE", QStringLiteral("47710021")}});
        // The surcharge account is an empty text on purpose: the surcharge of this type has to
        // fall back on its VAT account, 47700010.
        Insert(QStringLiteral("TiposIVA"), {{"Nombre", QStringLiteral("R10")},
                                            {"IVA", M("10")},
                                            {"CtaRepercutido", QStringLiteral("47700010")},
                                            {"CtaRepercutidoRE", QStringLiteral("")}});
        // The account differs from the 47300002 that the posting parameters hold by default, so a
        // line shows whether it came from the type or from the parameter.
        Insert(QStringLiteral("TiposIRPF"), {{"Codigo", QStringLiteral("IRPF15")},
                                             {"PorcIRPF", M("15")},
                                             {"CtaVentas", QStringLiteral("47300001")}});
        // The groups the accounts rows name.
        Exec(QStringLiteral("INSERT INTO GruposContablesNegocio (Empresa, Codigo) VALUES (1, 'NAC')"));
        // Both product groups are paired with NAC below. EXP is not entered anywhere, which is
        // what the refusal cases rely on.
        Exec(QStringLiteral("INSERT INTO GruposContablesProductos (Empresa, Codigo) VALUES (1, 'MER'), (1, 'SER')"));
        // The pair is chosen by the business group of the delivery note's header and the product
        // group of its line. Sales, stock and cost accounts all differ between the MER and SER
        // pairs, so an account in the entry identifies the pair it came from.
        Insert(QStringLiteral("GruposContablesCtas"), {{"GrupoContableNegocio", QStringLiteral("NAC")},
                                                       {"GrupoContableProducto", QStringLiteral("MER")},
                                                       {"CtaVentas", QStringLiteral("70000001")},
                                                       {"CtaExistencias", QStringLiteral("30000001")},
                                                       {"CtaCostes", QStringLiteral("60000001")}});
        Insert(QStringLiteral("GruposContablesCtas"), {{"GrupoContableNegocio", QStringLiteral("NAC")},
                                                       {"GrupoContableProducto", QStringLiteral("SER")},
                                                       {"CtaVentas", QStringLiteral("70500001")},
                                                       {"CtaExistencias", QStringLiteral("33000001")},
                                                       {"CtaCostes", QStringLiteral("60700001")}});
        // The counterpart is the account debited for the amount already collected, when the
        // invoice names this payment method.
        Insert(QStringLiteral("FormasPago"),
               {{"Codigo", QStringLiteral("CON")}, {"Contrapartida", QStringLiteral("57000001")}});
        // The note carries the code TDA and the entry has to carry C01. Having two different
        // values shows that the translation took place.
        Insert(QStringLiteral("Centros"), {{"Codigo", QStringLiteral("TDA")}, {"CentroContable", QStringLiteral("C01")}});
    }

    void Escribir(const TFacturaCaso& f, int estado = 1, const QString& centro = QString())
    {
        // The note of F1 is AF1. The entry reaches the lines from the invoice through
        // FacturasVentasAlba to this number, so the same text has to go into the header, the lines
        // and the link row.
        const QString albaran = QStringLiteral("A") + f.Numero;
        // The note is dated 10 March and the invoice 15 March, so a test can tell which of the two
        // dates the entry took.
        Insert(QStringLiteral("AlbaranesVentasCab"), {{"Numero", albaran},
                                                      {"Estado", 2},
                                                      {"Centro", centro},
                                                      {"GrupoContable", f.GrupoNegocio},
                                                      {"Fecha", QDateTime(QDate(2026, 3, 10), QTime())}});
        // Line numbers go 10000, 20000 and so on, which keeps them unique within the note and in
        // the order of the case.
        int linea = 10000;
        for (const auto& l : f.Lineas) {
            Insert(QStringLiteral("AlbaranesVentasLin"), {{"Numero", albaran},
                                                          {"Linea", linea},
                                                          {"GrupoContable", QString::fromLatin1(l.Grupo)},
                                                          {"Importe", M(l.Importe)},
                                                          {"ImporteRecargo", M(l.Recargo)},
                                                          {"Cantidad", M(l.Cantidad)},
                                                          {"PrecioCosteManualDL", M(l.Coste)}});
            linea += 10000;
        }
        // Estado comes from the caller: 1 is an invoice that can still be posted and 3 one already
        // posted. TotalFactura is computed from the case, so changing an amount of the case also
        // changes the customer's line.
        Insert(QStringLiteral("FacturasVentas"), {{"Numero", f.Numero},
                                                  {"Serie", f.Serie},
                                                  {"Fecha", QDateTime(QDate(2026, 3, 15), QTime())},
                                                  {"Estado", estado},
                                                  {"Cliente", 1},
                                                  {"Nombre", QStringLiteral("Bar Pepe")},
                                                  {"NombreFiscal", QStringLiteral("José Pérez")},
                                                  {"NIF", QStringLiteral("12345678Z")},
                                                  {"RegimenIVA", f.RegimenIVA},
                                                  {"PreciosConIVAIncluido", f.PreciosConIVA ? 1 : 0},
                                                  {"FormaPago", f.FormaPago},
                                                  {"ImporteNeto", f.Neto},
                                                  {"ImporteIVA", f.IVA},
                                                  {"ImporteFinan", f.Finan},
                                                  {"TipoIRPF", f.TipoIRPF},
                                                  {"PorcIRPF", f.PorcIRPF},
                                                  {"ImporteIRPF", f.IRPF},
                                                  {"ImporteSuplidos", f.Suplidos},
                                                  {"ImporteCobrado", f.Cobrado},
                                                  {"TotalFactura", f.Total()}});
        // Without this link row the invoice would have no lines to take its sales accounts and
        // amounts from.
        Insert(QStringLiteral("FacturasVentasAlba"), {{"Numero", f.Numero}, {"NumAlbaran", albaran}});
        for (const auto& v : f.IVAs)
            Insert(QStringLiteral("FacturasVentasIVA"), {{"Numero", f.Numero},
                                                         {"Tipo", QString::fromLatin1(v.Tipo)},
                                                         {"Base", M(v.Base)},
                                                         {"PorcIVA", M(v.Porc)},
                                                         {"CuotaIVA", M(v.Cuota)},
                                                         {"PorcRE", M(v.PorcRE)},
                                                         {"CuotaRE", M(v.CuotaRE)}});
    }

    // The simple invoice of 1,000 + 21 % VAT.
    static TFacturaCaso Simple(const QString& numero = QStringLiteral("F1"))
    {
        // Two lines of the same group, 600 and 400, so that the single sales line of 1000 expected
        // in most cases also shows that lines of one pair are added together.
        TFacturaCaso f;
        f.Numero = numero;
        f.Neto = M("1000");
        f.IVA = M("210");
        f.Lineas = {{"MER", "600"}, {"MER", "400"}};
        f.IVAs = {{"G21", "1000", "21", "210"}};
        return f;
    }

    // Builds the entry without posting it and gives back the message of the exception, or an empty
    // text if the entry could be built. A test can therefore ask for several refusals in a row on
    // the same object.
    QString Refusal(sales::TpuAsiento& pu, const QString& numero)
    {
        try {
            pu.ConstruirAsiento(numero);
        } catch (const EkxBase& e) {
            return e.Message();
        }
        return QString();
    }
};

// Rows compared as one text, readable when a comparison fails.
struct TFilas {
    QStringList Filas;
    TFilas(const QStringList& filas) : Filas(filas) {}
    bool operator==(const TFilas& o) const { return Filas == o.Filas; }
};
// Stays in the same namespace as TFilas, which is where GoogleTest's lookup searches for it.
void PrintTo(const TFilas& f, std::ostream* os) { *os << '[' << f.Filas.join(QStringLiteral("] [")).toStdString() << ']'; }

// The same invoices posted through the engine (TpuAsiento::AsentarFactura /
// AsentarFacturas) into the fiscal year 2026, with a chart holding every
// account they post to and its parents; what was written is read back from
// the tables.
class AsientoVentasContabilizado : public AsientoVentas {
protected:
    void MoreTables(TkxConnection& c) const override
    {
        AsientoVentas::MoreTables(c);
        CreateTables(c, accounting::AccountingTables());
    }
    QString MoreTablesName() const override { return AsientoVentas::MoreTablesName() + QStringLiteral(" AsientoVentasContabilizado"); }
    void SetUp() override
    {
        // The parent goes first because conn and the masters have to exist before the main
        // connection is set to it and the chart is written on it.
        AsientoVentas::SetUp();
        // The engine reads the company's data on the program's connection.
        SetMainConnection(conn.get());
        TSalesInvoicesOptions o; // company 1, March 2026
        TSalesInvoicesFixture clientes;
        // Just the customer accounts are filled in, with the one account of the customer in the
        // parent's SetUp, so that the chart holds 43000001.
        clientes.CuentasClientes = QStringList{QStringLiteral("43000001")};
        // The accounts passed here are those of the prompt-payment discount, the financing charge
        // and cash-basis VAT, which the cases below post to in addition to the usual ones.
        KxAddSalesPostingChart(*conn, o, clientes,
                               {QStringLiteral("66530001"), QStringLiteral("76900001"), QStringLiteral("47701001")});
    }
    void TearDown() override
    {
        // The main connection is a raw pointer to conn, so it is cleared before the parent's
        // teardown and cannot be left pointing at a connection that is gone.
        SetMainConnection(nullptr);
        AsientoVentas::TearDown();
    }
    // The invoice with one receivable bill of its total.
    void EscribirConEfecto(const TFacturaCaso& f)
    {
        // The invoice is written first and the bill then takes its number and total.
        // FraContableNumero is left unset, and it is by this column that the tests see whether
        // posting linked the bill.
        Escribir(f);
        Insert(QStringLiteral("Efectos"), {{"Numero", ++efectos},
                                           {"Cartera", 0},
                                           {"Factura", f.Numero},
                                           {"FechaFra", QDateTime(QDate(2026, 3, 15), QTime())},
                                           {"FechaVto", QDateTime(QDate(2026, 4, 14), QTime())},
                                           {"ImportePdte", f.Total()},
                                           {"TipoEfecto", QStringLiteral("RC")}});
    }
    // Posts for real, unlike Refusal, which just builds. An empty result means the invoice was
    // posted. The result is a std::string so that it compares with plain literals and prints
    // readably.
    std::string Posting(sales::TpuAsiento& pu, const QString& numero)
    {
        try {
            pu.AsentarFactura(numero);
        } catch (const EkxBase& e) {
            return e.Message().toStdString();
        }
        return std::string();
    }
    // Hides the parent's Rows and wraps its result, so the comparisons of this class print one
    // bracketed text per row. Cells are joined by "|" and a NULL reads "<null>".
    TFilas Rows(const QString& sql) { return AsientoVentas::Rows(sql); }
    TFilas Contadores()
    {
        // One row, "entries|sales invoices". After SetUp it reads "1|<null>", so the first entry
        // posted takes number 2 and the first book invoice number 1.
        return Rows(QStringLiteral("SELECT ContadorAsientos, ContadorFrasVenta FROM ZEVEjercicios WHERE Empresa = 1"));
    }
    // Nothing of any entry written: no header, line, book invoice or bill link.
    void NadaContabilizado()
    {
        // Counts over whole tables, without a filter by invoice, so it has to be called before the
        // test posts anything successfully.
        EXPECT_EQ(Rows(QStringLiteral("SELECT COUNT(*) FROM ZEVAsientosCab")), QStringList{QStringLiteral("0")});
        EXPECT_EQ(Rows(QStringLiteral("SELECT COUNT(*) FROM ZEVAsientosLin")), QStringList{QStringLiteral("0")});
        EXPECT_EQ(Rows(QStringLiteral("SELECT COUNT(*) FROM ZEVFacturasCab")), QStringList{QStringLiteral("0")});
        EXPECT_EQ(Rows(QStringLiteral("SELECT COUNT(*) FROM ZEVFacturasIVA")), QStringList{QStringLiteral("0")});
        EXPECT_EQ(Rows(QStringLiteral("SELECT COUNT(*) FROM Efectos WHERE FraContableNumero IS NOT NULL")),
                  QStringList{QStringLiteral("0")});
    }
    // Last bill number used. GoogleTest creates a new fixture object for each test, so the numbers
    // start again at 1.
    int efectos = 0;
};

// Posts six kinds of invoice twice, as drafts and with the check, and after each one reads back
// the entry, its lines, the book invoice, the invoice's state and the bill's link.
TEST_F(AsientoVentasContabilizado, EachInvoiceIsWrittenWithItsBookInvoiceStateAndBillLink)
{
    // Makes series 2 the credit-note series for the last case. The others stay in series 1, so
    // their book record must not be marked as rectifying.
    sales::SalesOptions().SerieAbonos = 2;
    struct TCaso {
        const char* Nombre;
        // Receives the simple invoice of 1,000 plus VAT and changes just what the case is about,
        // before anything is written.
        std::function<void(TFacturaCaso&)> Preparar;
        QStringList Lineas; // Cuenta|CuentaError|Signo|Debe|Haber
        QString Libro;      // Tipo|Naturaleza|Serie|IRPFBase|IRPFImporte|ImporteFactura
    };
    // Expected rows are worked out by hand. In the credit-note case the accounts and sides are
    // those of an ordinary invoice; what changes is the book record, "0|1|B", with nature 1 and
    // series B.
    const QList<TCaso> casos{
        {"withholding 15 %",
         [](TFacturaCaso& f) {
             // The customer owes 1210 - 150 = 1060 and the withheld 150 is a debit of its own, so
             // the debits are 1210 against 210 + 1000. The book record keeps the base of 1000, the
             // 150 and the net amount of 1060.
             f.TipoIRPF = QStringLiteral("IRPF15");
             f.PorcIRPF = M("15");
             f.IRPF = M("150");
         },
         {"43000001|<null>|D|1060|0", "47300001|<null>|D|150|0", "47700021|<null>|H|0|210",
          "70000001|<null>|H|0|1000"},
         "0|0|A|1000|150|1060"},
        {"VAT-inclusive prices",
         [](TFacturaCaso& f) {
             // The lines add up to 826.44 and the net is 826.45. The missing 0.01 has to reach the
             // sales line, so that 173.55 + 826.45 equals the customer's 1000.
             f.PreciosConIVA = true;
             f.Neto = M("826.45");
             f.IVA = M("173.55");
             f.Lineas = {{"MER", "500.00"}, {"MER", "326.44"}};
             f.IVAs = {{"G21", "826.45", "21", "173.55"}};
         },
         {"43000001|<null>|D|1000|0", "47700021|<null>|H|0|173.55", "70000001|<null>|H|0|826.45"},
         "0|0|A|0|0|1000"},
        {"prompt-payment discount 20",
         [](TFacturaCaso& f) { f.Finan = M("20"); },
         {"43000001|<null>|D|1190|0", "66530001|<null>|D|20|0", "47700021|<null>|H|0|210",
          "70000001|<null>|H|0|1000"},
         "0|0|A|0|0|1190"},
        {"financing charged 20",
         [](TFacturaCaso& f) { f.Finan = M("-20"); },
         {"43000001|<null>|D|1230|0", "76900001|<null>|H|0|20", "47700021|<null>|H|0|210",
          "70000001|<null>|H|0|1000"},
         "0|0|A|0|0|1230"},
        {"cash-basis regime 7",
         [](TFacturaCaso& f) { f.RegimenIVA = 7; },
         {"43000001|<null>|D|1210|0", "47701001|<null>|H|0|210", "70000001|<null>|H|0|1000"},
         "7|0|A|0|0|1210"},
        {"credit-note series",
         [](TFacturaCaso& f) { f.Serie = 2; },
         {"43000001|<null>|D|1210|0", "47700021|<null>|H|0|210", "70000001|<null>|H|0|1000"},
         "0|1|B|0|0|1210"},
    };
    // Once posted as a draft, once with the check that passes it to the journal.
    int asiento = 1, libro = 0, n = 0;
    // Invoices F1 to F12 are posted in all. Entry numbers run from 2 to 13 and book numbers from 1
    // to 12, without a gap when the loop passes from drafts to checked entries.
    for (const bool diagnosis : {false, true}) {
        for (const TCaso& c : casos) {
            TFacturaCaso f = Simple(QStringLiteral("F%1").arg(++n));
            c.Preparar(f);
            EscribirConEfecto(f);
            // A new posting object for each invoice, so no case depends on what the one before
            // left in it.
            sales::TpuAsiento pu(&owner, conn.get());
            pu.ConDiagnosis = diagnosis;
            const std::string error = Posting(pu, f.Numero);
            const std::string caso = std::string(c.Nombre) + (diagnosis ? " (checked)" : " (draft)");
            // Stops the test here, because a posting that failed would take no number and every
            // number expected after it would be off by one.
            ASSERT_EQ(error, "") << caso;
            ++asiento;
            ++libro;
            EXPECT_EQ(pu.Empresa, 1) << caso;
            EXPECT_EQ(pu.Ejercicio, 2026) << caso;
            EXPECT_EQ(pu.Numero, asiento) << caso;
            const QString clave = QStringLiteral("Ejercicio = 2026 AND Numero = %1").arg(asiento);
            // Estado is what the check changes: 0 for a draft and 1 for an entry passed to the
            // journal. The rest of the row is the same in both rounds, with the invoice's date and
            // not the delivery note's.
            EXPECT_EQ(Rows(QStringLiteral("SELECT Estado, Tipo, Origen, OrigenDocumento, Fecha FROM ZEVAsientosCab WHERE ") +
                           clave),
                      QStringList{QStringLiteral("%1|1|1|%2|15-03-2026").arg(diagnosis ? 1 : 0).arg(f.Numero)})
                << caso;
            // CuentaError has to be NULL in every line, which shows that the chart held all the
            // accounts. Ordering by Linea makes the row order part of the comparison.
            EXPECT_EQ(Rows(QStringLiteral("SELECT Cuenta, CuentaError, Signo, Debe, Haber FROM ZEVAsientosLin WHERE ") +
                           clave + QStringLiteral(" ORDER BY Linea")),
                      TFilas(c.Lineas))
                << caso;
            // The balance is taken again from the stored columns, since Debe and Haber are written
            // separately from Signo.
            EXPECT_EQ(Rows(QStringLiteral("SELECT SUM(Debe) - SUM(Haber) FROM ZEVAsientosLin WHERE ") + clave),
                      QStringList{QStringLiteral("0")})
                << caso;
            // The customer's line names the book invoice (issued book: 2).
            EXPECT_EQ(Rows(QStringLiteral("SELECT FacturaLibro, FacturaNumero FROM ZEVAsientosLin WHERE ") + clave +
                           QStringLiteral(" AND Linea = 10000")),
                      QStringList{QStringLiteral("2|%1").arg(libro)})
                << caso;
            // The issued book is stored as 1 in this table and in the bill's link, while the
            // entry's line names it 2. Both values are expected and must not be made equal.
            EXPECT_EQ(Rows(QStringLiteral("SELECT Tipo, Naturaleza, Serie, IRPFBase, IRPFImporte, ImporteFactura, "
                                          "Documento, Cuenta, Asiento FROM ZEVFacturasCab WHERE Libro = 1 AND Numero = %1")
                               .arg(libro)),
                      QStringList{c.Libro + QStringLiteral("|%1|43000001|%2").arg(f.Numero).arg(asiento)})
                << caso;
            // The invoice is "Contabilizada" with its entry; its bill points at the book invoice.
            EXPECT_EQ(Rows(QStringLiteral("SELECT Estado, AsientoEjercicio, AsientoNumero FROM FacturasVentas WHERE "
                                          "Numero = '%1'")
                               .arg(f.Numero)),
                      QStringList{QStringLiteral("3|2026|%1").arg(asiento)})
                << caso;
            EXPECT_EQ(Rows(QStringLiteral("SELECT FraContableEjercicio, FraContableLibro, FraContableNumero FROM Efectos "
                                          "WHERE Factura = '%1'")
                               .arg(f.Numero)),
                      QStringList{QStringLiteral("2026|1|%1").arg(libro)})
                << caso;
        }
    }
    // After the twelve postings this is "13|12": the counters hold the last numbers used, not the
    // next ones.
    EXPECT_EQ(Contadores(), QStringList{QStringLiteral("%1|%2").arg(asiento).arg(libro)});
}

// A refused posting must leave the tables, the counters and the invoice's state as they were, and
// must not affect a later posting with the same object.
TEST_F(AsientoVentasContabilizado, RefusalsWriteNothingAndTakeNoNumber)
{
    TFacturaCaso sinCuentas = Simple(QStringLiteral("F9"));
    sinCuentas.GrupoNegocio = QStringLiteral("EXP");
    EscribirConEfecto(sinCuentas);
    sales::TpuAsiento pu(&owner, conn.get());
    // A group pair without accounts.
    EXPECT_EQ(Posting(pu, QStringLiteral("F9")), "Grupo de Cuentas no definidas: EXP.MER");
    // Has to come before F1 is posted below, because it expects the tables to be empty.
    NadaContabilizado();
    EXPECT_EQ(Contadores(), QStringList{QStringLiteral("1|<null>")});
    EXPECT_EQ(Rows(QStringLiteral("SELECT Estado FROM FacturasVentas WHERE Numero = 'F9'")), QStringList{QStringLiteral("1")});

    // Posted twice: the second is refused and the first stays alone.
    EscribirConEfecto(Simple(QStringLiteral("F1")));
    // Takes entry 2 and book number 1, the first free ones, although F9 was refused before it. The
    // second attempt is stopped by the invoice's posted state.
    EXPECT_EQ(Posting(pu, QStringLiteral("F1")), "");
    EXPECT_EQ(Posting(pu, QStringLiteral("F1")), "F1 Esta factura ya esta asentada");
    EXPECT_EQ(Rows(QStringLiteral("SELECT Numero, OrigenDocumento FROM ZEVAsientosCab")), QStringList{QStringLiteral("2|F1")});
    EXPECT_EQ(Rows(QStringLiteral("SELECT Numero FROM ZEVFacturasCab")), QStringList{QStringLiteral("1")});
    EXPECT_EQ(Contadores(), QStringList{QStringLiteral("2|1")});
}

// F1 and F2 are good and F3 has no group pair. The run must be all or nothing: when F3 fails, the
// entries, book invoices, bill links, states and numbers of the two before it have to be undone
// too.
TEST_F(AsientoVentasContabilizado, RunWhoseThirdInvoiceFailsWhileBuildingLeavesNothingAndNumbersOn)
{
    EscribirConEfecto(Simple(QStringLiteral("F1")));
    EscribirConEfecto(Simple(QStringLiteral("F2")));
    TFacturaCaso mala = Simple(QStringLiteral("F3"));
    mala.GrupoNegocio = QStringLiteral("EXP");
    EscribirConEfecto(mala);
    sales::TpuAsiento pu(&owner, conn.get());
    // With the check on, the entries of a run that succeeds go to the journal, hence the Estado of
    // 1 expected at the end.
    pu.ConDiagnosis = true;
    try {
        pu.AsentarFacturas({QStringLiteral("F1"), QStringLiteral("F2"), QStringLiteral("F3")}, nullptr);
        // Reached only if no exception came; without it the test would pass when the run fails to
        // stop. An exception that is not an EStop is not caught and fails the test.
        ADD_FAILURE() << "the run went through";
    } catch (const EStop& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Grupo de Cuentas no definidas: EXP.MER"));
    }
    // The run opens a transaction, and one left open after the error would hide the problem: the
    // reads below use the same connection and would see its uncommitted state.
    EXPECT_FALSE(conn->InTransaction());
    NadaContabilizado();
    EXPECT_EQ(Contadores(), QStringList{QStringLiteral("1|<null>")});
    EXPECT_EQ(Rows(QStringLiteral("SELECT Numero, Estado, AsientoNumero FROM FacturasVentas ORDER BY Numero")),
              (QStringList{QStringLiteral("F1|1|<null>"), QStringLiteral("F2|1|<null>"), QStringLiteral("F3|1|<null>")}));

    // Without the faulty invoice the run takes the first numbers.
    const QList<sales::TAsientoGenerado> lista = pu.AsentarFacturas({QStringLiteral("F1"), QStringLiteral("F2")}, nullptr);
    ASSERT_EQ(lista.size(), 2);
    EXPECT_EQ(lista.at(0).Numero, 2);
    EXPECT_EQ(lista.at(1).Numero, 3);
    EXPECT_EQ(Rows(QStringLiteral("SELECT Numero, Estado, OrigenDocumento FROM ZEVAsientosCab ORDER BY Numero")),
              (QStringList{QStringLiteral("2|1|F1"), QStringLiteral("3|1|F2")}));
    EXPECT_EQ(Rows(QStringLiteral("SELECT Factura, FraContableNumero FROM Efectos ORDER BY Factura")),
              (QStringList{QStringLiteral("F1|1"), QStringLiteral("F2|2"), QStringLiteral("F3|<null>")}));
    EXPECT_EQ(Contadores(), QStringList{QStringLiteral("3|2")});
}

// Checks the entry in memory in full: lines, texts, the VAT-book record hanging from the
// customer's line, and the customer's account item.
TEST_F(AsientoVentas, WithholdingInvoiceGivesCustomerNetOfWithholdingAndItsBookRecord)
{
    TFacturaCaso f = Simple();
    f.TipoIRPF = QStringLiteral("IRPF15");
    f.PorcIRPF = M("15");
    f.IRPF = M("150");
    Escribir(f);
    sales::TpuAsiento pu(&owner, conn.get());
    pu.ConstruirAsiento(QStringLiteral("F1"));
    const accounting::TAsiento& a = pu.Asiento();
    EXPECT_EQ(Lineas(a), (QStringList{Linea("43000001", 'D', "1060"), Linea("47300001", 'D', "150"),
                                      Linea("47700021", 'H', "210"), Linea("70000001", 'H', "1000")}));
    EXPECT_EQ(Saldo(a), Money());
    // The invoice's date, not the delivery note's 10 March.
    EXPECT_EQ(a.Fecha().date(), QDate(2026, 3, 15));
    for (int i = 0; i < a.Count(); ++i) {
        // The lines carry the customer's trade name, while the book record and the account item
        // below carry the fiscal name. The fixture makes the two different so that a mix-up shows.
        EXPECT_EQ(a.GetLinea(i)->Concepto, QStringLiteral("Bar Pepe"));
        EXPECT_EQ(a.GetLinea(i)->Documento, QStringLiteral("F1"));
    }
    // Stops here if there is no book record, since the pointer taken next is used without a check.
    ASSERT_TRUE(a.GetLinea(0)->HasAsientoIVA());
    const accounting::TAsientoIVA* iva = a.GetLinea(0)->AsientoIVA();
    EXPECT_EQ(iva->Libro, u'R');
    EXPECT_EQ(iva->IRPFBase, M("1000"));
    EXPECT_EQ(iva->IRPFImporte, M("150"));
    EXPECT_EQ(iva->IRPFPorc, M("15"));
    // The amount of the book record is already net of withholding: 1210 - 150.
    EXPECT_EQ(iva->ImporteFactura, M("1060"));
    EXPECT_EQ(iva->Nombre, QStringLiteral("José Pérez"));
    EXPECT_EQ(iva->Serie, QStringLiteral("A"));
    EXPECT_FALSE(iva->Rectificativa);
    ASSERT_EQ(iva->Count(), 1);
    EXPECT_EQ(iva->GetLinea(0)->CuotaIVA, M("210"));
    EXPECT_EQ(iva->GetLinea(0)->CuentaIVA, QStringLiteral("47700021"));
    // The customer's account item.
    ASSERT_EQ(a.Cuentas()->Count(), 1);
    EXPECT_EQ(a.Cuentas()->GetCuenta(0)->Cuenta(), QStringLiteral("43000001"));
    EXPECT_EQ(a.Cuentas()->GetCuenta(0)->Titulo, QStringLiteral("José Pérez"));
    EXPECT_EQ(a.Cuentas()->GetCuenta(0)->GestionFicha, 1);
}

TEST_F(AsientoVentas, WithholdingWithoutTypeTakesTheParameterAccount)
{
    TFacturaCaso f = Simple();
    // An amount withheld but no type code, so there is no type row to take the account from.
    f.IRPF = M("150");
    Escribir(f);
    sales::TpuAsiento pu(&owner, conn.get());
    // Neither the account of type IRPF15 nor the default parameter, so the expected line can come
    // only from this value. The change is made in this object's copy and is not saved.
    pu.Parametros().CuentaIRPF = QStringLiteral("47300009");
    pu.ConstruirAsiento(QStringLiteral("F1"));
    EXPECT_EQ(Lineas(pu.Asiento()).at(1), Linea("47300009", 'D', "150"));
}

// The lines add up to 826.44 in all the cases and the net varies. A difference of up to 0.50 is
// moved to the sales line of the first group; a larger one is left alone, so the limit itself is
// tested from both sides.
TEST_F(AsientoVentas, VatInclusiveRoundingDifferenceGoesToTheFirstGroup)
{
    struct TCaso {
        const char* Neto;
        const char* Ventas; // first group's sales line
    } casos[] = {{"826.45", "826.45"},  // 0.01 moved
                 {"826.94", "826.94"},  // 0.50 moved
                 {"826.95", "826.44"}}; // 0.51 left
    int n = 0;
    for (const TCaso& c : casos) {
        // Each pass writes a further invoice to the same tables, so it needs a number of its own.
        const QString numero = QStringLiteral("F%1").arg(++n);
        TFacturaCaso f;
        f.Numero = numero;
        f.PreciosConIVA = true;
        f.Neto = M(c.Neto);
        f.IVA = M("173.55");
        f.Lineas = {{"MER", "500.00"}, {"MER", "326.44"}};
        f.IVAs = {{"G21", c.Neto, "21", "173.55"}};
        Escribir(f);
        sales::TpuAsiento pu(&owner, conn.get());
        pu.ConstruirAsiento(numero);
        const QStringList l = Lineas(pu.Asiento());
        // The sales line comes after the customer and VAT lines. As both lines belong to MER there
        // is one group, so the last line is also the first group's.
        EXPECT_EQ(l.last(), Linea("70000001", 'H', c.Ventas)) << c.Neto;
    }
    // Without VAT-inclusive prices nothing moves.
    TFacturaCaso f;
    // The same 0.01 difference, but PreciosConIVA keeps its default of false, so the sales line
    // has to stay at the sum of the note's lines, 826.44.
    f.Numero = QStringLiteral("F9");
    f.Neto = M("826.45");
    f.Lineas = {{"MER", "826.44"}};
    Escribir(f);
    sales::TpuAsiento pu(&owner, conn.get());
    pu.ConstruirAsiento(QStringLiteral("F9"));
    EXPECT_EQ(Lineas(pu.Asiento()).last(), Linea("70000001", 'H', "826.44"));
}

// Positive financing is a discount given and is debited; negative is a charge and is credited. The
// line shows 20 in both cases: the sign picks account and side and does not stay in the amount.
TEST_F(AsientoVentas, FinancingSignChoosesTheAccountAndSide)
{
    struct TCaso {
        const char* Finan;
        QString Esperada;
        const char* Cliente;
    } casos[] = {{"20", Linea("66530001", 'D', "20"), "1190"}, {"-20", Linea("76900001", 'H', "20"), "1230"}};
    int n = 0;
    for (const TCaso& c : casos) {
        TFacturaCaso f = Simple(QStringLiteral("F%1").arg(++n));
        f.Finan = M(c.Finan);
        Escribir(f);
        sales::TpuAsiento pu(&owner, conn.get());
        pu.ConstruirAsiento(f.Numero);
        const QStringList l = Lineas(pu.Asiento());
        // 1210 - 20 = 1190 with the discount and 1210 + 20 = 1230 with the charge.
        EXPECT_EQ(l.at(0), Linea("43000001", 'D', c.Cliente));
        EXPECT_EQ(l.at(1), c.Esperada);
        EXPECT_EQ(Saldo(pu.Asiento()), Money()) << c.Finan;
    }
}

TEST_F(AsientoVentas, CashBasisRegimeCreditsTheCashBasisVatAccount)
{
    TFacturaCaso f = Simple();
    // Regime 7 replaces the accounts of the VAT type, 47700021 and 47710021, by the cash-basis
    // account.
    f.RegimenIVA = 7;
    // 21 % of 1000 is 210 and 5.2 % is 52, together 262. The customer's line is then 1262.
    f.IVA = M("262");
    f.IVAs = {{"G21", "1000", "21", "210", "5.2", "52"}};
    Escribir(f);
    sales::TpuAsiento pu(&owner, conn.get());
    pu.ConstruirAsiento(QStringLiteral("F1"));
    // VAT and surcharge both to the one cash-basis account, summed.
    EXPECT_EQ(Lineas(pu.Asiento()), (QStringList{Linea("43000001", 'D', "1262"), Linea("47701001", 'H', "262"),
                                                 Linea("70000001", 'H', "1000")}));
    EXPECT_EQ(pu.Asiento().GetLinea(0)->AsientoIVA()->RegimenIVA, 7);
    // The book record has to name the same account as the entry's line, not the one of the VAT
    // type.
    EXPECT_EQ(pu.Asiento().GetLinea(0)->AsientoIVA()->GetLinea(0)->CuentaIVA, QStringLiteral("47701001"));
}

TEST_F(AsientoVentas, SurchargeGoesToItsOwnAccountOrTheVatOne)
{
    TFacturaCaso f;
    f.Neto = M("300");
    // 42 + 10.40 for G21 and 10 + 1.40 for R10.
    f.IVA = M("63.80");
    f.Lineas = {{"MER", "200"}, {"SER", "100"}};
    f.IVAs = {{"G21", "200", "21", "42", "5.2", "10.40"}, {"R10", "100", "10", "10", "1.4", "1.40"}};
    Escribir(f);
    sales::TpuAsiento pu(&owner, conn.get());
    pu.ConstruirAsiento(QStringLiteral("F1"));
    // R10 has no surcharge account: its surcharge joins its VAT account.
    EXPECT_EQ(Lineas(pu.Asiento()),
              (QStringList{Linea("43000001", 'D', "363.80"), Linea("47700021", 'H', "42"),
                           Linea("47710021", 'H', "10.40"), Linea("47700010", 'H', "11.40"),
                           Linea("70000001", 'H', "200"), Linea("70500001", 'H', "100")}));
}

// Builds a credit note and then an ordinary invoice with the same object, so the rectifying mark
// of the first must not remain in the second.
TEST_F(AsientoVentas, CreditNoteSeriesIsRectifying)
{
    sales::SalesOptions().SerieAbonos = 2;
    TFacturaCaso f = Simple();
    f.Serie = 2;
    Escribir(f);
    TFacturaCaso g = Simple(QStringLiteral("F2"));
    Escribir(g);
    sales::TpuAsiento pu(&owner, conn.get());
    pu.ConstruirAsiento(QStringLiteral("F1"));
    EXPECT_TRUE(pu.Asiento().GetLinea(0)->AsientoIVA()->Rectificativa);
    EXPECT_EQ(pu.Asiento().GetLinea(0)->AsientoIVA()->Serie, QStringLiteral("B"));
    pu.ConstruirAsiento(QStringLiteral("F2"));
    EXPECT_FALSE(pu.Asiento().GetLinea(0)->AsientoIVA()->Rectificativa);
}

TEST_F(AsientoVentas, ClassBHasNoBookRecordAndNoVatLines)
{
    TFacturaCaso f = Simple();
    Escribir(f);
    sales::TpuAsiento pu(&owner, conn.get());
    // Set before building, as it decides which lines are built. The customer's line stays at the
    // invoice's total of 1210, and the VAT line and the book record are left out.
    pu.Clase = QStringLiteral("B");
    pu.ConstruirAsiento(QStringLiteral("F1"));
    EXPECT_EQ(pu.Asiento().Clase(), u'B');
    EXPECT_FALSE(pu.Asiento().GetLinea(0)->HasAsientoIVA());
    EXPECT_EQ(Lineas(pu.Asiento()), (QStringList{Linea("43000001", 'D', "1210"), Linea("70000001", 'H', "1000")}));
}

// Brings together the optional parts of an entry and fixes their order: customer, outlays, VAT,
// special tax, sales, cost and stock, then the collected amount.
TEST_F(AsientoVentas, SpecialTaxStockCostOutlaysAndCollectedAmount)
{
    TFacturaCaso f;
    f.Neto = M("500");
    f.IVA = M("105");
    f.Suplidos = M("30");
    // The collected amount does not reduce the customer's first line. It adds a pair of lines of
    // its own: credit to the customer and debit to 57000001, the account of payment method CON.
    f.Cobrado = M("100");
    f.FormaPago = QStringLiteral("CON");
    // Lines of 300 (special tax 12, 3 units at 50 cost) and 200 (2 at 20.125).
    f.Lineas = {{"MER", "300", "12", "3", "50"}, {"MER", "200", "0", "2", "20.125"}};
    f.IVAs = {{"G21", "500", "21", "105"}};
    Escribir(f);
    sales::TpuAsiento pu(&owner, conn.get());
    // The special tax gets its own line when this account is given. The 12 is then taken out of
    // sales: 500 - 12 = 488.
    pu.Parametros().CuentaImpuestoEspecial = QStringLiteral("47500001");
    pu.Parametros().ContabilizarExistencias = true;
    pu.ConstruirAsiento(QStringLiteral("F1"));
    // Cost 150 + 40.25 = 190.25; sales 500 - 12.
    EXPECT_EQ(Lineas(pu.Asiento()),
              (QStringList{Linea("43000001", 'D', "635"), Linea("43800001", 'H', "30"), Linea("47700021", 'H', "105"),
                           Linea("47500001", 'H', "12"), Linea("70000001", 'H', "488"),
                           Linea("60000001", 'D', "190.25"), Linea("30000001", 'H', "190.25"),
                           Linea("43000001", 'H', "100"), Linea("57000001", 'D', "100")}));
    // Debits 635 + 190.25 + 100 and credits 30 + 105 + 12 + 488 + 190.25 + 100 are both 925.25.
    EXPECT_EQ(Saldo(pu.Asiento()), Money());

    // Without the special-tax account and the stock switch: the tax stays in sales, no cost lines.
    pu.Parametros().CuentaImpuestoEspecial.clear();
    pu.Parametros().ContabilizarExistencias = false;
    // Building the same invoice again replaces the previous entry and adds nothing to it. It is
    // possible because building does not mark the invoice as posted.
    pu.ConstruirAsiento(QStringLiteral("F1"));
    EXPECT_EQ(Lineas(pu.Asiento()),
              (QStringList{Linea("43000001", 'D', "635"), Linea("43800001", 'H', "30"), Linea("47700021", 'H', "105"),
                           Linea("70000001", 'H', "500"), Linea("43000001", 'H', "100"),
                           Linea("57000001", 'D', "100")}));
}

// Goes through where the centre comes from: the delivery note's, translated; then the customer's
// own, which has priority; and none when analytics are off. The customer and VAT lines carry no
// centre.
TEST_F(AsientoVentas, AnalyticCentreOnSalesAndFinancingButNotOnVat)
{
    masters::RegistroEmpresaActiva().ContableAnaliticaActivada = true;
    TFacturaCaso f = Simple();
    f.Finan = M("20");
    Escribir(f, 1, QStringLiteral("TDA"));
    sales::TpuAsiento pu(&owner, conn.get());
    pu.ConstruirAsiento(QStringLiteral("F1"));
    // The note's centre TDA stands for the accounting centre C01.
    EXPECT_EQ(Lineas(pu.Asiento()), (QStringList{Linea("43000001", 'D', "1190"), Linea("66530001", 'D', "20", "C01"),
                                                 Linea("47700021", 'H', "210"),
                                                 Linea("70000001", 'H', "1000", "C01")}));
    // The customer's own centre wins.
    Exec(QStringLiteral("UPDATE Clientes SET PartidaContable = 'C09' WHERE Empresa = 1"));
    // Building again reads the customer from the table, so the UPDATE just made takes effect
    // without a new posting object.
    pu.ConstruirAsiento(QStringLiteral("F1"));
    EXPECT_EQ(Lineas(pu.Asiento()).last(), Linea("70000001", 'H', "1000", "C09"));
    // Analytics off: no centre.
    masters::RegistroEmpresaActiva().ContableAnaliticaActivada = false;
    pu.ConstruirAsiento(QStringLiteral("F1"));
    EXPECT_EQ(Lineas(pu.Asiento()).last(), Linea("70000001", 'H', "1000"));
}

// Two bills of 605 make up the total of 1210. They are inserted with the later due date first, so
// the order expected below comes from the due date and not from the order of insertion.
TEST_F(AsientoVentas, BillsGoOnTheCustomerLine)
{
    Escribir(Simple());
    Insert(QStringLiteral("Efectos"), {{"Numero", 7},
                                       {"Cartera", 0},
                                       {"Factura", QStringLiteral("F1")},
                                       {"FechaFra", QDateTime(QDate(2026, 3, 15), QTime())},
                                       {"FechaVto", QDateTime(QDate(2026, 5, 14), QTime())},
                                       {"ImportePdte", M("605")},
                                       {"TipoEfecto", QStringLiteral("RC")},
                                       {"CCC", QStringLiteral("21000418450200051332")}});
    // The earliest bill by due date. It has an account and an invoice date of its own, and these
    // are what the header of the bill group has to take.
    Insert(QStringLiteral("Efectos"), {{"Numero", 6},
                                       {"Cartera", 0},
                                       {"Factura", QStringLiteral("F1")},
                                       {"Cuenta", QStringLiteral("43000099")},
                                       {"FechaFra", QDateTime(QDate(2026, 3, 16), QTime())},
                                       {"FechaVto", QDateTime(QDate(2026, 4, 14), QTime())},
                                       {"ImportePdte", M("605")},
                                       {"TipoEfecto", QStringLiteral("05")},
                                       {"Cancelado", 1},
                                       {"Comentario", QStringLiteral("primero")}});
    // A payable bill of the same document number is not the invoice's.
    Insert(QStringLiteral("Efectos"),
           {{"Numero", 8}, {"Cartera", 1}, {"Factura", QStringLiteral("F1")}, {"ImportePdte", M("1")}});
    sales::TpuAsiento pu(&owner, conn.get());
    pu.ConstruirAsiento(QStringLiteral("F1"));
    // Stops the test if the line has no bills, because the pointer is read right after.
    ASSERT_TRUE(pu.Asiento().GetLinea(0)->HasEfectos());
    const accounting::TAsientoEfectos* e = pu.Asiento().GetLinea(0)->Efectos();
    EXPECT_EQ(e->Cartera, u'C');
    EXPECT_EQ(e->Documento, QStringLiteral("F1"));
    EXPECT_EQ(e->Cuenta, QStringLiteral("43000099")); // of the first by due date
    EXPECT_EQ(e->FechaFactura.date(), QDate(2026, 3, 16));
    ASSERT_EQ(e->Count(), 2);
    EXPECT_EQ(e->GetEfecto(0)->FechaVto.date(), QDate(2026, 4, 14));
    // A numeric code is read as a number: "05" gives 5.
    EXPECT_EQ(e->GetEfecto(0)->TipoEfecto, 5);
    EXPECT_EQ(e->GetEfecto(0)->Domiciliado, 0);
    EXPECT_TRUE(e->GetEfecto(0)->Cancelado);
    EXPECT_EQ(e->GetEfecto(0)->Comentario, QStringLiteral("primero"));
    // The row's own number, 6, is not carried over to the entry.
    EXPECT_EQ(e->GetEfecto(0)->Numero, 0);
    EXPECT_EQ(e->GetEfecto(1)->TipoEfecto, 2); // "RC" with a bank account
    EXPECT_EQ(e->GetEfecto(1)->Domiciliado, 1);
    EXPECT_EQ(e->GetEfecto(1)->Importe, M("605"));
    EXPECT_FALSE(e->GetEfecto(1)->Cancelado);
}

// Goes through the refusals one by one with the same object. Several repairs of the data are made
// between calls, so the order of the statements matters: each repair lets the same invoice get as
// far as the next check.
TEST_F(AsientoVentas, Refusals)
{
    TFacturaCaso sinCuentas = Simple(QStringLiteral("F2"));
    sinCuentas.GrupoNegocio = QStringLiteral("EXP");
    Escribir(sinCuentas);
    // Written directly in state 3, as if it had been posted before.
    Escribir(Simple(QStringLiteral("F3")), 3);
    Escribir(Simple(QStringLiteral("F4")));
    Exec(QStringLiteral("UPDATE FacturasVentas SET Cliente = 55 WHERE Empresa = 1 AND Numero = 'F4'"));
    TFacturaCaso tipo = Simple(QStringLiteral("F5"));
    tipo.IVAs = {{"X99", "1000", "21", "210"}};
    Escribir(tipo);
    TFacturaCaso irpf = Simple(QStringLiteral("F6"));
    irpf.TipoIRPF = QStringLiteral("IRPF99");
    irpf.IRPF = M("1");
    Escribir(irpf);
    sales::TpuAsiento pu(&owner, conn.get());
    EXPECT_EQ(Refusal(pu, QStringLiteral("F9")), QStringLiteral("F9 Número de factura inexistente"));
    EXPECT_EQ(Refusal(pu, QStringLiteral("F2")), QStringLiteral("Grupo de Cuentas no definidas: EXP.MER"));
    EXPECT_EQ(Refusal(pu, QStringLiteral("F3")), QStringLiteral("F3 Esta factura ya esta asentada"));
    EXPECT_EQ(Refusal(pu, QStringLiteral("F4")), QStringLiteral("55 Código de Cliente inexistente"));
    EXPECT_EQ(Refusal(pu, QStringLiteral("F5")), QStringLiteral("X99 Tipo IVA Inexistente"));
    EXPECT_EQ(Refusal(pu, QStringLiteral("F6")), QStringLiteral("IRPF99 Tipo IRPF Inexistente"));
    // F4 still names customer 55, so the message stays the same; once it names customer 1, the
    // blank account is what stops it.
    Exec(QStringLiteral("UPDATE Clientes SET CuentaContable = '' WHERE Empresa = 1"));
    EXPECT_EQ(Refusal(pu, QStringLiteral("F4")), QStringLiteral("55 Código de Cliente inexistente"));
    Exec(QStringLiteral("UPDATE FacturasVentas SET Cliente = 1 WHERE Empresa = 1 AND Numero = 'F4'"));
    EXPECT_EQ(Refusal(pu, QStringLiteral("F4")), QStringLiteral("No ha definido la cuenta Contable de Cliente: 1"));
    // A sales account missing in the pair.
    Exec(QStringLiteral("UPDATE GruposContablesCtas SET CtaVentas = NULL WHERE Empresa = 1"));
    // F1 has not been written yet, so its absence is reported first, before the missing sales
    // account can matter.
    EXPECT_EQ(Refusal(pu, QStringLiteral("F1")), QStringLiteral("F1 Número de factura inexistente"));
    Escribir(Simple(QStringLiteral("F1")));
    // The customer's account has to be put back, or the check on it would stop F1 before the sales
    // account is looked at.
    Exec(QStringLiteral("UPDATE Clientes SET CuentaContable = '43000001' WHERE Empresa = 1"));
    EXPECT_EQ(Refusal(pu, QStringLiteral("F1")),
              QStringLiteral("Cuenta de Ventas no definida para el Grupo de Cuentas: NAC.MER"));
}

// Runs both file formats. In these modes the entry goes to a file and not to the accounting
// tables, which this fixture does not create, yet the invoice still has to end in the posted
// state.
TEST_F(AsientoVentas, ExportModesMarkTheInvoicePosted)
{
    for (uint8_t modo : {uint8_t(1), uint8_t(2)}) {
        const QString numero = QStringLiteral("F%1").arg(modo);
        Escribir(Simple(numero));
        // The folder is deleted when the pass ends. It is declared before the posting object and
        // the file, which C++ destroys first, so the file is closed by the time its folder is
        // removed.
        QTemporaryDir dir;
        sales::TpuAsiento pu(&owner, conn.get());
        pu.ModoExportacion = modo;
        pu.CarpetaExportacion = dir.path();
        pu.AsentarFactura(numero);
        const QString nombre = QString::fromLatin1(modo == 1 ? "Asientos.txt" : "SUENLACE.DAT");
        // Both paths are cleaned before comparing, so a doubled or different separator does not
        // count as a difference.
        EXPECT_EQ(QDir::cleanPath(pu.FicheroExportado), QDir::cleanPath(dir.filePath(nombre)));
        QFile file(pu.FicheroExportado);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_TRUE(file.readAll().contains("43000001")) << modo;
        // No entry number, because no entry was written to the program's own tables.
        EXPECT_EQ(pu.Numero, 0);
        EXPECT_EQ(pu.Titulo, QStringLiteral("Bar Pepe"));
        EXPECT_EQ(Rows(QStringLiteral("SELECT Estado FROM FacturasVentas WHERE Numero = '%1'").arg(numero)),
                  QStringList{QStringLiteral("3")});
        // Posting it again is refused.
        EXPECT_EQ(Refusal(pu, numero), numero + QStringLiteral(" Esta factura ya esta asentada"));
    }
}

// The all-or-nothing rule in an export mode: the invoices' states have to go back when the third
// one fails.
TEST_F(AsientoVentas, RunWhoseThirdInvoiceFailsLeavesNoneOfThemPosted)
{
    Escribir(Simple(QStringLiteral("F1")));
    Escribir(Simple(QStringLiteral("F2")));
    TFacturaCaso mala = Simple(QStringLiteral("F3"));
    mala.GrupoNegocio = QStringLiteral("EXP");
    Escribir(mala);
    QTemporaryDir dir;
    sales::TpuAsiento pu(&owner, conn.get());
    pu.ModoExportacion = 1; // the two first would be written
    pu.CarpetaExportacion = dir.path();
    // Collects the numbers the run reports through its callback. F3 is expected too, so the
    // callback has to be called before the invoice has been dealt with successfully.
    QStringList vistas;
    try {
        pu.AsentarFacturas({QStringLiteral("F1"), QStringLiteral("F2"), QStringLiteral("F3")},
                           [&](const QString& numero) { vistas << numero; });
        ADD_FAILURE() << "the run went through";
    } catch (const EStop& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Grupo de Cuentas no definidas: EXP.MER"));
    }
    EXPECT_EQ(vistas, (QStringList{QStringLiteral("F1"), QStringLiteral("F2"), QStringLiteral("F3")}));
    EXPECT_FALSE(conn->InTransaction());
    EXPECT_EQ(Rows(QStringLiteral("SELECT Numero, Estado FROM FacturasVentas ORDER BY Numero")),
              (QStringList{QStringLiteral("F1|1"), QStringLiteral("F2|1"), QStringLiteral("F3|1")}));

    // The same run without the faulty invoice goes through whole.
    const QList<sales::TAsientoGenerado> lista =
        pu.AsentarFacturas({QStringLiteral("F1"), QStringLiteral("F2")}, nullptr);
    ASSERT_EQ(lista.size(), 2);
    EXPECT_EQ(lista.at(1).Titulo, QStringLiteral("Bar Pepe"));
    EXPECT_EQ(lista.at(1).Fecha.date(), QDate(2026, 3, 15));
    // F3 was not in the second run and stays in state 1.
    EXPECT_EQ(Rows(QStringLiteral("SELECT Numero, Estado FROM FacturasVentas ORDER BY Numero")),
              (QStringList{QStringLiteral("F1|3"), QStringLiteral("F2|3"), QStringLiteral("F3|1")}));
}

// Follows the parameters from their defaults, through saving, to a posting object of another user,
// and then to the list of accounts that have the old length.
TEST_F(AsientoVentas, ParametersAreKeptForAllUsers)
{
    sales::TAsientoParametros p;
    // Nothing has been saved yet, so this load returns the defaults. 47300002 is the withholding
    // account used when the invoice names no type.
    p.Cargar(conn.get());
    EXPECT_EQ(p.CuentaPPago, QStringLiteral("66530001"));
    EXPECT_EQ(p.CuentaFinan, QStringLiteral("76900001"));
    EXPECT_EQ(p.CuentaIRPF, QStringLiteral("47300002"));
    EXPECT_EQ(p.CuentaSuplidos, QStringLiteral("43800001"));
    EXPECT_TRUE(p.CuentaImpuestoEspecial.isEmpty());
    EXPECT_FALSE(p.ContabilizarExistencias);
    p.CuentaPPago = QStringLiteral("66500001");
    p.CuentaImpuestoEspecial = QStringLiteral("47500001");
    p.ContabilizarExistencias = true;
    p.Guardar(conn.get());
    // The row is kept under user -1, which stands for all users, and the switch is stored as an
    // integer.
    EXPECT_EQ(Rows(QStringLiteral("SELECT V_Integer FROM _ModulesUser WHERE ID = 'TqzVE413' AND Usr = -1 "
                                  "AND VarName = 'ContabilizarExistencias'")),
              QStringList{QStringLiteral("1")});
    // Another user's posting reads them.
    Session().CurrentUserNumber = 8;
    // The parameters are read when the object is created, so the user has to be changed before
    // this line.
    sales::TpuAsiento pu(&owner, conn.get());
    EXPECT_EQ(pu.Parametros().CuentaPPago, QStringLiteral("66500001"));
    EXPECT_EQ(pu.Parametros().CuentaImpuestoEspecial, QStringLiteral("47500001"));
    EXPECT_TRUE(pu.Parametros().ContabilizarExistencias);
    EXPECT_EQ(pu.Parametros().CuentaFinan, QStringLiteral("76900001"));

    // They are kept for every company: a widening of one company's
    // sub-accounts names those of the old length, to be reviewed by hand
    // (with the accounting tables in place, as in the program, whose
    // shared entry models are named too: none here).
    CreateTables(*conn, accounting::AccountingTables());
    // Nine digits while the others keep eight. The list for length 8 must therefore leave this
    // account out, and it also leaves out the special-tax account's neighbours that hold no value
    // of that length.
    p.CuentaFinan = QStringLiteral("769000001");
    p.Guardar(conn.get());
    EXPECT_EQ(masters::SharedAccountsOfLength(*conn, 8),
              (QStringList{QStringLiteral("Asiento Ventas Parametros, Cuenta P.Pago: 66500001"),
                           QStringLiteral("Asiento Ventas Parametros, Cuenta IRPF: 47300002"),
                           QStringLiteral("Asiento Ventas Parametros, Cuenta Suplidos: 43800001"),
                           QStringLiteral("Asiento Ventas Parametros, Cuenta Impuesto/Recargo Especial: 47500001")}));
}

TEST_F(AsientoVentas, MonthOfTheFixtureBuildsBalancedEntries)
{
    // Company 2, empty: the fixture brings its own types and pairs.
    Session().CurrentCompany = 2;
    TSalesInvoicesOptions o;
    o.Empresa = 2;
    o.Facturas = 40;
    o.Clientes = 10;
    o.FinanciacionCada = 3;
    o.NumeroOrden = &sales::OrdenNumeroFactura;
    // Returns the numbers of the invoices it wrote, which are the ones gone through below.
    const TSalesInvoicesFixture fx = KxBuildSalesInvoices(*conn, o);
    sales::TpuAsiento pu(&owner, conn.get());
    for (const QString& numero : fx.Facturas) {
        pu.ConstruirAsiento(numero);
        const accounting::TAsiento& a = pu.Asiento();
        // Checked for every invoice, with its number in the message, so a failure can be traced to
        // one of the forty.
        EXPECT_EQ(Saldo(a), Money()) << numero.toStdString();
        // Customer line = the invoice's total; sales lines = the lines of each pair.
        const QStringList total =
            Rows(QStringLiteral("SELECT TotalFactura FROM FacturasVentas WHERE Empresa = 2 AND Numero = '%1'").arg(numero));
        EXPECT_EQ(a.GetLinea(0)->Importe, *Money::FromSqlText(total.first()));
        // Sales per account, added up from the entry's lines. 76900001 also begins with 7 but is
        // the financing account, so it is left out of the sum.
        QHash<QString, Money> ventas;
        for (int i = 0; i < a.Count(); ++i)
            if (a.GetLinea(i)->Cuenta.startsWith(u'7') && a.GetLinea(i)->Cuenta != QStringLiteral("76900001"))
                ventas[a.GetLinea(i)->Cuenta] += a.GetLinea(i)->Importe;
        // The expected side comes straight from the delivery notes' lines, without using the
        // posting code. The CASE repeats the sales account of each product group, so it has to
        // change if the fixture's accounts do.
        for (const QString& r : Rows(QStringLiteral(
                 "SELECT CASE WHEN L.GrupoContable = 'MER' THEN '70000001' ELSE '70500001' END, SUM(L.Importe) "
                 "FROM FacturasVentasAlba FA JOIN AlbaranesVentasLin L ON L.Empresa = FA.Empresa AND "
                 "L.Numero = FA.NumAlbaran WHERE FA.Empresa = 2 AND FA.Numero = '%1' GROUP BY L.GrupoContable")
                                          .arg(numero))) {
            const QStringList parts = r.split(u'|');
            // Each row reads "account|sum". An account the entry lacks gives a zero amount, so a
            // sales line left out fails here unless the notes also add up to zero.
            EXPECT_EQ(ventas.value(parts[0]), *Money::FromSqlText(parts[1])) << numero.toStdString();
        }
    }
}

} // namespace
