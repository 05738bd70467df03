// The balances of a posted month, once per backend: 1,000 invoices of the
// invoice fixture (every switch of it among them) are posted in one run (TpuAsiento::AsentarFacturas),
// passed to the journal as ZEV522's "Directo" does (TqzTraspasoBorradores),
// and written as a journal for hledger: one transaction per entry, debit
// positive and credit negative, each account named by its level chain
// (4:43:430:4300:43000001). hledger refuses a transaction whose postings do
// not add up to zero, so it must read the whole file; its balance per
// account must equal the sum of the lines of that account, and the VAT,
// surcharge, withholding, customer and sales accounts the amounts of the
// invoices themselves (their VAT rows, totals and delivery-note lines).
#include "salesDbTest.h"

#include "accounting/accountingSchema.h"
#include "accounting/qzDiagnosisAsiento.h"
#include "framework/data/kxDBConnection.h"
#include "portfolio/portfolioSchema.h"
#include "sales/dmFacturasVentas.h"
#include "sales/qzAsientoVentas.h"
#include "support/kxSalesInvoicesFixture.h"
#include "support/kxHledgerJournal.h"
#include "support/kxTestConnection.h"

#include <QDate>
#include <QElapsedTimer>
#include <QMap>
#include <QTemporaryDir>

#include <iostream>

namespace {

class AsientoVentasLedger : public SalesDbTest {
protected:
    void MoreTables(TkxConnection& c) const override
    {
        SalesDbTest::MoreTables(c);
        CreateTables(c, portfolio::PortfolioTables());
        CreateTables(c, accounting::AccountingTables());
    }
    QString MoreTablesName() const override { return SalesDbTest::MoreTablesName() + QStringLiteral(" AsientoVentasLedger"); }
    void SetUp() override
    {
        SalesDbTest::SetUp();
        SetMainConnection(conn.get());
        masters::RegistroEmpresaActiva().Decimales = 2;
    }
    void TearDown() override
    {
        SetMainConnection(nullptr);
        SalesDbTest::TearDown();
    }
    // Account -> amount of a statement giving both, each amount negated
    // when `credito` (a credit balance is negative in the journal).
    QMap<QString, Money> Sumas(const QString& sql, bool credito)
    {
        QMap<QString, Money> out;
        for (const QString& r : Rows(sql)) {
            const QStringList c = r.split(u'|');
            const Money m = *Money::FromSqlText(c.at(1));
            out[c.at(0).trimmed()] += credito ? -m : m;
        }
        return out;
    }
};

TEST_F(AsientoVentasLedger, TheBalancesOfThePostedMonthAgreeWithHledgerAndTheInvoices)
{
    TSalesInvoicesOptions o;
    o.NumeroOrden = &sales::OrdenNumeroFactura;
    o.Facturas = 1000;
    o.Clientes = 100;
    const TSalesInvoicesFixture fx = KxBuildSalesInvoices(*conn, o);
    KxAddSalesPostingChart(*conn, o, fx);
    // The statistics a database of this size has, as the posting programs'
    // test gives them: the plans are made on them.
    KxAnalyzeOwnTables(*conn);
    ASSERT_EQ(fx.Facturas.size(), 1000);

    // Posted in one run, then passed to the journal.
    QElapsedTimer reloj;
    reloj.start();
    sales::TpuAsiento pu(&owner, conn.get());
    const QList<sales::TAsientoGenerado> lista = pu.AsentarFacturas(fx.Facturas, nullptr);
    const qint64 msPost = reloj.restart();
    ASSERT_EQ(lista.size(), 1000);
    QList<accounting::TClaveAsiento> claves;
    for (const sales::TAsientoGenerado& g : lista) claves << accounting::TClaveAsiento{g.Ejercicio, g.Numero};
    accounting::TqzTraspasoBorradores traspaso(nullptr, conn.get());
    EXPECT_EQ(traspaso.ProcesarTodos(claves), 0);
    const qint64 msDiario = reloj.restart();
    EXPECT_EQ(Rows(QStringLiteral("SELECT Estado, COUNT(*), MIN(Numero), MAX(Numero) FROM ZEVAsientosCab "
                                  "WHERE Empresa = 1 GROUP BY Estado")),
              QStringList{QStringLiteral("1|1000|2|1001")});
    EXPECT_EQ(Rows(QStringLiteral("SELECT COUNT(*) FROM ZEVAsientosLin WHERE Empresa = 1 AND Cuenta IS NULL")),
              QStringList{QStringLiteral("0")});

    // The journal file: one transaction per entry, its lines in order;
    // hledger reads it whole (every transaction balanced) and gives the balances.
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString fichero = dir.filePath(QStringLiteral("diario.journal"));
    ASSERT_GE(KxWriteHledgerJournal(*conn, 1, fichero), 3000);
    const qint64 msFichero = reloj.restart();
    const TKxHledgerBalances hledger = KxHledgerBalances(fichero);
    ASSERT_EQ(hledger.Error.toStdString(), "");
    const qint64 msHledger = reloj.restart();
    const QMap<QString, Money>& balances = hledger.Saldos;
    EXPECT_EQ(hledger.Total, QStringLiteral("0"));

    // Per account, the sum of its lines.
    const QMap<QString, Money> lineas = Sumas(
        QStringLiteral("SELECT Cuenta, SUM(Debe) - SUM(Haber) FROM ZEVAsientosLin WHERE Empresa = 1 GROUP BY Cuenta"), false);
    EXPECT_EQ(balances.keys(), lineas.keys());
    for (auto it = lineas.cbegin(); it != lineas.cend(); ++it)
        EXPECT_EQ(balances.value(it.key()).ToSqlText().toStdString(), it.value().ToSqlText().toStdString()) << it.key().toStdString();

    // The invoices' own amounts: VAT and surcharge quotas of their VAT rows
    // (credits), the withholding and each customer's totals (debits), the
    // delivery-note lines of each group pair (credits).
    QMap<QString, Money> esperado = Sumas(
        QStringLiteral("SELECT T.CtaRepercutido, SUM(I.CuotaIVA) FROM FacturasVentasIVA I JOIN TiposIVA T ON "
                       "T.Empresa = I.Empresa AND T.Nombre = I.Tipo WHERE I.Empresa = 1 GROUP BY T.CtaRepercutido"),
        true);
    const QMap<QString, Money> recargo = Sumas(
        QStringLiteral("SELECT T.CtaRepercutidoRE, SUM(I.CuotaRE) FROM FacturasVentasIVA I JOIN TiposIVA T ON "
                       "T.Empresa = I.Empresa AND T.Nombre = I.Tipo WHERE I.Empresa = 1 GROUP BY T.CtaRepercutidoRE"),
        true);
    ASSERT_EQ(esperado.size(), 3);
    ASSERT_EQ(recargo.size(), 3);
    esperado.insert(recargo);
    esperado.insert(Sumas(QStringLiteral("SELECT '47300001', SUM(ImporteIRPF) FROM FacturasVentas WHERE Empresa = 1"), false));
    esperado.insert(Sumas(QStringLiteral("SELECT C.CuentaContable, SUM(F.TotalFactura) FROM FacturasVentas F JOIN "
                                         "Clientes C ON C.Empresa = F.Empresa AND C.Codigo = F.Cliente "
                                         "WHERE F.Empresa = 1 GROUP BY C.CuentaContable"),
                          false));
    esperado.insert(Sumas(QStringLiteral("SELECT G.CtaVentas, SUM(L.Importe) FROM FacturasVentasAlba FA "
                                         "JOIN AlbaranesVentasCab A ON A.Empresa = FA.Empresa AND A.Numero = FA.NumAlbaran "
                                         "JOIN AlbaranesVentasLin L ON L.Empresa = A.Empresa AND L.Numero = A.Numero "
                                         "JOIN GruposContablesCtas G ON G.Empresa = A.Empresa AND "
                                         "G.GrupoContableNegocio = A.GrupoContable AND G.GrupoContableProducto = "
                                         "L.GrupoContable WHERE FA.Empresa = 1 GROUP BY G.CtaVentas"),
                          true));
    EXPECT_EQ(esperado.size(), 3 + 3 + 1 + o.Clientes + 2); // VAT, surcharge, withholding, customers, sales
    for (auto it = esperado.cbegin(); it != esperado.cend(); ++it) {
        ASSERT_TRUE(balances.contains(it.key())) << it.key().toStdString();
        EXPECT_EQ(balances.value(it.key()).ToSqlText().toStdString(), it.value().ToSqlText().toStdString()) << it.key().toStdString();
    }
    // Nothing else was posted.
    EXPECT_EQ(balances.size(), esperado.size());

    std::cout << "[ timing   ] post " << msPost << " ms, to the journal " << msDiario << " ms, journal file " << msFichero
              << " ms, hledger " << msHledger << " ms\n";
}

} // namespace
