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

#include <QFile>
#include <QMap>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextStream>

namespace {

// The amount as hledger is given it: the Money text with 2 to 4 decimals.
QString ImporteLedger(Money m)
{
    QString s = m.ToSqlText();
    const qsizetype punto = s.indexOf(u'.');
    if (punto < 0) return s + QStringLiteral(".00");
    if (s.size() - punto - 1 < 2) s += u'0';
    return s;
}

// The account under its parents of lengths 1 to 4.
QString Cadena(const QString& cuenta)
{
    QStringList niveles;
    for (int n = 1; n <= 4 && n < cuenta.size(); ++n) niveles << cuenta.left(n);
    niveles << cuenta;
    return niveles.join(u':');
}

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
    QList<accounting::TClaveAsiento> claves;
    pu.OnProgress = [&](TkxProcessUnit*) { claves << accounting::TClaveAsiento{pu.Ejercicio, pu.Numero}; };
    QStringList textos;
    ASSERT_TRUE(Contabilizar(pu, numeros, &textos, QDate(2026, 3, 31))) << textos.join(u'\n').toStdString();
    ASSERT_EQ(claves.size(), 1000);
    accounting::TqzTraspasoBorradores traspaso(nullptr, conn.get());
    EXPECT_EQ(traspaso.ProcesarTodos(claves), 0);
    EXPECT_EQ(Rows("SELECT Estado, COUNT(*), MIN(Numero), MAX(Numero) FROM ZEVAsientosCab WHERE Empresa = 1 GROUP BY Estado"),
              QStringList{QStringLiteral("1|1000|2|1001")});

    // The journal file: one transaction per entry, its lines in order.
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString fichero = dir.filePath(QStringLiteral("compras.journal"));
    {
        QFile file(fichero);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Text));
        QTextStream out(&file);
        const QStringList lineas = Rows(
            "SELECT c.Numero, c.Fecha, l.Cuenta, l.Debe, l.Haber FROM ZEVAsientosCab c JOIN ZEVAsientosLin l ON "
            "l.Empresa = c.Empresa AND l.Ejercicio = c.Ejercicio AND l.Numero = c.Numero "
            "WHERE c.Empresa = 1 AND c.Estado = 1 ORDER BY c.Numero, l.Linea");
        ASSERT_GE(lineas.size(), 3000);
        QString anterior;
        for (const QString& r : lineas) {
            const QStringList c = r.split(u'|');
            if (c.at(0) != anterior) {
                anterior = c.at(0);
                const QDate fecha = QDate::fromString(c.at(1).left(10), QStringLiteral("dd-MM-yyyy"));
                ASSERT_TRUE(fecha.isValid()) << c.at(1).toStdString();
                out << '\n' << fecha.toString(Qt::ISODate) << " Asiento " << anterior << '\n';
            }
            const Money importe = *Money::FromSqlText(c.at(3)) - *Money::FromSqlText(c.at(4));
            out << "    " << Cadena(c.at(2).trimmed()) << "    " << ImporteLedger(importe) << '\n';
        }
    }

    // hledger reads it whole (every transaction balanced) and gives the balances.
    QProcess hledger;
    hledger.start(QStringLiteral("hledger"), {QStringLiteral("-f"), fichero, QStringLiteral("bal"), QStringLiteral("--flat"),
                                              QStringLiteral("-E"), QStringLiteral("-O"), QStringLiteral("csv")});
    ASSERT_TRUE(hledger.waitForStarted(10000)) << "hledger is not installed (scripts/setup-deps.sh installs it)";
    ASSERT_TRUE(hledger.waitForFinished(300000));
    ASSERT_EQ(hledger.exitStatus(), QProcess::NormalExit);
    ASSERT_EQ(hledger.exitCode(), 0) << hledger.readAllStandardError().toStdString();
    QMap<QString, Money> balances;
    QString total;
    const QStringList csv = QString::fromUtf8(hledger.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
    ASSERT_FALSE(csv.isEmpty());
    EXPECT_EQ(csv.first().trimmed(), QStringLiteral("\"account\",\"balance\""));
    for (qsizetype i = 1; i < csv.size(); ++i) {
        QStringList c = csv.at(i).trimmed().split(u',');
        ASSERT_EQ(c.size(), 2) << csv.at(i).toStdString();
        for (QString& v : c) v = v.mid(1, v.size() - 2); // the quotes
        if (c.at(0) == QStringLiteral("total")) {
            total = c.at(1);
            continue;
        }
        const std::optional<Money> m = Money::FromSqlText(c.at(1));
        ASSERT_TRUE(m.has_value()) << csv.at(i).toStdString();
        const QString cuenta = c.at(0).section(u':', -1);
        EXPECT_EQ(c.at(0), Cadena(cuenta));
        balances[cuenta] = *m;
    }
    EXPECT_EQ(total, QStringLiteral("0"));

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
