/*
 * Fills a database with customers, suppliers, a bank and, for each collection or payment asked
 * for, an invoice, its VAT line and an open bill. The rows go through bulk inserters inside one
 * transaction, masters first. The ledger accounts met on the way gather in one set, from which the
 * posting chart is added at the end. Amounts come from a seeded generator, and the caller gets
 * back the bill numbers and the totals to check against.
 */
#include "support/kxBillsFixture.h"

#include "support/kxPostingChart.h"

#include "framework/data/kxBulkInsert.h"
#include "framework/data/kxDBConnection.h"
#include "framework/data/kxVariant.h"

#include <QDateTime>
#include <QSet>

#include <random>
#include <stdexcept>

using namespace kx_bills_fixture;

namespace {

// Dates are stored as midnight of the day.
Variant Dia(const QDate& d) { return Variant(QDateTime(d, QTime(0, 0))); }
// Whole-number arithmetic, so no cent is lost to rounding: were Scale 10000, 123 cents would
// become 12300 units.
Money Centimos(int64_t c) { return Money::FromUnits(c * (Money::Scale / 100)); }

// The order of the columns here is the order in which each Add must give its values.
TkxBulkInserter Inserter(TkxConnection& connection, const char* table, std::initializer_list<const char*> columns)
{
    QStringList names;
    for (const char* c : columns) names << QString::fromLatin1(c);
    return TkxBulkInserter(connection, QString::fromLatin1(table), names);
}

} // namespace

TBillsFixture KxBuildBills(TkxConnection& connection, const TBillsOptions& o)
{
    // Holders are picked modulo the number of customers or suppliers, so both must be at least 1;
    // zero bills is valid. The check comes before any write.
    if (o.Clientes < 1 || o.Proveedores < 1 || o.Cobros < 0 || o.Pagos < 0 || !o.Emision.isValid() ||
        !o.Cobro.isValid())
        throw std::invalid_argument("KxBuildBills: options out of range");
    TBillsFixture result;
    // The same seed repeats the same amounts with a given standard library. Another library may
    // spread them differently, so compare with the returned totals, not with fixed figures.
    std::mt19937 random(o.Semilla);
    std::uniform_int_distribution<int64_t> bases(5000, 200000); // 50.00 .. 2,000.00
    const Variant empresa(o.Empresa);
    const int ejercicio = o.Emision.year();
    // The accounts that belong to no customer or supplier; theirs join below. Being a set, it
    // holds each account once.
    QSet<QString> cuentas{QString::fromLatin1(kCuentaBanco), QString::fromLatin1(kCuentaDescontados),
                          QString::fromLatin1(kCuentaDeudas), QString::fromLatin1(kCuentaGastos),
                          QStringLiteral("47701001"), QStringLiteral("47700001"), QStringLiteral("47201001"),
                          QStringLiteral("47200001")};

    // The lambda fills result and cuentas by reference and is meant to run once: a second run
    // would add the same bills to the totals again.
    RunInTransaction(connection, [&] {
        {
            auto clientes = Inserter(connection, "Clientes", {"Empresa", "Codigo", "Nombre", "NombreFiscal", "NIF",
                                                             "CuentaContable", "Poblacion", "RegimenIVA"});
            for (int c = 1; c <= o.Clientes; ++c) {
                // Six digits padded with zeros: customer 7 gets 43000007. The bills below rebuild
                // the account from the holder's number, so both formulas must change together.
                const QString cuenta = QStringLiteral("43%1").arg(c, 6, 10, QLatin1Char('0'));
                cuentas.insert(cuenta);
                clientes.Add({empresa, Variant(c), Variant(QStringLiteral("Cliente %1").arg(c)),
                              Variant(QStringLiteral("Cliente %1 S.L.").arg(c)),
                              Variant(QStringLiteral("B%1").arg(10000000 + c)), Variant(cuenta),
                              Variant(QStringLiteral("Valencia")), Variant(0)});
            }
            clientes.Flush();
            auto proveedores = Inserter(connection, "Proveedores", {"Empresa", "Codigo", "Nombre", "NombreFiscal",
                                                                   "NIF", "CuentaContable", "RegimenIVA"});
            for (int p = 1; p <= o.Proveedores; ++p) {
                // As for customers, with prefix 40: supplier 7 gets 40000007.
                const QString cuenta = QStringLiteral("40%1").arg(p, 6, 10, QLatin1Char('0'));
                cuentas.insert(cuenta);
                proveedores.Add({empresa, Variant(p), Variant(QStringLiteral("Proveedor %1").arg(p)),
                                 Variant(QStringLiteral("Proveedor %1 S.A.").arg(p)),
                                 Variant(QStringLiteral("A%1").arg(20000000 + p)), Variant(cuenta), Variant(0)});
            }
            proveedores.Flush();
            auto bancos = Inserter(connection, "Bancos", {"Empresa", "Codigo", "Nombre", "CuentaContable",
                                                         "CuentaEfecDescontados", "CuentaDeudasPorEfectos"});
            bancos.Add({empresa, Variant(QString::fromLatin1(kBanco)), Variant(QStringLiteral("Banco")),
                        Variant(QString::fromLatin1(kCuentaBanco)), Variant(QString::fromLatin1(kCuentaDescontados)),
                        Variant(QString::fromLatin1(kCuentaDeudas))});
            bancos.Flush();
        }

        // These three stay open side by side, because every bill adds one row to each.
        auto facturas = Inserter(connection, "ZEVFacturasCab",
                                 {"Empresa", "Ejercicio", "Libro", "Numero", "Fecha", "FechaEmision", "Documento", "Tipo",
                                  "Cuenta", "Nombre", "ImporteFactura"});
        auto ivas = Inserter(connection, "ZEVFacturasIVA",
                             {"Empresa", "Ejercicio", "Libro", "Numero", "Lin", "Base", "PorcIVA", "CuotaIVA", "PorcRE",
                              "CuotaRE"});
        auto efectos = Inserter(connection, "Efectos",
                                {"Empresa", "Numero", "Cartera", "Documento", "Cuenta", "ClienteProveedor", "Nombre",
                                 "Serie", "Banco", "FechaFra", "FechaVto", "ImporteInicial", "ImportePdte", "Cancelado",
                                 "Situacion", "FechaCobroPago", "MedioCobroPago", "FraContableEjercicio",
                                 "FraContableLibro", "FraContableNumero"});
        int numeroEfecto = 0;
        // The last invoice number of each book, indexed by libro: 0 for payments, 1 for
        // collections. Each book counts from 1, while numeroEfecto runs on across both.
        int registro[2] = {0, 0};
        const auto escribir = [&](bool cobro, int i, int titular) {
            const int libro = cobro ? 1 : 0;
            const int numero = ++registro[libro];
            const int64_t base = bases(random);
            // 21% in cents, rounded half up: a base of 5003 gives 105063, plus 50 and divided by
            // 100 is 1051.
            const int64_t cuota = (base * 21 + 50) / 100;
            // With a value of 3, bills 3, 6, 9 and so on of each side are marked; 0 or less marks
            // none, and testing it first avoids a modulo by zero.
            const bool caja = o.CriterioCajaCada > 0 && i % o.CriterioCajaCada == 0;
            const QString documento = QStringLiteral("%1%2").arg(cobro ? u'F' : u'R').arg(i, 6, 10, QLatin1Char('0'));
            const QString cuenta =
                QStringLiteral("%1%2").arg(cobro ? QStringLiteral("43") : QStringLiteral("40")).arg(titular, 6, 10,
                                                                                                     QLatin1Char('0'));
            const QString nombre = (cobro ? QStringLiteral("Cliente %1") : QStringLiteral("Proveedor %1")).arg(titular);
            facturas.Add({empresa, Variant(ejercicio), Variant(libro), Variant(numero), Dia(o.Emision), Dia(o.Emision),
                          Variant(documento), Variant(caja ? 7 : 0), Variant(cuenta), Variant(nombre),
                          Variant(Centimos(base + cuota))});
            ivas.Add({empresa, Variant(ejercicio), Variant(libro), Variant(numero), Variant(10000),
                      Variant(Centimos(base)), Variant(Money::FromInt(21)), Variant(Centimos(cuota)), Variant(Money()),
                      Variant(Money())});
            ++numeroEfecto;
            // Cartera runs opposite to libro: 0 for a collection, 1 for a payment. The pending
            // amount equals the initial one, so the bill is fully open. The last three values
            // repeat the invoice's key and must match the row added above.
            efectos.Add({empresa, Variant(numeroEfecto), Variant(cobro ? 0 : 1), Variant(documento), Variant(cuenta),
                         Variant(titular), Variant(nombre), Variant(1), Variant(QString::fromLatin1(kBanco)),
                         Dia(o.Emision), Dia(o.Emision.addDays(30)), Variant(Centimos(base + cuota)),
                         Variant(Centimos(base + cuota)), Variant(0), Variant(0), Dia(o.Cobro),
                         o.MedioFijado ? Variant(0) : Variant(), Variant(ejercicio), Variant(libro), Variant(numero)});
            (cobro ? result.Cobros : result.Pagos) << QString::number(numeroEfecto);
            (cobro ? result.TotalCobros : result.TotalPagos) += Centimos(base + cuota);
            // Only the VAT of the marked invoices is summed here, not their whole amount.
            if (caja) (cobro ? result.CuotasCajaCobros : result.CuotasCajaPagos) += Centimos(cuota);
        };
        // Holders take turns: with 3 customers, bill 4 goes back to customer 1.
        for (int i = 1; i <= o.Cobros; ++i) escribir(true, i, (i - 1) % o.Clientes + 1);
        // Payments come second, so after 10 collections the first payment is bill 11.
        for (int j = 1; j <= o.Pagos; ++j) escribir(false, j, (j - 1) % o.Proveedores + 1);
        facturas.Flush();
        ivas.Flush();
        efectos.Flush();
        // Last, once the set holds every customer and supplier account, and for the year the
        // invoices were given.
        KxAddPostingChart(connection, o.Empresa, ejercicio, cuentas);
    });
    return result;
}
