// The month of sales invoices the posting tests and benchmark start from,
// once per backend: built small, each invoice is held to its own lines
// with amounts recomputed here (the rates written out below, the roundings
// stated as inequalities on exact products): the VAT rows against the
// lines of each type, the totals against the rows, the bills against the
// total; the shares of withholding and two bills, the month, the state,
// the customers' regimes, the accounting-group pairs and their accounts.
#include "support/kxSalesInvoicesFixture.h"

#include "framework/data/kxDB.h"
#include "framework/data/kxDriver.h"
#include "framework/data/kxMoney.h"
#include "framework/data/kxSchema.h"
#include "accounting/accountingSchema.h"
#include "masters/mastersSchema.h"
#include "portfolio/portfolioSchema.h"
#include "products/productsSchema.h"
#include "sales/dmFacturasVentas.h"
#include "sales/salesSchema.h"
#include "support/kxTestConnection.h"

#include <QDate>
#include <QHash>
#include <QMap>
#include <QSet>
#include <gtest/gtest.h>

#include <memory>
#include <utility>
#include <ostream>

// How a failed comparison prints an amount.
static void PrintTo(const Money& value, std::ostream* os) { *os << value.ToSqlText().toStdString(); }

namespace {

// The parse result is dereferenced without a check, so text has to be an amount that FromSqlText
// accepts.
Money M(const char* text) { return *Money::FromSqlText(QString::fromLatin1(text)); }

// VAT and surcharge of each type, as the fixture promises them.
struct TRate {
    // Percentages, not fractions: 21 stands for 21 %, so the formulas below divide by 100 or by
    // 100 plus the rates.
    Money IVA, RE;
};
const QHash<QString, TRate>& Rates()
{
    // Built on the first call and shared afterwards. Looking up an unknown type with value() gives
    // a TRate of zero amounts rather than an error, so an unexpected type shows up as a rate
    // mismatch.
    static const QHash<QString, TRate> rates{{QStringLiteral("G21"), {M("21"), M("5.2")}},
                                             {QStringLiteral("R10"), {M("10"), M("1.4")}},
                                             {QStringLiteral("S4"), {M("4"), M("0.5")}}};
    return rates;
}

// Whether `result` is `exact` rounded to cents, halves away from zero,
// with `exact` known as numerator / denominator (both exact Money).
bool RoundedToCents(Money result, Money numerator, Money denominator)
{
    // A cent is 100 units, so a remainder means that the amount carries decimals beyond the cents
    // and was not rounded at all.
    if (result.Units() % 100 != 0) return false;
    // |result - n / d| <= 0.005 <=> |200 (result d - n)| <= d, the bound
    // itself only on the side away from zero.
    const Money diff = (result * denominator - numerator) * 200;
    // Multiplying through by the denominator avoids a division that would itself round; this holds
    // only for a positive denominator. For 234.5 / 100 = 2.345, result 2.35 gives diff (235 -
    // 234.5) * 200 = 100, which the closed side accepts, while 2.34 gives -100, which the open
    // side rejects.
    if (numerator >= Money()) return -diff < denominator && diff <= denominator;
    // The mirror image for negative values: -2.345 has to become -2.35, where diff is -100 and the
    // closed bound is now the lower one. -2.34 gives +100 and fails.
    return -diff <= denominator && diff < denominator;
}
// amount x percent / 100 rounded to cents.
bool PercentRounded(Money result, Money amount, Money percent)
{
    // Example: 33.35 at 10 % is 3.335, so only 3.34 passes. With a percentage of zero only a
    // result of zero passes, and the callers rely on this for invoices without surcharge,
    // withholding or financing.
    return RoundedToCents(result, amount * percent, Money::FromInt(100));
}

// Not to be confused with TSalesInvoicesFixture, the value KxBuildSalesInvoices returns. This
// class holds the database connection and the checks; each test builds its own invoices through
// conn.
class SalesInvoicesFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The callback creates the tables of the modules the invoices draw on. The accounting
        // tables are left out; the one test that needs them creates them itself.
        conn = KxConnectTestDatabase(db, [](TkxConnection& c) {
            CreateTables(c, FrameworkTables());
            CreateTables(c, masters::MastersTables());
            CreateTables(c, products::ProductsTables());
            CreateTables(c, portfolio::PortfolioTables());
            CreateTables(c, sales::SalesTables());
        });
    }
    // Closes the connection while db, which it was opened on, still exists.
    void TearDown() override { conn.reset(); }

    // Runs a query whose one parameter is the company and returns its rows in the order the
    // database gives them, so callers that depend on an order need an ORDER BY. Values are
    // addressed by their position in the SELECT list; adding a column in the middle shifts the
    // indexes used by the caller.
    QList<VariantList> Read(const QString& sql, int empresa)
    {
        TkxConnection::Prepared& p = conn->Prepare(sql);
        p.Statement->Bind(0, Variant(empresa));
        p.Statement->Execute();
        QList<VariantList> rows;
        while (p.Statement->Next()) {
            VariantList row;
            for (int c = 0; c < p.Statement->ColumnCount(); ++c) row << p.Statement->Value(c);
            rows << row;
        }
        // Reset only after every row has been copied out, since the values are read from the
        // statement's current row.
        p.Statement->Reset();
        return rows;
    }

    // Every check of the company the options built.
    void CheckCompany(const TSalesInvoicesOptions& o);

    // Declared before conn because members are destroyed in reverse order: the connection has to
    // go first.
    TkxTestDatabase db;
    std::unique_ptr<TkxConnection> conn;
};

// Reads the company back from the tables and checks it bottom up: customers and masters, then
// lines, VAT rows, bills and finally the invoice headers, each stage using the sums gathered
// before it. Needs at least one invoice and one customer. A failed ASSERT leaves only this
// function, so the calling test goes on with its next case.
void SalesInvoicesFixture::CheckCompany(const TSalesInvoicesOptions& o)
{
    const int e = o.Empresa;
    // Customers: regime and account.
    QHash<int, int> regimen;
    QHash<int, QString> cuenta;
    for (const VariantList& r : Read(QStringLiteral("SELECT Codigo, RegimenIVA, CuentaContable FROM Clientes WHERE Empresa = :E"), e)) {
        regimen[r[0].ToInt()] = r[1].ToInt();
        cuenta[r[0].ToInt()] = r[2].ToString();
    }
    // Fatal because the maps filled here decide the expected surcharge and account of everything
    // that follows.
    ASSERT_EQ(regimen.size(), o.Clientes);
    for (int c = 1; c <= o.Clientes; ++c) {
        // A zero interval switches the regime off and also keeps the modulo from dividing by zero.
        // Regime 7 is tested first and so wins where both intervals match: with intervals 4 and 3,
        // customer 12 gets 7, customers 3, 6 and 9 get 1, and customer 1 gets 0.
        const int expected = (o.CriterioCajaCada && c % o.CriterioCajaCada == 0) ? 7
                             : (o.RecargoCada && c % o.RecargoCada == 0)      ? 1
                                                                               : 0;
        EXPECT_EQ(regimen[c], expected) << c;
        // The customer number is padded to six digits after 43: customer 7 has account 43000007.
        EXPECT_EQ(cuenta[c], QStringLiteral("43%1").arg(c, 6, 10, QLatin1Char('0')));
    }

    // The accounts of every pair a line names.
    QHash<QString, QString> ventas;
    for (const VariantList& r : Read(QStringLiteral("SELECT GrupoContableNegocio, GrupoContableProducto, CtaVentas FROM "
                                                     "GruposContablesCtas WHERE Empresa = :E"), e))
        ventas[r[0].ToString() + u'.' + r[1].ToString()] = r[2].ToString();
    // VAT types as the masters hold them.
    for (const VariantList& r : Read(QStringLiteral("SELECT Nombre, IVA, RE FROM TiposIVA WHERE Empresa = :E"), e)) {
        // Stops here on a type without a known rate, as the comparisons below would then measure
        // against zero rates.
        ASSERT_TRUE(Rates().contains(r[0].ToString()));
        EXPECT_EQ(r[1].ToMoney(), Rates()[r[0].ToString()].IVA);
        EXPECT_EQ(r[2].ToMoney(), Rates()[r[0].ToString()].RE);
    }

    // Lines by invoice and VAT type: the sums of Importe and ImporteConIVA.
    struct TSum {
        // Both sums are kept because the base of a VAT row comes from Importe with net prices, but
        // from ImporteConIVA when prices include VAT.
        Money Importe, ConIVA;
        int Lines = 0;
    };
    QMap<QString, QMap<QString, TSum>> lineas;
    QMap<QString, QSet<QString>> pares;
    QMap<QString, Money> lineasTotal;
    // One row per delivery note line, reached from the invoice through its notes. The business
    // half of the accounting pair comes from the note's header and the product half from the line.
    for (const VariantList& r : Read(QStringLiteral("SELECT FA.Numero, L.TipoIVA, L.Cantidad, L.PrecioVenta, L.Importe, "
                                                     "L.ImporteConIVA, L.IVA, L.RE, C.GrupoContable, L.GrupoContable, F.Cliente, "
                                                     "L.PrecioVentaConIVA "
                                                     "FROM FacturasVentasAlba FA "
                                                     "JOIN AlbaranesVentasCab C ON C.Empresa = FA.Empresa AND C.Numero = FA.NumAlbaran "
                                                     "JOIN AlbaranesVentasLin L ON L.Empresa = C.Empresa AND L.Numero = C.Numero "
                                                     "JOIN FacturasVentas F ON F.Empresa = FA.Empresa AND F.Numero = FA.Numero "
                                                     "WHERE FA.Empresa = :E"),
                                      e)) {
        const QString numero = r[0].ToString(), tipo = r[1].ToString();
        SCOPED_TRACE(numero.toStdString() + " " + tipo.toStdString());
        const TRate rate = Rates().value(tipo);
        // Only customers of regime 1 bear the surcharge; for the others, regime 7 included, the
        // line has to carry zero.
        const Money re = regimen[r[10].ToInt()] == 1 ? rate.RE : Money();
        EXPECT_EQ(r[6].ToMoney(), rate.IVA);
        EXPECT_EQ(r[7].ToMoney(), re);
        const Money importe = r[4].ToMoney();
        if (o.PreciosConIVAIncluido) {
            // Here the price with VAT is the starting point: quantity times that price has to
            // match exactly, without rounding, and the net amount is derived from it.
            EXPECT_EQ(r[5].ToMoney(), r[2].ToMoney() * r[11].ToMoney());
            // The net is the gross x 100 / (100 + VAT + surcharge), rounded. A gross of 10.00 at
            // 21 % gives 1000 / 121 = 8.264..., so 8.26; with the 5.2 surcharge the divisor is
            // 126.2 and the net 7.92.
            EXPECT_TRUE(RoundedToCents(importe, r[5].ToMoney() * Money::FromInt(100), Money::FromInt(100) + rate.IVA + re))
                << importe.ToSqlText().toStdString();
        } else {
            EXPECT_EQ(importe, r[2].ToMoney() * r[3].ToMoney());
        }
        TSum& s = lineas[numero][tipo];
        s.Importe += importe;
        s.ConIVA += r[5].ToMoney();
        ++s.Lines;
        lineasTotal[numero] += importe;
        const QString par = r[8].ToString() + u'.' + r[9].ToString();
        pares[numero] << par;
        // A pair missing from the accounts table yields an empty string through value(), so this
        // catches both a missing pair and one without a sales account.
        EXPECT_FALSE(ventas.value(par).isEmpty()) << par.toStdString();
    }

    // The VAT rows against the lines.
    QMap<QString, Money> bases, cuotas;
    QMap<QString, int> filasIVA;
    for (const VariantList& r : Read(QStringLiteral("SELECT V.Numero, V.Tipo, V.Base, V.PorcIVA, V.CuotaIVA, V.PorcRE, V.CuotaRE, "
                                                     "F.Cliente FROM FacturasVentasIVA V JOIN FacturasVentas F "
                                                     "ON F.Empresa = V.Empresa AND F.Numero = V.Numero WHERE V.Empresa = :E"),
                                      e)) {
        const QString numero = r[0].ToString(), tipo = r[1].ToString();
        SCOPED_TRACE(numero.toStdString() + " " + tipo.toStdString());
        const TRate rate = Rates().value(tipo);
        const Money re = regimen[r[7].ToInt()] == 1 ? rate.RE : Money();
        const Money base = r[2].ToMoney();
        // If the invoice has no lines of this type, the sums are zero, and a VAT row with a base
        // of its own then fails the checks below.
        const TSum s = lineas[numero].value(tipo);
        if (o.PreciosConIVAIncluido) {
            // The base is taken from the summed gross and rounded once, not added up from the
            // lines' rounded nets. Three lines of 10.00 at 21 % give 3000 / 121 = 24.79, while
            // their nets add up to 3 x 8.26 = 24.78.
            EXPECT_TRUE(RoundedToCents(base, s.ConIVA * Money::FromInt(100), Money::FromInt(100) + rate.IVA + re))
                << base.ToSqlText().toStdString();
        } else {
            EXPECT_EQ(base, s.Importe);
        }
        EXPECT_EQ(r[3].ToMoney(), rate.IVA);
        EXPECT_EQ(r[5].ToMoney(), re);
        // The quota is worked out on the row's rounded base, so the expected value starts from
        // base and not from the lines.
        EXPECT_TRUE(PercentRounded(r[4].ToMoney(), base, rate.IVA)) << r[4].ToMoney().ToSqlText().toStdString();
        EXPECT_TRUE(PercentRounded(r[6].ToMoney(), base, re)) << r[6].ToMoney().ToSqlText().toStdString();
        if (re > Money()) {
            // PercentRounded would accept a surcharge of zero on a zero or tiny base; this makes
            // sure the surcharge case has real amounts.
            EXPECT_GT(r[6].ToMoney(), Money());
        }
        bases[numero] += base;
        // VAT and surcharge go into one sum, because the invoice header holds both together in
        // ImporteIVA.
        cuotas[numero] += r[4].ToMoney() + r[6].ToMoney();
        ++filasIVA[numero];
    }

    // Bills by invoice.
    QMap<QString, Money> efectos;
    QMap<QString, int> numEfectos;
    QMap<QString, QString> cuentaEfectos;
    QMap<QString, QDateTime> vencimiento;
    for (const VariantList& r : Read(QStringLiteral("SELECT Documento, ImportePdte, Cuenta, Cartera, FechaVto FROM Efectos "
                                                     "WHERE Empresa = :E"),
                                      e)) {
        // Summed by document, since an invoice may be split into two bills.
        efectos[r[0].ToString()] += r[1].ToMoney();
        ++numEfectos[r[0].ToString()];
        cuentaEfectos[r[0].ToString()] = r[2].ToString();
        EXPECT_EQ(r[3].ToInt(), 0);
        vencimiento[r[0].ToString()] = r[4].ToDateTime();
    }

    // The invoices.
    const QList<VariantList> facturas =
        Read(QStringLiteral("SELECT Numero, NumeroOrden, Fecha, Estado, Cliente, RegimenIVA, ImporteNeto, ImporteIVA, ImporteIRPF, "
                            "PorcIRPF, ImporteFinan, PorcFinan, ImporteSuplidos, TotalFactura, PreciosConIVAIncluido, TipoIRPF "
                            "FROM FacturasVentas WHERE Empresa = :E ORDER BY NumeroOrden"),
             e);
    // Fatal, as the loop numbers the invoices by position and first() further down needs a
    // non-empty list.
    ASSERT_EQ(facturas.size(), o.Facturas);
    // Only the year and month of Mes count: 10 February 2024 gives 1 to 29 February.
    const QDate first(o.Mes.year(), o.Mes.month(), 1), last(o.Mes.year(), o.Mes.month(), o.Mes.daysInMonth());
    int conRetencion = 0, conDosEfectos = 0, redondeadas = 0, financiadas = 0;
    // Starting at the first of the month makes the check in the loop serve two purposes: the lower
    // limit for the first invoice and non-decreasing dates for the rest.
    QDate previous = first;
    for (int i = 1; i <= facturas.size(); ++i) {
        const VariantList& f = facturas[i - 1];
        const QString numero = f[0].ToString();
        SCOPED_TRACE(numero.toStdString());
        // The position in NumeroOrden order has to be the running number too: with prefix B the
        // twelfth invoice is B0000012. The intervals for withholding, financing and bills are
        // counted on this same i.
        EXPECT_EQ(numero, o.PrefijoFactura + QStringLiteral("%1").arg(i, 7, 10, QLatin1Char('0')));
        EXPECT_EQ(f[1].ToString(), sales::OrdenNumeroFactura(numero));
        const QDate fecha = f[2].ToDateTime().date();
        EXPECT_TRUE(fecha >= previous && fecha <= last) << fecha.toString(Qt::ISODate).toStdString();
        previous = fecha;
        EXPECT_EQ(f[3].ToInt(), 1); // "Facturada"
        const int cliente = f[4].ToInt();
        // Customers take turns: with 12 of them, invoice 12 goes to customer 12 and invoice 13 to
        // customer 1 again.
        EXPECT_EQ(cliente, (i - 1) % o.Clientes + 1);
        EXPECT_EQ(f[5].ToInt(), regimen[cliente]);
        EXPECT_EQ(f[14].ToInt(), o.PreciosConIVAIncluido ? 1 : 0);

        // One note of five lines over the two pairs and the three rates.
        EXPECT_EQ(pares[numero], (QSet<QString>{QStringLiteral("NAC.MER"), QStringLiteral("NAC.SER")}));
        int lines = 0;
        for (const TSum& s : lineas[numero]) lines += s.Lines;
        EXPECT_EQ(lines, 5);
        EXPECT_EQ(lineas[numero].size(), 3);
        EXPECT_EQ(filasIVA[numero], 3);

        const Money neto = f[6].ToMoney(), iva = f[7].ToMoney(), irpf = f[8].ToMoney(), finan = f[10].ToMoney();
        EXPECT_EQ(neto, bases[numero]);
        if (o.PreciosConIVAIncluido) {
            const Money diff = neto - lineasTotal[numero];
            // Five lines and three bases are each off by at most half a cent, so the two sums can
            // drift apart by 0.04 at the most, well inside this limit.
            EXPECT_LT(diff < Money() ? -diff : diff, M("0.51"));
            // Counts the invoices where rounding really made a difference; the check after the
            // loop wants at least one, or the case would go unexercised.
            if (!diff.IsZero()) ++redondeadas;
        } else {
            EXPECT_EQ(neto, lineasTotal[numero]);
        }
        EXPECT_EQ(iva, cuotas[numero]);
        const bool retencion = o.RetencionCada && i % o.RetencionCada == 0;
        EXPECT_EQ(f[9].ToMoney(), retencion ? M("15") : Money());
        // Run for every invoice: where the percentage is zero it forces the withheld amount to be
        // zero too.
        EXPECT_TRUE(PercentRounded(irpf, neto, f[9].ToMoney())) << irpf.ToSqlText().toStdString();
        if (retencion) {
            ++conRetencion;
            EXPECT_GT(irpf, Money());
            // RetencionSinTipo empties only the type's name; the 15 % and the amount stay.
            EXPECT_EQ(f[15].ToString(), o.RetencionSinTipo ? QString() : QStringLiteral("IRPF15"));
        }
        const bool financiada = o.FinanciacionCada && i % o.FinanciacionCada == 0;
        if (financiada) {
            ++financiadas;
            // The rate alternates between financed invoices. With an interval of 3, invoice 3 has
            // 3 / 3 = 1, odd, and gets 2 %; invoice 6 has 2, even, and gets -1.5 %. The negative
            // rate also takes the rounding check through its negative branch.
            EXPECT_EQ(f[11].ToMoney(), (i / o.FinanciacionCada) % 2 == 1 ? M("2") : M("-1.5"));
            EXPECT_FALSE(finan.IsZero());
        } else {
            EXPECT_EQ(f[11].ToMoney(), Money());
        }
        EXPECT_TRUE(PercentRounded(finan, neto, f[11].ToMoney())) << finan.ToSqlText().toStdString();
        // Held to zero because the total below has no term for it.
        EXPECT_EQ(f[12].ToMoney(), Money());
        const Money total = f[13].ToMoney();
        // Withholding and financing are subtracted, so a negative financing raises the total. A
        // net of 100 with 21 VAT, 15 withheld and 2 financed gives 104; financed at -1.5 instead
        // it gives 107.50.
        EXPECT_EQ(total, neto + iva - irpf - finan);

        // The bills sum to the total, on the customer's account.
        EXPECT_EQ(efectos[numero], total);
        const bool dos = o.DosEfectosCada && i % o.DosEfectosCada == 0;
        EXPECT_EQ(numEfectos[numero], dos ? 2 : 1);
        if (dos) ++conDosEfectos;
        EXPECT_EQ(cuentaEfectos[numero], cuenta[cliente]);
        EXPECT_EQ(vencimiento[numero].date(), fecha.addDays(dos ? 60 : 30));
    }
    // The month from its first day, to its last when there are invoices enough.
    EXPECT_EQ(facturas.first()[2].ToDateTime().date(), first);
    // After the loop previous holds the date of the last invoice. With fewer invoices than days
    // the end of the month is not required.
    if (o.Facturas >= o.Mes.daysInMonth()) {
        EXPECT_EQ(previous, last);
    }
    // Integer division counts the multiples of the interval: 60 invoices at every seventh would be
    // 8.
    EXPECT_EQ(conRetencion, o.RetencionCada ? o.Facturas / o.RetencionCada : 0);
    EXPECT_EQ(conDosEfectos, o.DosEfectosCada ? o.Facturas / o.DosEfectosCada : 0);
    EXPECT_EQ(financiadas, o.FinanciacionCada ? o.Facturas / o.FinanciacionCada : 0);
    // VAT-inclusive prices give nets that differ from their lines by cents:
    // the case the posting evens out.
    if (o.PreciosConIVAIncluido) {
        EXPECT_GT(redondeadas, 0);
    }
}

TEST_F(SalesInvoicesFixture, EachInvoiceAgreesWithItsLinesVatRowsAndBills)
{
    struct TCase {
        const char* Name;
        TSalesInvoicesOptions Options;
    };
    // The cases copy these options, so they have to be complete before the array is built. Sixty
    // invoices over twelve customers give each customer five, and exceed the days of any month, so
    // the check on the last day applies.
    TSalesInvoicesOptions base;
    base.Facturas = 60;
    base.Clientes = 12;
    base.RecargoCada = 3;
    // The same function CheckCompany uses to work out the expected NumeroOrden.
    base.NumeroOrden = &sales::OrdenNumeroFactura;
    TCase cases[3] = {{"net prices", base}, {"VAT-inclusive prices", base}, {"regime 7, financing, withholding without type", base}};
    // The cases share one database and are kept apart by company, by which every query in
    // CheckCompany filters.
    cases[1].Options.Empresa = 2;
    cases[1].Options.PreciosConIVAIncluido = true;
    cases[1].Options.Semilla = 7;
    cases[2].Options.Empresa = 3;
    // Together with the surcharge interval of 3 this makes both rules meet at customer 12, where
    // regime 7 has to win.
    cases[2].Options.CriterioCajaCada = 4;
    cases[2].Options.FinanciacionCada = 3;
    cases[2].Options.RetencionSinTipo = true;
    // A day in mid-month of a leap February: the invoices still have to run from the 1st to the
    // 29th.
    cases[2].Options.Mes = QDate(2024, 2, 10);
    cases[2].Options.PrefijoFactura = QStringLiteral("B");
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        const TSalesInvoicesFixture built = KxBuildSalesInvoices(*conn, c.Options);
        EXPECT_EQ(built.Facturas.size(), c.Options.Facturas);
        EXPECT_EQ(built.CuentasClientes.size(), c.Options.Clientes);
        CheckCompany(c.Options);
    }
}

// The same options give the same rows; another seed gives others.
TEST_F(SalesInvoicesFixture, IsDeterministic)
{
    TSalesInvoicesOptions o;
    o.Facturas = 20;
    o.Clientes = 5;
    o.NumeroOrden = &sales::OrdenNumeroFactura;
    // Returns number and total as text, ordered by number, so two companies can be compared as
    // plain lists.
    const auto totals = [&](int empresa) {
        QStringList rows;
        for (const VariantList& r : Read(QStringLiteral("SELECT Numero, TotalFactura FROM FacturasVentas WHERE Empresa = :E "
                                                         "ORDER BY Numero"),
                                          empresa))
            rows << r[0].ToString() + u'=' + r[1].ToMoney().ToSqlText();
        return rows;
    };
    KxBuildSalesInvoices(*conn, o);
    o.Empresa = 2;
    KxBuildSalesInvoices(*conn, o);
    o.Empresa = 3;
    o.Semilla += 1;
    KxBuildSalesInvoices(*conn, o);
    // Companies 1 and 2 differ only in their number, so equality also shows that the company does
    // not influence the amounts. The difference from company 3 below can then be put down to the
    // seed.
    EXPECT_EQ(totals(1), totals(2));
    EXPECT_NE(totals(1), totals(3));
}

// The bills' columns of a later database version are filled where the
// table has them: the invoice number in Factura, the bill type; the bills
// are numbered on from the company's highest.
TEST_F(SalesInvoicesFixture, FillsTheBillColumnsTheDatabaseHasAfterItsBills)
{
    const TkxTableDecl& efectos = portfolio::Table(QStringLiteral("Efectos"));
    for (const auto& [name, size] : {std::pair{"Factura", 20}, std::pair{"TipoEfecto", 10}}) {
        // A column the declaration already has is skipped, as adding it twice would fail. The
        // alterations come before the invoices are built, so the builder meets the extended table.
        if (FindColumn(efectos, QString::fromLatin1(name))) continue;
        // The column type is asked of the dialect, which keeps the statement valid for each
        // backend.
        conn->ExecuteDirect(QStringLiteral("ALTER TABLE Efectos ADD COLUMN %1 %2")
                                .arg(QString::fromLatin1(name), conn->Dialect().ColumnType(TFieldType::String, size)));
    }
    TSalesInvoicesOptions o;
    o.Facturas = 8;
    o.Clientes = 3;
    o.NumeroOrden = &sales::OrdenNumeroFactura;
    // A bill that belongs to none of the invoices and sets the company's highest number to 500;
    // the query below leaves it out with Numero > 500.
    conn->ExecuteDirect(QStringLiteral("INSERT INTO Efectos (Empresa, Numero, Documento) VALUES (1, 500, 'X1')"));
    KxBuildSalesInvoices(*conn, o);
    const QList<VariantList> rows = Read(QStringLiteral("SELECT Documento, Factura, TipoEfecto, Numero FROM Efectos "
                                                        "WHERE Empresa = :E AND Numero > 500 ORDER BY Numero"),
                                         1);
    ASSERT_EQ(rows.size(), 10); // two bills on invoices 4 and 8
    for (int k = 0; k < rows.size(); ++k) {
        // Factura has to repeat the document number, also on both bills of a split invoice.
        EXPECT_EQ(rows[k][1].ToString(), rows[k][0].ToString());
        EXPECT_EQ(rows[k][2].ToString(), QStringLiteral("RC"));
        // Consecutive from 501 without gaps: the ten bills end at 510.
        EXPECT_EQ(rows[k][3].ToInt(), 501 + k);
    }
}

// The chart a posting needs: every account of the masters, the customers
// and the extra ones with their parents down to the first digit, and the
// open year of the invoices; a second call adds nothing.
TEST_F(SalesInvoicesFixture, ChartForPostingHoldsEveryAccountWithItsParentsAndTheYear)
{
    // SetUp does not create these tables, and the chart functions and the insert below write to
    // them.
    CreateTables(*conn, accounting::AccountingTables());
    TSalesInvoicesOptions o;
    o.Facturas = 4;
    o.Clientes = 2;
    o.NumeroOrden = &sales::OrdenNumeroFactura;
    const TSalesInvoicesFixture fx = KxBuildSalesInvoices(*conn, o);
    // An account that is there beforehand, with its own title, and that is also the first
    // customer's: the chart must neither replace nor duplicate it.
    conn->ExecuteDirect(QStringLiteral("INSERT INTO ZEVCuentas (Empresa, Cuenta, Titulo) VALUES (1, '43000001', 'Mio')"));
    KxAddSalesPostingChart(*conn, o, fx, {QStringLiteral("66530001")});
    // Repeated on purpose with the same arguments; the single-row checks on account 43000001 and
    // on the year would fail if it inserted them again.
    KxAddSalesPostingChart(*conn, o, fx, {QStringLiteral("66530001")});
    QSet<QString> cuentas;
    for (const VariantList& r : Read(QStringLiteral("SELECT Cuenta FROM ZEVCuentas WHERE Empresa = :E"), 1))
        cuentas.insert(r[0].ToString().trimmed());
    // Full accounts along with their shorter parents: 43000001 needs 4300, 430, 43 and 4, and the
    // extra account 66530001 brings in 665 and 6.
    for (const char* c : {"4", "43", "430", "4300", "43000001", "43000002", "47700021", "47710010", "47300001", "7", "70", "700",
                          "7000", "70000001", "70500001", "57000001", "5700", "6", "665", "66530001", "30000001"})
        EXPECT_TRUE(cuentas.contains(QString::fromLatin1(c))) << c;
    const QList<VariantList> mio =
        Read(QStringLiteral("SELECT Titulo FROM ZEVCuentas WHERE Empresa = :E AND Cuenta = '43000001'"), 1);
    ASSERT_EQ(mio.size(), 1);
    EXPECT_EQ(mio[0][0].ToString(), QStringLiteral("Mio"));
    const QList<VariantList> year =
        Read(QStringLiteral("SELECT Ejercicio, Estado, ContadorAsientos FROM ZEVEjercicios WHERE Empresa = :E"), 1);
    ASSERT_EQ(year.size(), 1);
    // The options leave Mes at its default, so the expected year is that of the default month.
    EXPECT_EQ(year[0][0].ToInt(), 2026);
    EXPECT_EQ(year[0][1].ToInt(), 0);
    EXPECT_EQ(year[0][2].ToInt(), 1);
}

} // namespace

