// The balances of a posted month of purchase invoices, once per backend:
// 1,000 invoices (withholding, financing and exempt ones among them) are
// posted in one run of TpuAsiento, passed to the journal as the drafts'
// "Directo" does (TqzTraspasoBorradores), and written as a journal for
// hledger: one transaction per entry, debit positive and credit negative,
// each account under its level chain (4:40:400:4000:40000101). hledger
// refuses a transaction whose postings do not add up to zero, so it must
// read the whole file; its balance of each account must equal what the
// balance components give for it (TNURSaldoActualSubCuenta), and the input
// VAT, withholding, supplier and purchases accounts the amounts of the
// invoices themselves (their VAT rows, totals and delivery-note lines).
#include "asientoComprasDbTest.h"

#include "accounting/nurSaldos.h"
#include "accounting/qzDiagnosisAsiento.h"
#include "purchases/qzAsientoCompras.h"

#include "support/kxHledgerJournal.h"

#include <QMap>
#include <QTemporaryDir>

namespace {

class AsientoComprasLedger : public AsientoComprasDbTest {
protected:
    // Account -> amount of a statement giving both, negated when `credito`.
    QMap<QString, Money> Sumas(const char* sql, bool credito)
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

TEST_F(AsientoComprasLedger, TheBalancesOfThePostedMonthAgreeWithHledgerTheBalanceComponentsAndTheInvoices)
{
    const QStringList numeros = Mes(1000);
    QObject owner;
    purchases::TpuAsiento pu(&owner, conn.get());
    pu.FacturasDelProceso = numeros; // read a batch at a time
    QList<accounting::TClaveAsiento> claves;
    pu.OnProgress = [&](TkxProcessUnit*) { claves << accounting::TClaveAsiento{pu.Ejercicio, pu.Numero}; };
    QStringList textos;
    ASSERT_TRUE(Contabilizar(pu, numeros, &textos, QDate(2026, 3, 31))) << textos.join(u'\n').toStdString();
    ASSERT_EQ(claves.size(), 1000);
    accounting::TqzTraspasoBorradores traspaso(nullptr, conn.get());
    EXPECT_EQ(traspaso.ProcesarTodos(claves), 0);
    EXPECT_EQ(Rows("SELECT Estado, COUNT(*), MIN(Numero), MAX(Numero) FROM ZEVAsientosCab WHERE Empresa = 1 GROUP BY Estado"),
              QStringList{QStringLiteral("1|1000|2|1001")});

    // The journal file read whole by hledger (every transaction balanced).
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString fichero = dir.filePath(QStringLiteral("compras.journal"));
    ASSERT_GE(KxWriteHledgerJournal(*conn, 1, fichero), 3000);
    const TKxHledgerBalances hledger = KxHledgerBalances(fichero);
    ASSERT_EQ(hledger.Error.toStdString(), "");
    EXPECT_EQ(hledger.Total, QStringLiteral("0"));
    const QMap<QString, Money>& balances = hledger.Saldos;

    // The balance components give each account's balance from the summaries.
    accounting::TNURSaldoActualSubCuenta saldos(nullptr, conn.get());
    for (auto it = balances.cbegin(); it != balances.cend(); ++it) {
        Money debe, haber;
        saldos.GetSaldo(1, it.key(), debe, haber);
        EXPECT_EQ((debe - haber).ToSqlText().toStdString(), it.value().ToSqlText().toStdString()) << it.key().toStdString();
    }

    // The invoices' own amounts: the VAT quotas of their rows, the
    // withholding and the financing, each supplier's totals (credits), the
    // delivery-note lines of each group pair.
    QMap<QString, Money> esperado = Sumas(
        "SELECT T.CtaSoportado, SUM(I.CuotaIVA) FROM FacturasComprasIVA I JOIN TiposIVA T ON "
        "T.Empresa = I.Empresa AND T.Nombre = I.Tipo WHERE I.Empresa = 1 GROUP BY T.CtaSoportado",
        false);
    ASSERT_EQ(esperado.size(), 3);
    esperado.insert(Sumas("SELECT '47510001', SUM(ImporteIRPF) FROM FacturasCompras WHERE Empresa = 1", true));
    esperado.insert(Sumas("SELECT '66900001', SUM(ImporteFinan) FROM FacturasCompras WHERE Empresa = 1", true));
    esperado.insert(Sumas("SELECT P.CuentaContable, SUM(F.TotalFactura) FROM FacturasCompras F JOIN Proveedores P ON "
                          "P.Empresa = F.Empresa AND P.Codigo = F.Proveedor WHERE F.Empresa = 1 GROUP BY P.CuentaContable",
                          true));
    esperado.insert(Sumas("SELECT G.CtaCompras, SUM(L.Importe) FROM FacturasComprasAlba FA "
                          "JOIN AlbaranesComprasCab A ON A.Empresa = FA.Empresa AND A.Numero = FA.NumAlbaran "
                          "JOIN AlbaranesComprasLin L ON L.Empresa = A.Empresa AND L.Numero = A.Numero "
                          "JOIN GruposContablesCtas G ON G.Empresa = A.Empresa AND G.GrupoContableNegocio = A.GrupoContable "
                          "AND G.GrupoContableProducto = L.GrupoContable WHERE FA.Empresa = 1 GROUP BY G.CtaCompras",
                          false));
    EXPECT_EQ(esperado.size(), 3 + 1 + 1 + 10 + 2); // VAT, withholding, financing, suppliers, purchases
    for (auto it = esperado.cbegin(); it != esperado.cend(); ++it) {
        ASSERT_TRUE(balances.contains(it.key())) << it.key().toStdString();
        EXPECT_EQ(balances.value(it.key()).ToSqlText().toStdString(), it.value().ToSqlText().toStdString()) << it.key().toStdString();
    }
    // Nothing else was posted.
    EXPECT_EQ(balances.keys(), esperado.keys());
}

} // namespace
