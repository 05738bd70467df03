// A posting run of many invoices, once per backend: 450 invoices of the
// invoice fixture (more than one batch of the run's reads, of its gathered
// lines and of its checks) posted in one run, with and without the
// diagnosis; each entry is compared with its invoice by statements over
// the tables (balance, customer line, sales lines, VAT bases, bills,
// numbers, the customer's account). An invoice listed twice in a run and a
// check that fails in the middle of the run leave nothing posted.
#include "salesDbTest.h"

#include "accounting/accountingSchema.h"
#include "framework/data/kxStop.h"
#include "portfolio/portfolioSchema.h"
#include "sales/dmFacturasVentas.h"
#include "sales/qzAsientoVentas.h"
#include "support/kxSalesInvoicesFixture.h"

#include <QHash>

namespace {

constexpr int kFacturas = 450;

class AsientoVentasLote : public SalesDbTest {
protected:
    void MoreTables(TkxConnection& c) const override
    {
        SalesDbTest::MoreTables(c);
        CreateTables(c, portfolio::PortfolioTables());
        CreateTables(c, accounting::AccountingTables());
    }
    QString MoreTablesName() const override { return SalesDbTest::MoreTablesName() + QStringLiteral(" AsientoVentasLote"); }
    void SetUp() override
    {
        SalesDbTest::SetUp();
        SetMainConnection(conn.get()); // the company's parameters are read on it
        masters::RegistroEmpresaActiva().Decimales = 2;
        TSalesInvoicesOptions o;
        o.Facturas = kFacturas;
        o.Clientes = 60;
        o.NumeroOrden = &sales::OrdenNumeroFactura;
        fx = KxBuildSalesInvoices(*conn, o);
        KxAddSalesPostingChart(*conn, o, fx);
    }
    void TearDown() override
    {
        SetMainConnection(nullptr);
        SalesDbTest::TearDown();
    }
    QString Uno(const QString& sql) { return Rows(sql).value(0); }

    // Every invoice posted whole, each entry as its invoice says.
    void ComprobarRun(bool conDiagnosis)
    {
        sales::TpuAsiento pu(&owner, conn.get());
        pu.ConDiagnosis = conDiagnosis;
        const QList<sales::TAsientoGenerado> lista = pu.AsentarFacturas(fx.Facturas, nullptr);
        ASSERT_EQ(lista.size(), kFacturas);
        for (int i = 0; i < kFacturas; ++i) ASSERT_EQ(lista.at(i).Numero, i + 2) << i;
        const QString n = QString::number(kFacturas);
        // Headers: one per invoice, in the journal only after the check.
        EXPECT_EQ(Uno(QStringLiteral("SELECT COUNT(*) FROM ZEVAsientosCab WHERE Estado = %1").arg(conDiagnosis ? 1 : 0)), n);
        EXPECT_EQ(Uno(QStringLiteral("SELECT COUNT(*) FROM FacturasVentas f JOIN ZEVAsientosCab c ON c.Empresa = f.Empresa "
                                     "AND c.Ejercicio = f.AsientoEjercicio AND c.Numero = f.AsientoNumero "
                                     "WHERE f.Estado = 3 AND c.OrigenDocumento = f.Numero")),
                  n);
        // Lines: every entry has them and balances; the first is the
        // customer's debit of the invoice's total; the sales credits sum
        // the invoice's note lines. Amounts summed as Money here (SQLite
        // would sum them as doubles).
        struct TEntrada {
            Money Saldo, Ventas, Notas, CuotasLibro, IVA;
            QString Primera, Cliente;
            int Bases = 0, FilasIVA = 0;
        };
        QHash<QString, TEntrada> porFactura; // by invoice number
        QHash<QString, QString> facturaDe;   // entry number -> invoice
        for (const QString& r : Rows(QStringLiteral(
                 "SELECT f.Numero, f.AsientoNumero, f.TotalFactura, f.ImporteIVA, c.CuentaContable FROM FacturasVentas f "
                 "JOIN Clientes c ON c.Empresa = f.Empresa AND c.Codigo = f.Cliente WHERE f.Estado = 3"))) {
            const QStringList v = r.split(u'|');
            facturaDe.insert(v[1], v[0]);
            TEntrada& e = porFactura[v[0]];
            e.Cliente = v[4] + QStringLiteral(" D ") + Money::FromSqlText(v[2])->ToSqlText() + u' ' + v[0];
            e.IVA = *Money::FromSqlText(v[3]);
        }
        ASSERT_EQ(porFactura.size(), kFacturas);
        for (const QString& r : Rows(QStringLiteral("SELECT Numero, Linea, Cuenta, Signo, Importe, Documento FROM ZEVAsientosLin "
                                                    "ORDER BY Numero, Linea"))) {
            const QStringList v = r.split(u'|');
            ASSERT_TRUE(facturaDe.contains(v[0])) << r.toStdString();
            TEntrada& e = porFactura[facturaDe.value(v[0])];
            const Money importe = *Money::FromSqlText(v[4]);
            e.Saldo += v[3] == QLatin1String("D") ? importe : -importe;
            if (v[1] == QLatin1String("10000")) e.Primera = v[2] + u' ' + v[3] + u' ' + importe.ToSqlText() + u' ' + v[5];
            if ((v[2] == QLatin1String("70000001") || v[2] == QLatin1String("70500001")) && v[3] == QLatin1String("H"))
                e.Ventas += importe;
        }
        for (const QString& r : Rows(QStringLiteral("SELECT fa.Numero, al.Importe FROM FacturasVentasAlba fa JOIN "
                                                    "AlbaranesVentasLin al ON al.Empresa = fa.Empresa AND al.Numero = fa.NumAlbaran")))
            porFactura[r.section(u'|', 0, 0)].Notas += *Money::FromSqlText(r.section(u'|', 1, 1));
        for (const QString& r : Rows(QStringLiteral("SELECT fc.Documento, b.CuotaIVA, b.CuotaRE FROM ZEVFacturasIVA b JOIN "
                                                    "ZEVFacturasCab fc ON fc.Empresa = b.Empresa AND fc.Ejercicio = b.Ejercicio "
                                                    "AND fc.Libro = b.Libro AND fc.Numero = b.Numero"))) {
            const QStringList v = r.split(u'|');
            TEntrada& e = porFactura[v[0]];
            e.CuotasLibro += *Money::FromSqlText(v[1]) + *Money::FromSqlText(v[2]);
            ++e.Bases;
        }
        for (const QString& r : Rows(QStringLiteral("SELECT Numero FROM FacturasVentasIVA"))) ++porFactura[r].FilasIVA;
        ASSERT_EQ(porFactura.size(), kFacturas);
        for (auto it = porFactura.cbegin(); it != porFactura.cend(); ++it) {
            const TEntrada& e = it.value();
            SCOPED_TRACE(it.key().toStdString());
            EXPECT_EQ(e.Saldo.ToSqlText(), Money().ToSqlText());
            EXPECT_EQ(e.Primera, e.Cliente);
            EXPECT_EQ(e.Ventas.ToSqlText(), e.Notas.ToSqlText());
            EXPECT_EQ(e.Bases, e.FilasIVA);
            EXPECT_EQ(e.CuotasLibro.ToSqlText(), e.IVA.ToSqlText());
        }
        // The book: register numbers 1 .. n, the bills linked to their
        // invoice.
        EXPECT_EQ(Rows(QStringLiteral("SELECT COUNT(DISTINCT Numero), MIN(Numero), MAX(Numero) FROM ZEVFacturasCab "
                                      "WHERE Libro = 1")),
                  QStringList{n + QStringLiteral("|1|") + n});
        EXPECT_EQ(Uno(QStringLiteral("SELECT COUNT(*) FROM Efectos e JOIN ZEVFacturasCab fc ON fc.Empresa = e.Empresa "
                                     "AND fc.Ejercicio = e.FraContableEjercicio AND fc.Libro = e.FraContableLibro "
                                     "AND fc.Numero = e.FraContableNumero WHERE fc.Documento = e.Factura")),
                  Uno(QStringLiteral("SELECT COUNT(*) FROM Efectos")));
        EXPECT_EQ(Rows(QStringLiteral("SELECT ContadorAsientos, ContadorFrasVenta FROM ZEVEjercicios WHERE Empresa = 1")),
                  QStringList{QString::number(kFacturas + 1) + u'|' + n});
        // Each customer's account carries the customer's fiscal name.
        EXPECT_EQ(Uno(QStringLiteral("SELECT COUNT(*) FROM Clientes c JOIN ZEVCuentas z ON z.Empresa = c.Empresa "
                                     "AND z.Cuenta = c.CuentaContable WHERE z.Titulo = c.NombreFiscal")),
                  QStringLiteral("60"));
    }

    // Nothing of a failed run stays.
    void ComprobarNadaAsentado()
    {
        EXPECT_FALSE(conn->InTransaction());
        for (const char* tabla : {"ZEVAsientosCab", "ZEVAsientosLin", "ZEVFacturasCab", "ZEVFacturasIVA"})
            EXPECT_EQ(Uno(QStringLiteral("SELECT COUNT(*) FROM %1").arg(QString::fromLatin1(tabla))), QStringLiteral("0"))
                << tabla;
        EXPECT_EQ(Uno(QStringLiteral("SELECT COUNT(*) FROM FacturasVentas WHERE Estado = 1")), QString::number(kFacturas));
        EXPECT_EQ(Rows(QStringLiteral("SELECT ContadorAsientos, ContadorFrasVenta FROM ZEVEjercicios WHERE Empresa = 1")),
                  QStringList{QStringLiteral("1|<null>")});
    }

    TSalesInvoicesFixture fx;
};

TEST_F(AsientoVentasLote, RunPostsEveryInvoiceWhole) { ComprobarRun(false); }

TEST_F(AsientoVentasLote, RunWithDiagnosisPutsEveryInvoiceInTheJournal) { ComprobarRun(true); }

TEST_F(AsientoVentasLote, InvoiceListedTwiceIsRefusedAndNothingIsPosted)
{
    QStringList numeros = fx.Facturas;
    numeros.insert(300, fx.Facturas.at(250)); // in the same batch of reads as its first posting
    sales::TpuAsiento pu(&owner, conn.get());
    try {
        pu.AsentarFacturas(numeros, nullptr);
        ADD_FAILURE() << "the run went through";
    } catch (const EStop& e) {
        EXPECT_EQ(e.Message(), fx.Facturas.at(250) + QStringLiteral(" Esta factura ya esta asentada"));
    }
    ComprobarNadaAsentado();
}

TEST_F(AsientoVentasLote, CheckFailingInTheRunStopsItAndNothingIsPosted)
{
    // The services' sales account locked on the last day of the month: the
    // entries of that day fail the check ("Cuenta Bloqueada"), the earlier
    // ones pass.
    Exec(QStringLiteral("UPDATE ZEVCuentas SET FechaBloqueo = '2026-03-31 00:00:00' WHERE Empresa = 1 AND Cuenta = '70500001'"));
    sales::TpuAsiento pu(&owner, conn.get());
    pu.ConDiagnosis = true;
    try {
        pu.AsentarFacturas(fx.Facturas, nullptr);
        ADD_FAILURE() << "the run went through";
    } catch (const EStop& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Cuenta Bloqueada:  70500001"));
    }
    ComprobarNadaAsentado();
    // Without the lock the same run goes through.
    Exec(QStringLiteral("UPDATE ZEVCuentas SET FechaBloqueo = NULL WHERE Empresa = 1"));
    ComprobarRun(true);
}

// A run reads its invoices before it posts them. An invoice that another
// desktop posts in between (here: marked when the run reaches it, as that
// desktop's commit would leave it) is refused when the run marks it, and the
// whole run goes back.
// The run marks its invoices posted a batch at a time: the one refused is
// the one posted elsewhere, first of its batch or not.
TEST_F(AsientoVentasLote, InvoicePostedElsewhereAfterTheRunReadItIsRefused)
{
    for (int indice : {400, 420}) {
        const QString otra = fx.Facturas.at(indice);
        sales::TpuAsiento pu(&owner, conn.get());
        try {
            pu.AsentarFacturas(fx.Facturas, [&](const QString& numero) {
                if (numero == otra)
                    Exec(QStringLiteral("UPDATE FacturasVentas SET Estado = 3 WHERE Empresa = 1 AND Numero = '%1'").arg(otra));
            });
            ADD_FAILURE() << "the run went through";
        } catch (const EStop& e) {
            EXPECT_EQ(e.Message(), otra + QStringLiteral(" Esta factura ya esta asentada")) << indice;
        }
        ComprobarNadaAsentado(); // the other desktop's mark went back with the run
    }
}

} // namespace
