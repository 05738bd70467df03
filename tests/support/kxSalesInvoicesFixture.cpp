/*
 * Builds a month of sales as rows in memory and writes them in one transaction: masters,
 * customers, then the delivery notes with five lines apiece and, unless only notes are wanted,
 * their invoices, VAT rows and bills. Amounts are worked out as integers, in hundredths or
 * ten-thousandths, and turned into Money as the rows are made. The random draws come from one
 * seeded generator, which makes their order part of the result. KxAddSalesPostingChart goes
 * second, since it reads the accounts to create from the masters the build has written.
 */
#include "support/kxSalesInvoicesFixture.h"

#include "support/kxPostingChart.h"

#include "framework/data/kxBulkInsert.h"
#include "framework/data/kxDB.h"
#include "framework/data/kxDialect.h"
#include "framework/data/kxDriver.h"
#include "framework/data/kxMoney.h"
#include "framework/data/kxVariant.h"

#include <QDateTime>
#include <QSet>

#include <algorithm>
#include <array>
#include <random>
#include <stdexcept>

namespace {

using namespace kx_sales_fixture;

// An amount in hundredths as a Money.
Variant Cents(int64_t cents) { return Variant(Money::FromUnits(cents * (Money::Scale / 100))); }
// The optional is dereferenced directly, so the text has to parse; the callers here pass the fixed
// rates of kTiposIVA.
Money MoneyOf(const char* text) { return *Money::FromSqlText(QString::fromLatin1(text)); }
// A percentage in hundredths of a percent (5.2 gives 520).
int64_t Hundredths(const char* text) { return MoneyOf(text).Units() / (Money::Scale / 100); }

// num / den rounded to the nearest integer, halves away from zero (den > 0).
int64_t RoundDiv(int64_t num, int64_t den)
{
    // Integer division drops the fraction, so half the divisor is added first, and a negative
    // number is worked out as positive and then negated: 5 / 2 gives 12 / 4 = 3 and -5 / 2 gives
    // -3, where adding to -10 directly would give -2.
    return num >= 0 ? (2 * num + den) / (2 * den) : -((-2 * num + den) / (2 * den));
}

// Percent (in hundredths of a percent) of an amount in hundredths.
int64_t PercentOf(int64_t cents, int64_t hundredths) { return RoundDiv(cents * hundredths, 10000); }

// A table's rows gathered before they are written.
struct TRows {
    QString Table;
    QStringList Columns;
    // Each row holds its values in the order of Columns; Write pairs the two by position.
    QList<VariantList> Rows;
};

// The columns the table has in this database (upper-cased).
QSet<QString> ExistingColumns(TkxConnection& connection, const QString& table)
{
    // No row satisfies 1 = 0, yet the statement still describes its columns, so this gets the
    // names without reading data.
    TkxConnection::Prepared& p =
        connection.Prepare(QStringLiteral("SELECT * FROM %1 WHERE 1 = 0").arg(TkxDialect::QuoteIdentifier(table)));
    p.Statement->Execute();
    QSet<QString> names;
    // Upper case on both sides makes the lookup in Write ignore how the database spells the name.
    for (int c = 0; c < p.Statement->ColumnCount(); ++c) names << p.Statement->Column(c).Name.toUpper();
    p.Statement->Reset();
    return names;
}

// Writes the rows; with `optional`, the columns the table lacks are left out.
void Write(TkxConnection& connection, const TRows& rows, const QStringList& optional = {})
{
    QList<int> kept;
    QStringList columns;
    const QSet<QString> existing = optional.isEmpty() ? QSet<QString>() : ExistingColumns(connection, rows.Table);
    for (int c = 0; c < rows.Columns.size(); ++c) {
        // Only a column that is both optional and absent is dropped; a missing one that was not
        // declared optional stays in the insert, so the mismatch is not hidden.
        if (optional.contains(rows.Columns[c]) && !existing.contains(rows.Columns[c].toUpper())) continue;
        kept << c;
        columns << rows.Columns[c];
    }
    TkxBulkInserter inserter(connection, rows.Table, columns);
    for (const VariantList& row : rows.Rows) {
        VariantList values;
        values.reserve(kept.size());
        for (int c : kept) values << row[c];
        inserter.Add(values);
    }
    inserter.Flush();
}

// A valid DNI: eight digits and their check letter.
QString Dni(int n)
{
    static const char kLetters[] = "TRWAGMYFPDXBNJZSQVHLCKE";
    // The remainder is at most 89999998, so the number stays between 10000000 and 99999998, eight
    // digits. Customer 1 gets 10007919, whose remainder by 23 is 21, the letter K.
    const int number = 10000000 + n * 7919 % 89999999;
    return QStringLiteral("%1%2").arg(number, 8, 10, QLatin1Char('0')).arg(QLatin1Char(kLetters[number % 23]));
}

// The amounts of one VAT type on one invoice, in hundredths.
struct TBaseIVA {
    int64_t Lineas = 0;   // the lines' Importe
    int64_t ConIVA = 0;   // the lines' ImporteConIVA (VAT-inclusive prices)
    bool Usada = false;
};

} // namespace

TSalesInvoicesFixture KxBuildSalesInvoices(TkxConnection& connection, const TSalesInvoicesOptions& o)
{
    // Seven digits is the padded width of the invoice number. At least one invoice and one
    // customer are needed because both counts are divisors further down, and NumeroOrden is
    // required even when only delivery notes are made.
    if (o.Facturas < 1 || o.Facturas > 9999999 || o.Clientes < 1 || !o.NumeroOrden || !o.Mes.isValid())
        throw std::invalid_argument("KxBuildSalesInvoices: invoices 1 to 9,999,999, customers, NumeroOrden and a month");
    const Variant empresa(o.Empresa);
    const Variant null = Variant::Null();
    const QDateTime creado(o.Mes, QTime(8, 0));
    const auto text = [](const char* t) { return Variant(t); };
    // An interval of zero or less switches the feature off and also avoids a division by zero;
    // with 3, numbers 3, 6 and 9 qualify.
    const auto every = [](int n, int every) { return every > 0 && n % every == 0; };
    std::mt19937 rng(o.Semilla);
    // Both ends are included: draw(1, 20) takes the remainder by 20 and adds 1. std::mt19937 is
    // specified to give the same sequence everywhere, which the standard distributions are not, so
    // the plain remainder keeps the rows repeatable across libraries.
    const auto draw = [&rng](int from, int to) { return from + static_cast<int>(rng() % static_cast<uint32_t>(to - from + 1)); };

    TSalesInvoicesFixture result;
    QList<TRows> tables;

    // ------------------------------------------------------------ masters
    TRows tiposIVA{QStringLiteral("TiposIVA"),
                   {"Empresa", "Nombre", "IVA", "RE", "CtaRepercutido", "CtaRepercutidoRE", "CtaSoportado", "CtaSoportadoRE"},
                   {}};
    for (const TTipoIVAFixture& t : kTiposIVA) {
        QString soportado = QString::fromLatin1(t.CtaRepercutido);
        // The input VAT account keeps the ending of the output one, with the first three digits
        // swapped for 472: 47700021 would become 47200021. It serves for the surcharge as well.
        soportado.replace(0, 3, QStringLiteral("472"));
        tiposIVA.Rows << VariantList{empresa, text(t.Nombre), Variant(MoneyOf(t.IVA)), Variant(MoneyOf(t.RE)),
                                     text(t.CtaRepercutido), text(t.CtaRepercutidoRE), Variant(soportado), Variant(soportado)};
    }
    tables << tiposIVA;
    // The 15 % here must agree with the 1500 used for the withheld amount on the invoices.
    tables << TRows{QStringLiteral("TiposIRPF"),
                    {"Empresa", "Codigo", "Descripcion", "PorcIRPF", "Grupo", "CalculoIRPF", "CtaVentas", "CtaCompras"},
                    {{empresa, text(kTipoIRPF), text("Profesionales 15 %"), Variant(Money::FromInt(15)), 1, 0,
                      text("47300001"), text("47510001")}}};
    tables << TRows{QStringLiteral("GruposContablesNegocio"),
                    {"Empresa", "Codigo", "Descripcion"},
                    {{empresa, text(kGrupoNegocio), text("Nacional")}}};
    tables << TRows{QStringLiteral("GruposContablesProductos"),
                    {"Empresa", "Codigo", "Descripcion"},
                    {{empresa, text(kGrupoMercaderias), text("Mercaderías")}, {empresa, text(kGrupoServicios), text("Servicios")}}};
    // KxAddSalesPostingChart reads the sales, stock and cost accounts back from this table, so an
    // account changed here reaches the chart without further edits.
    tables << TRows{QStringLiteral("GruposContablesCtas"),
                    {"Empresa", "GrupoContableNegocio", "GrupoContableProducto", "CtaVentas", "CtaCompras", "CtaExistencias", "CtaCostes"},
                    {{empresa, text(kGrupoNegocio), text(kGrupoMercaderias), text("70000001"), text("60000001"), text("30000001"),
                      text("60000001")},
                     {empresa, text(kGrupoNegocio), text(kGrupoServicios), text("70500001"), text("60700001"), text("33000001"),
                      text("60700001")}}};
    tables << TRows{QStringLiteral("TiposEfecto"), {"Empresa", "Codigo", "Descripcion"}, {{empresa, text(kTipoEfecto), text("Recibo")}}};
    // The 30-day steps match the due dates given to the bills below, 30 days for the first and 60
    // for the second.
    tables << TRows{QStringLiteral("FormasPago"),
                    {"Empresa", "Codigo", "Descripcion", "NumeroPlazos", "PrimerPlazo", "RestoPlazos", "TipoEfecto", "Contrapartida"},
                    {{empresa, text(kFormaPagoUnEfecto), text("Recibo a 30 días"), 1, 30, 0, text(kTipoEfecto),
                      text(kContrapartidaFormasPago)},
                     {empresa, text(kFormaPagoDosEfectos), text("Recibos a 30 y 60 días"), 2, 30, 30, text(kTipoEfecto),
                      text(kContrapartidaFormasPago)},
                     {empresa, text(kFormaPagoTresEfectos), text("Recibos a 30, 60 y 90 días"), 3, 30, 30, text(kTipoEfecto),
                      text(kContrapartidaFormasPago)}}};

    // ------------------------------------------------------------ customers
    struct TCliente {
        QString Nombre, NombreFiscal, NIF, Cuenta;
        int Regimen = 0;
        bool Banco = false;
        bool Mandato = false;
    };
    // One element extra, so that customer codes from 1 index directly and element 0 stays unused.
    std::vector<TCliente> clientes(static_cast<size_t>(o.Clientes) + 1);
    TRows rowsClientes{QStringLiteral("Clientes"),
                       {"Empresa", "Codigo", "Nombre", "NombreFiscal", "NIF", "TipoNIF", "Responsable", "CuentaContable",
                        "DirFiscal1", "Poblacion", "CPostal", "Estado", "Pais", "Telefono1", "EMail1", "FormaPago", "RegimenIVA",
                        "GrupoContable", "FacturarA", "CtaPago"},
                       {}};
    for (int c = 1; c <= o.Clientes; ++c) {
        TCliente& k = clientes[static_cast<size_t>(c)];
        k.Nombre = QStringLiteral("Cliente %1").arg(c, 4, 10, QLatin1Char('0'));
        k.NombreFiscal = k.Nombre + QStringLiteral(" S.L.");
        k.NIF = Dni(c);
        // Six padded digits after 43 give an eight-digit account, 43000012 for customer 12.
        k.Cuenta = QStringLiteral("43%1").arg(c, 6, 10, QLatin1Char('0'));
        // The first match wins: with intervals 2 and 3, customer 6 gets 7, not 1. Value 1 is what
        // later adds the RE rate to the customer's lines.
        k.Regimen = every(c, o.CriterioCajaCada) ? 7 : every(c, o.RecargoCada) ? 1 : 0;
        k.Banco = c % 3 == 0;
        k.Mandato = every(c, o.MandatoCada);
        result.CuentasClientes << k.Cuenta;
        rowsClientes.Rows << VariantList{empresa, c, k.Nombre, k.NombreFiscal, k.NIF, 1,
                                         QStringLiteral("Responsable %1").arg(c), k.Cuenta,
                                         QStringLiteral("Calle Mayor, %1").arg(c), text("Madrid"), text("28013"), text("Madrid"),
                                         text("ES"), QStringLiteral("91%1").arg(c, 7, 10, QLatin1Char('0')),
                                         QStringLiteral("cliente%1@example.com").arg(c), text(kFormaPagoUnEfecto), k.Regimen,
                                         text(kGrupoNegocio), c, k.Banco ? text(kCCC) : null};
    }
    tables << rowsClientes;
    TRows cuentasPago{QStringLiteral("ClientesCtaPago"),
                      {"Empresa", "Cliente", "Codigo", "IBAN", "NumeroCuenta", "SEPA_TipoMandato", "SEPA_ReferenciaMandato",
                       "SEPA_FechaFirmaMandato", "SEPA_TipoPago", "ContadorUsada", "Cancelada"},
                      {}};
    for (int c = 1; c <= o.Clientes; ++c) {
        if (!clientes[static_cast<size_t>(c)].Mandato) continue;
        // The code 1 is the one the uninvoiced delivery notes name in CtaPago for customers with a
        // mandate, so the two have to change together.
        cuentasPago.Rows << VariantList{empresa, c, text("1"), text(kIBAN), text(kCCC), 0, QStringLiteral("MANDATO%1").arg(c),
                                        QDateTime(o.Mes, QTime(0, 0)), 0, 0, 0};
    }
    if (!cuentasPago.Rows.isEmpty()) tables << cuentasPago;

    // ------------------------------------------------------------ documents
    TRows albaranes{QStringLiteral("AlbaranesVentasCab"),
                    {"Empresa", "Numero", "Serie", "Fecha", "Estado", "VenCliente", "VenNombre", "VenDirec1", "VenPoblacion",
                     "VenCPostal", "VenPais", "TipoNIF", "NIF", "FormaPago", "RegimenIVA", "GrupoContable", "PreciosConIVAIncluido",
                     "NumFactura", "Cotizacion", "MonedaDecimales", "ImporteCobrado", "FechaCreado", "FechaActualizado", "Conforme",
                     "FraCliente", "CtaPago", "TipoIRPF"},
                    {}};
    TRows lineas{QStringLiteral("AlbaranesVentasLin"),
                 {"Empresa", "Numero", "Linea", "Descripcion", "TipoIVA", "GrupoContable", "Unidades", "Cantidad", "CantAFacturar",
                  "PrecioVenta", "PrecioVentaConIVA", "DtoLinea1", "DtoLinea2", "DtoLinea3", "DtoCantidad", "DtoCliente",
                  "ImporteRecargo", "Importe", "ImporteConIVA", "ImporteCoste", "PrecioCosteManualDL", "IVA", "RE"},
                 {}};
    TRows facturas{QStringLiteral("FacturasVentas"),
                   {"Empresa", "Numero", "NumeroOrden", "Serie", "Fecha", "Estado", "Cliente", "Nombre", "NombreFiscal", "Direc1",
                    "Poblacion", "CPostal", "ClienteEstado", "Pais", "NIF", "TipoNIF", "MetodoFacturacion", "FormaPago", "CtaPago",
                    "RegimenIVA", "GrupoContable", "Cotizacion", "MonedaDecimales", "PreciosConIVAIncluido", "ImporteDtos",
                    "ImporteNeto", "ImporteIVA", "PorcFinan", "TipoIRPF", "CalculoIRPF", "GrupoIRPF", "PorcIRPF", "ImporteIRPF",
                    "ImporteFinan", "ImporteSuplidos", "ImporteIPV", "TotalFactura", "ImporteCobrado", "ImporteCobradoACuenta",
                    "ImporteAbonado", "CosteDL", "Comision", "CopiasImpresas", "CertificacionNum", "DescripcionOperacion",
                    "FechaCreado", "FechaActualizado"},
                   {}};
    TRows facturasAlba{QStringLiteral("FacturasVentasAlba"), {"Empresa", "Numero", "NumAlbaran"}, {}};
    TRows facturasIVA{QStringLiteral("FacturasVentasIVA"),
                      {"Empresa", "Numero", "Tipo", "Base", "PorcIVA", "CuotaIVA", "PorcRE", "CuotaRE"},
                      {}};
    TRows efectos{QStringLiteral("Efectos"),
                  {"Empresa", "Numero", "Cartera", "Cancelado", "Documento", "NumeroVto", "CCC", "Cuenta", "ClienteProveedor",
                   "Situacion", "ImportePdte", "FechaVto", "FechaFra", "Factura", "Serie", "Nombre", "ImporteInicial", "FormaPago",
                   "TipoEfecto"},
                  {}};
    const QStringList efectosOpcionales{QStringLiteral("Factura"), QStringLiteral("Serie"), QStringLiteral("Nombre"),
                                        QStringLiteral("ImporteInicial"), QStringLiteral("FormaPago"), QStringLiteral("TipoEfecto")};
    int numeroEfecto = 0; // from 1 here, moved past the company's highest bill when written

    const int dias = o.Mes.daysInMonth();
    const QDate primero(o.Mes.year(), o.Mes.month(), 1);
    // Rates in hundredths of a percent, 21 % being 2100; the three positions match those of
    // kTiposIVA and bases.
    std::array<int64_t, 3> porcIVA{}, porcRE{};
    for (int t = 0; t < 3; ++t) {
        porcIVA[static_cast<size_t>(t)] = Hundredths(kTiposIVA[t].IVA);
        porcRE[static_cast<size_t>(t)] = Hundredths(kTiposIVA[t].RE);
    }
    for (int i = 1; i <= o.Facturas; ++i) {
        const QString numero = o.PrefijoFactura + QStringLiteral("%1").arg(i, 7, 10, QLatin1Char('0'));
        const QString albaran = QStringLiteral("A%1").arg(i, 7, 10, QLatin1Char('0'));
        // The invoice number is listed even with SoloAlbaranes, when no invoice row is written for
        // it.
        result.Facturas << numero;
        result.Albaranes << albaran;
        const int c = (i - 1) % o.Clientes + 1;
        const TCliente& k = clientes[static_cast<size_t>(c)];
        // Spreads the invoices evenly and in number order. With 100 in a 31-day month, invoice 1
        // falls on the 1st and invoice 100 on the 31st (99 * 31 / 100 = 30 days later); as i - 1
        // is below the count, the month is never passed.
        const QDateTime fecha(primero.addDays(static_cast<qint64>(i - 1) * dias / o.Facturas), QTime(0, 0));
        const bool recargo = k.Regimen == 1;
        const bool conIVA = o.PreciosConIVAIncluido;
        const bool tresEfectos = every(i, o.TresEfectosCada);
        // An invoice that meets both intervals counts as three, so the two flags are never set
        // together.
        const bool dosEfectos = !tresEfectos && every(i, o.DosEfectosCada);
        const QString formaPago = QString::fromLatin1(tresEfectos ? kFormaPagoTresEfectos
                                                      : dosEfectos ? kFormaPagoDosEfectos
                                                                   : kFormaPagoUnEfecto);
        const bool retencion = every(i, o.RetencionCada);
        // A note still to be invoiced has state 1, no invoice number, and carries the customer to
        // bill, the mandate account and the withholding type itself; an invoiced one has state 2
        // and the number of its invoice.
        if (o.SoloAlbaranes) {
            albaranes.Rows << VariantList{empresa, albaran, o.Serie, fecha, 1, c, k.Nombre, QStringLiteral("Calle Mayor, %1").arg(c),
                                          text("Madrid"), text("28013"), text("ES"), 1, k.NIF, formaPago, k.Regimen,
                                          text(kGrupoNegocio), conIVA ? 1 : 0, null, 1.0, 2, Cents(0), creado, creado,
                                          1, c, k.Mandato ? text("1") : null, retencion ? text(kTipoIRPF) : null};
        } else {
        albaranes.Rows << VariantList{empresa, albaran, o.Serie, fecha, 2, c, k.Nombre, QStringLiteral("Calle Mayor, %1").arg(c),
                                      text("Madrid"), text("28013"), text("ES"), 1, k.NIF, formaPago, k.Regimen,
                                      text(kGrupoNegocio), conIVA ? 1 : 0, numero, 1.0, 2, Cents(0), creado, creado,
                                      null, null, null, null};
        }

        // Five lines: three of goods, two of services; the VAT types turn
        // with the invoice so that each is on every invoice.
        std::array<TBaseIVA, 3> bases{};
        int64_t coste = 0; // in ten-thousandths
        for (int l = 0; l < 5; ++l) {
            // Five consecutive values cover the three remainders: invoice 1 uses types 1, 2, 0, 1,
            // 2.
            const size_t t = static_cast<size_t>((l + i) % 3);
            const int64_t iva = porcIVA[t], re = recargo ? porcRE[t] : 0;
            // The quantity, price and cost draws have to stay in this order, one per statement; a
            // draw added or moved changes the amounts that follow it for the same seed.
            const int cantidad = draw(1, 20);
            const int64_t precio = draw(100, 20000); // hundredths: the price, or the price with VAT
            int64_t importe = cantidad * precio, importeConIVA = 0, precioVenta = precio * 100, precioConIVA = 0;
            if (conIVA) {
                importeConIVA = importe;
                // The VAT-inclusive price is the starting point here and the net is derived: 3
                // units at 12.10 with 21 % give 3630 with VAT and 3630 * 10000 / 12100 = 3000
                // without.
                importe = RoundDiv(importeConIVA * 10000, 10000 + iva + re);
                precioConIVA = precio * 100;
                precioVenta = RoundDiv(precio * 100 * 10000, 10000 + iva + re);
            } else {
                // The other way round, 3 units at 10.00 give 3000 net and 3630 with VAT. Unit
                // prices are kept in ten-thousandths, hence the factor 100.
                precioConIVA = RoundDiv(precio * 100 * (10000 + iva + re), 10000);
                importeConIVA = RoundDiv(importe * (10000 + iva + re), 10000);
            }
            // Cost is 40 to 80 % of the price before VAT, whichever way the price was drawn.
            const int64_t precioCoste = RoundDiv(precioVenta * draw(40, 80), 100); // ten-thousandths
            coste += precioCoste * cantidad;
            bases[t].Lineas += importe;
            bases[t].ConIVA += importeConIVA;
            bases[t].Usada = true;
            const Variant qty(Money::FromInt(cantidad));
            lineas.Rows << VariantList{empresa, albaran, (l + 1) * 10000,
                                       QStringLiteral("Artículo %1").arg(l + 1),
                                       text(kTiposIVA[t].Nombre), text(l < 3 ? kGrupoMercaderias : kGrupoServicios), qty, qty, qty,
                                       Variant(Money::FromUnits(precioVenta)), Variant(Money::FromUnits(precioConIVA)),
                                       Cents(0), Cents(0), Cents(0), Cents(0), Cents(0), Cents(0), Cents(importe),
                                       Cents(importeConIVA), Variant(Money::FromUnits(precioCoste * cantidad)),
                                       Variant(Money::FromUnits(precioCoste)), Variant(Money::FromUnits(iva * 100)),
                                       Variant(Money::FromUnits(re * 100))};
        }

        // The invoice's draws are all behind this point, so one seed gives the same delivery-note
        // lines with and without invoices.
        if (o.SoloAlbaranes) continue;

        int64_t neto = 0, cuotas = 0;
        for (size_t t = 0; t < 3; ++t) {
            if (!bases[t].Usada) continue;
            const int64_t iva = porcIVA[t], re = recargo ? porcRE[t] : 0;
            // With VAT-inclusive prices the base comes from the summed gross, not from the nets
            // already rounded per line. Two lines of 1.00 at 21 % have nets of 0.83 each, 1.66
            // together, while the base is 200 * 10000 / 12100, rounded to 1.65.
            const int64_t base = conIVA ? RoundDiv(bases[t].ConIVA * 10000, 10000 + iva + re) : bases[t].Lineas;
            // Quotas are rounded once per VAT type, on the base; 100.05 at 21 % gives 21.01.
            const int64_t cuotaIVA = PercentOf(base, iva), cuotaRE = PercentOf(base, re);
            neto += base;
            cuotas += cuotaIVA + cuotaRE;
            facturasIVA.Rows << VariantList{empresa, numero, text(kTiposIVA[t].Nombre), Cents(base),
                                            Variant(Money::FromUnits(iva * 100)), Cents(cuotaIVA),
                                            Variant(Money::FromUnits(re * 100)), Cents(cuotaRE)};
        }
        const int64_t irpf = retencion ? PercentOf(neto, 1500) : 0;
        int64_t porcFinan = 0;
        // The interval's multiples alternate in sign: with 10, invoice 10 gets 2 % and invoice 20
        // gets -1.5 %.
        if (every(i, o.FinanciacionCada)) porcFinan = (i / o.FinanciacionCada) % 2 == 1 ? 200 : -150;
        const int64_t finan = PercentOf(neto, porcFinan);
        // The finance amount is subtracted like the withholding, so a negative percentage raises
        // the total: -1.5 % of 100.00 adds 1.50.
        const int64_t total = neto + cuotas - irpf - finan;
        // RetencionSinTipo blanks TipoIRPF alone; the percentage and the withheld amount stay on
        // the invoice.
        facturas.Rows << VariantList{empresa, numero, o.NumeroOrden(numero), o.Serie, fecha, 1, c, k.Nombre, k.NombreFiscal,
                                     QStringLiteral("Calle Mayor, %1").arg(c), text("Madrid"), text("28013"), text("Madrid"),
                                     text("ES"), k.NIF, 1, 0, formaPago, k.Banco ? text(kCCC) : null, k.Regimen,
                                     text(kGrupoNegocio), 1.0, 2, conIVA ? 1 : 0, Cents(0), Cents(neto), Cents(cuotas),
                                     Cents(porcFinan), retencion && !o.RetencionSinTipo ? text(kTipoIRPF) : null, 0,
                                     retencion ? 1 : 0, Cents(retencion ? 1500 : 0), Cents(irpf), Cents(finan), Cents(0),
                                     Cents(0), Cents(total), Cents(0), Cents(0), Cents(0), Variant(Money::FromUnits(coste)),
                                     Cents(0), 0, 0, text("Venta de mercaderías y servicios"), creado, creado};
        facturasAlba.Rows << VariantList{empresa, numero, albaran};

        // The bills: the total, or its half (rounded) and the rest.
        const int64_t primero2 = dosEfectos ? RoundDiv(total, 2) : total;
        // The second bill is the remainder, not a second rounding, so the two add up to the total:
        // 100.01 splits into 50.01 and 50.00.
        const QList<int64_t> importes = dosEfectos ? QList<int64_t>{primero2, total - primero2} : QList<int64_t>{total};
        for (int v = 0; v < importes.size(); ++v) {
            efectos.Rows << VariantList{empresa, ++numeroEfecto, 0, 0, numero, v + 1, k.Banco ? text(kCCC) : null, k.Cuenta, c, 0,
                                        Cents(importes[v]), QDateTime(fecha.date().addDays(30 * (v + 1)), QTime(0, 0)), fecha,
                                        numero, o.Serie, k.NombreFiscal, Cents(importes[v]), formaPago, text(kTipoEfecto)};
        }
    }
    tables << albaranes << lineas << facturas << facturasAlba << facturasIVA;

    RunInTransaction(connection, [&] {
        for (const TRows& rows : tables) Write(connection, rows);
        // The highest number is read inside the transaction that writes the bills, and MAX over no
        // rows is null, which counts as 0. With 40 already there, the bills made here start at 41.
        TkxConnection::Prepared& p = connection.Prepare(QStringLiteral("SELECT MAX(Numero) FROM Efectos WHERE Empresa = :EMPRESA"));
        p.Statement->Bind(0, empresa);
        p.Statement->Execute();
        const int highest = p.Statement->Next() && !p.Statement->Value(0).IsNull() ? p.Statement->Value(0).ToInt() : 0;
        p.Statement->Reset();
        // Position 1 is Numero in the column list of efectos, so that column cannot move without
        // this line.
        for (VariantList& row : efectos.Rows) row[1] = Variant(highest + row[1].ToInt());
        Write(connection, efectos, efectosOpcionales);
    });
    return result;
}

void KxAddSalesPostingChart(TkxConnection& connection, const TSalesInvoicesOptions& o,
                            const TSalesInvoicesFixture& fixture, const QStringList& extra)
{
    const QString empresa = QString::number(o.Empresa);
    const auto read = [&connection](const QString& sql) { return KxReadColumn(connection, sql); };
    QSet<QString> cuentas(fixture.CuentasClientes.cbegin(), fixture.CuentasClientes.cend());
    for (const QString& c : extra) cuentas.insert(c);
    cuentas.insert(QString::fromLatin1(kContrapartidaFormasPago));
    const QString where = QStringLiteral(" WHERE Empresa = ") + empresa;
    // The accounts come from the tables instead of constants, so the masters must be written
    // first. Duplicates and empty codes do no harm: the set merges the former and
    // KxAddPostingChart skips the latter.
    for (const QString& sql :
         {QStringLiteral("SELECT CtaRepercutido FROM TiposIVA"), QStringLiteral("SELECT CtaRepercutidoRE FROM TiposIVA"),
          QStringLiteral("SELECT CtaVentas FROM TiposIRPF"), QStringLiteral("SELECT CtaVentas FROM GruposContablesCtas"),
          QStringLiteral("SELECT CtaExistencias FROM GruposContablesCtas"),
          QStringLiteral("SELECT CtaCostes FROM GruposContablesCtas")})
        for (const QString& c : read(sql + where)) cuentas.insert(c);
    KxAddPostingChart(connection, o.Empresa, o.Mes.year(), cuentas);
}
