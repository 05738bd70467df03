// A remittance of 500 cash-basis bills and a payment run of 500 more, once
// per backend, read back by hledger: every entry balances, and the VAT the
// entries move to the collected and paid accounts equals the VAT of the
// movements recorded, which equals the quotas of the invoices, all fully
// collected or paid (a plain SQL sum of their VAT rows).
#include "treasuryDatabase.h"

#include "support/kxBillsFixture.h"
#include "treasury/qzAsientoCarteraPagos.h"
#include "treasury/qzAsientoCarteraVentas.h"

namespace {

class AsientoCarteraLedger : public TreasuryDatabase {
protected:
    // A sum of the database as an amount of two decimals (SQLite adds
    // decimals as floating point).
    Money Suma(const QString& sql)
    {
        const QStringList r = Rows(sql);
        if (r.isEmpty() || r.first() == QLatin1String("<null>")) return Money();
        return Money::FromDouble(r.first().toDouble()).Rounded(2);
    }
};

TEST_F(AsientoCarteraLedger, TheVATMovedAgreesWithTheMovementsAndTheInvoices)
{
    TBillsOptions o;
    o.Clientes = 100;
    o.Proveedores = 50;
    o.Cobros = 500;
    o.Pagos = 500;
    o.CriterioCajaCada = 1;
    const TBillsFixture fx = KxBuildBills(*conn, o);
    ASSERT_EQ(fx.Cobros.size(), 500);

    conn->BeginTrans();
    treasury::TAsientoCobro cobro(&owner, conn.get());
    cobro.Fecha = o.Cobro;
    cobro.Banco = QString::fromLatin1(kx_bills_fixture::kBanco);
    cobro.Efectos = fx.Cobros;
    cobro.Remesa = QStringLiteral("R-500");
    cobro.FechaRemesa = o.Cobro;
    cobro.Contabilizar();
    treasury::TAsientoPago pago(&owner, conn.get());
    pago.Fecha = o.Cobro;
    pago.Banco = cobro.Banco;
    pago.Efectos = fx.Pagos;
    pago.EsRemesa = true;
    pago.Documento = QStringLiteral("RP-500");
    pago.Contabilizar();
    conn->CommitTrans();
    // One line per bill, two of VAT per bill, one of the bank.
    EXPECT_EQ(Rows(QStringLiteral("SELECT c.Origen, c.OrigenDocumento, COUNT(*) FROM ZEVAsientosCab c JOIN ZEVAsientosLin l "
                                  "ON l.Empresa = c.Empresa AND l.Ejercicio = c.Ejercicio AND l.Numero = c.Numero "
                                  "GROUP BY c.Origen, c.OrigenDocumento ORDER BY c.Origen")),
              (QStringList{QStringLiteral("5|R-500|1501"), QStringLiteral("6|RP-500|1501")}));

    QMap<QString, Money> saldos;
    ASSERT_EQ(HledgerRechaza(&saldos), QString());
    // Output VAT: collected (credit) from the pending account (debit).
    const Money movidoCobros = -saldos.value(QStringLiteral("47700001"));
    EXPECT_EQ(saldos.value(QStringLiteral("47701001")), movidoCobros);
    EXPECT_EQ(movidoCobros, Suma(QStringLiteral("SELECT SUM(IVA) FROM ZEVFacturasIVACaja WHERE Libro = 1")));
    EXPECT_EQ(movidoCobros, Suma(QStringLiteral("SELECT SUM(i.CuotaIVA + i.CuotaRE) FROM ZEVFacturasIVA i "
                                                "JOIN ZEVFacturasCab c ON c.Empresa = i.Empresa AND c.Ejercicio = i.Ejercicio "
                                                "AND c.Libro = i.Libro AND c.Numero = i.Numero WHERE c.Libro = 1 AND c.Tipo = 7")));
    EXPECT_EQ(movidoCobros, fx.CuotasCajaCobros);
    // Input VAT: paid (debit) from the pending account (credit).
    const Money movidoPagos = saldos.value(QStringLiteral("47200001"));
    EXPECT_EQ(saldos.value(QStringLiteral("47201001")), -movidoPagos);
    EXPECT_EQ(movidoPagos, Suma(QStringLiteral("SELECT SUM(IVA) FROM ZEVFacturasIVACaja WHERE Libro = 0")));
    EXPECT_EQ(movidoPagos, fx.CuotasCajaPagos);
    // The bank: what came in less what went out.
    EXPECT_EQ(saldos.value(QString::fromLatin1(kx_bills_fixture::kCuentaBanco)), fx.TotalCobros - fx.TotalPagos);
    // Every bill points at its movement.
    EXPECT_EQ(Rows(QStringLiteral("SELECT COUNT(*) FROM Efectos WHERE FraContableIVACajaLinea = 1")),
              QStringList{QStringLiteral("1000")});
}

} // namespace
