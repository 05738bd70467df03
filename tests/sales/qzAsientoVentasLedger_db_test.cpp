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
#include "support/kxTestConnection.h"

#include <QDate>
#include <QElapsedTimer>
#include <QFile>
#include <QMap>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextStream>

#include <iostream>

namespace {

// The amount as hledger is given it: the Money text with 2 to 4 decimals.
QString Importe(Money m)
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

    // The journal file: one transaction per entry, its lines in order.
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString fichero = dir.filePath(QStringLiteral("diario.journal"));
    {
        QFile file(fichero);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Text));
        QTextStream out(&file);
        const QStringList lineas = Rows(QStringLiteral(
            "SELECT c.Numero, c.Fecha, l.Cuenta, l.Debe, l.Haber FROM ZEVAsientosCab c JOIN ZEVAsientosLin l ON "
            "l.Empresa = c.Empresa AND l.Ejercicio = c.Ejercicio AND l.Numero = c.Numero "
            "WHERE c.Empresa = 1 AND c.Estado = 1 ORDER BY c.Numero, l.Linea"));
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
            out << "    " << Cadena(c.at(2).trimmed()) << "    " << Importe(importe) << '\n';
        }
    }
    const qint64 msFichero = reloj.restart();

    // hledger reads it whole (every transaction balanced) and gives the balances.
    QProcess hledger;
    hledger.start(QStringLiteral("hledger"), {QStringLiteral("-f"), fichero, QStringLiteral("bal"), QStringLiteral("--flat"),
                                              QStringLiteral("-E"), QStringLiteral("-O"), QStringLiteral("csv")});
    ASSERT_TRUE(hledger.waitForStarted(10000)) << "hledger is not installed (scripts/setup-deps.sh installs it)";
    ASSERT_TRUE(hledger.waitForFinished(300000));
    const QString errores = QString::fromUtf8(hledger.readAllStandardError());
    ASSERT_EQ(hledger.exitStatus(), QProcess::NormalExit);
    ASSERT_EQ(hledger.exitCode(), 0) << errores.toStdString();
    const qint64 msHledger = reloj.restart();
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
