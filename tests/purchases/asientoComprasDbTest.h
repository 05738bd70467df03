// The stage of the purchase-invoice posting tests, once per backend: the
// purchase, portfolio and accounting tables with the balance summaries;
// company 1 with the fiscal year 2026 and a chart holding every account
// posted to (and company 2, that of the VAT-exempt series); supplier 101
// "Papeles" (account 40000101), the VAT types G21 (21 %), R10 (10 %) and
// S04 (4 %) with their input and output accounts, the withholding type
// IRPF15, the business group NAC with the product groups MER (purchases
// 60000001) and SER (60700001) and OTR without accounts, the payment methods "CONT" (the company's
// cash method, counterpart 57000001) and "30D". Invoices are written by
// SQL: the header, its VAT rows, one delivery note per invoice with its
// lines and the link, and payable bills (Cartera 1).
#pragma once

#include "comprasDbTest.h"

#include "accounting/accountingSchema.h"
#include "framework/data/kxDBConnection.h"
#include "framework/data/kxDialect.h"
#include "masters/qzParametrosEmpresa.h"
#include "portfolio/portfolioSchema.h"
#include "purchases/qzAsientoCompras.h"
#include "support/kxPostingChart.h"

#include <QSet>

class AsientoComprasDbTest : public ComprasDbTest {
protected:
    void MoreTables(TkxConnection& c) const override
    {
        ComprasDbTest::MoreTables(c);
        QList<TkxTableDecl> cartera;
        for (const TkxTableDecl& t : portfolio::PortfolioTables())
            if (t.Name != QLatin1String("FormasPago")) cartera << t;
        CreateTables(c, cartera);
        CreateTables(c, accounting::AccountingTables());
        CreateViews(c, accounting::AccountingViews());
    }
    QString MoreTablesName() const override { return ComprasDbTest::MoreTablesName() + QStringLiteral(" AsientoCompras"); }
    void SetUp() override
    {
        ComprasDbTest::SetUp();
        // The posting engine reads the company's data on the program's connection.
        SetMainConnection(conn.get());
        Listas();
        Exec("INSERT INTO Empresa (ID, Nombre) VALUES (1, 'Compras SL'), (2, 'Exenta SL')");
        Exec("INSERT INTO Proveedores (Empresa, Codigo, Nombre, NombreFiscal, NIF, CuentaContable, Poblacion) VALUES "
             "(1, 101, 'Papeles', 'Papeles del Norte SL', 'B12345678', '40000101', 'Bilbao')");
        Exec("INSERT INTO TiposIVA (Empresa, Nombre, IVA, CtaSoportado, CtaRepercutido) VALUES "
             "(1, 'G21', 21, '47200021', '47700021'), (1, 'R10', 10, '47200010', '47700010'), "
             "(1, 'S04', 4, '47200004', '47700004')");
        Exec("INSERT INTO TiposIRPF (Empresa, Codigo, PorcIRPF, CtaCompras) VALUES (1, 'IRPF15', 15, '47510001')");
        Exec("INSERT INTO GruposContablesProductos (Empresa, Codigo) VALUES (1, 'MER'), (1, 'SER'), (1, 'OTR')");
        Exec("INSERT INTO GruposContablesCtas (Empresa, GrupoContableNegocio, GrupoContableProducto, CtaCompras) VALUES "
             "(1, 'NAC', 'MER', '60000001'), (1, 'NAC', 'SER', '60700001')");
        Exec("UPDATE FormasPago SET Contrapartida = '57000001' WHERE Empresa = 1 AND Codigo = 'CONT'");
        Exec("INSERT INTO FormasPago (Empresa, Codigo, Descripcion) VALUES (1, '30D', 'A 30 dias')");
        masters::SetParametroEmpresa(conn.get(), 1, QStringLiteral("FormaPagoContado"), QStringLiteral("CONT"));
        const QSet<QString> cuentas{QStringLiteral("40000101"), QStringLiteral("47200021"), QStringLiteral("47200010"),
                                    QStringLiteral("47200004"), QStringLiteral("47700021"), QStringLiteral("47700010"),
                                    QStringLiteral("47700004"), QStringLiteral("47201001"), QStringLiteral("47510001"),
                                    QStringLiteral("60000001"), QStringLiteral("60700001"), QStringLiteral("57000001"),
                                    QStringLiteral("76530001"), QStringLiteral("66900001"), QStringLiteral("40700001")};
        for (const int empresa : {1, 2}) KxAddPostingChart(*conn, empresa, 2026, cuentas);
    }
    void TearDown() override
    {
        SetMainConnection(nullptr);
        ComprasDbTest::TearDown();
    }

    // One invoice as a case writes it.
    struct TFactura {
        QString Numero = QStringLiteral("FC0001");
        QString FraProveedor = QStringLiteral("P-77");
        int Serie = 1;
        int Proveedor = 101; // 0: none
        int RegimenIVA = 0;
        QString FormaPago = QStringLiteral("30D");
        const char* Neto = "0";
        const char* IVA = "0";
        const char* IRPF = "0";
        const char* PorcIRPF = "0";
        QString TipoIRPF;
        const char* Finan = "0";
        const char* Suplidos = "0";
        const char* Total = "0"; // TotalFactura as the invoicing kept it
        // Lines of its one delivery note: product group and amount.
        QList<std::pair<const char*, const char*>> Lineas;
        // VAT rows: type, base, rate, quota.
        struct TIVA {
            const char *Tipo, *Base, *Porc, *Cuota;
        };
        QList<TIVA> IVAs;
        // Its payable bills: amount pending each.
        QList<const char*> Efectos;
    };

    QString Fecha(int mes, int dia) const { return conn->Dialect().DateTimeLiteral(QDateTime(QDate(2026, mes, dia), QTime())); }

    void Escribir(const TFactura& f)
    {
        const QString albaran = QStringLiteral("A") + f.Numero;
        Exec(QStringLiteral("INSERT INTO AlbaranesComprasCab (Empresa, Serie, Numero, Fecha, Estado, Conforme, Centro, "
                            "ComProveedor, FrarProveedor, GrupoContable, NumFactura) VALUES (1, %1, '%2', %3, 2, 1, 'CEN', 101, 101, "
                            "'NAC', '%4')")
                 .arg(f.Serie)
                 .arg(albaran, Fecha(3, 10), f.Numero));
        int linea = 0;
        for (const auto& [grupo, importe] : f.Lineas)
            Exec(QStringLiteral("INSERT INTO AlbaranesComprasLin (Empresa, Numero, Linea, GrupoContable, Importe, Cantidad) "
                                "VALUES (1, '%1', %2, '%3', %4, 1)")
                     .arg(albaran)
                     .arg(++linea * 10000)
                     .arg(QString::fromLatin1(grupo), QString::fromLatin1(importe)));
        Exec(QStringLiteral("INSERT INTO FacturasCompras (Empresa, Numero, Serie, FechaFra, FechaRegistro, Estado, FraProveedor, "
                            "Proveedor, Nombre, NombreFiscal, NIF, FormaPago, RegimenIVA, GrupoContable, ImporteNeto, ImporteIVA, "
                            "TipoIRPF, PorcIRPF, ImporteIRPF, ImporteFinan, ImporteSuplidos, TotalFactura) VALUES (1, '%1', %2, "
                            "%3, %4, 1, '%5', %16, 'Papeles', 'Papeles del Norte SL', 'B12345678', '%6', %7, 'NAC', %8, %9, "
                            "%10, %11, %12, %13, %14, %15)")
                 .arg(f.Numero)
                 .arg(f.Serie)
                 .arg(Fecha(3, 12), Fecha(3, 15), f.FraProveedor, f.FormaPago)
                 .arg(f.RegimenIVA)
                 .arg(QString::fromLatin1(f.Neto), QString::fromLatin1(f.IVA),
                      f.TipoIRPF.isEmpty() ? QStringLiteral("NULL") : QStringLiteral("'%1'").arg(f.TipoIRPF),
                      QString::fromLatin1(f.PorcIRPF), QString::fromLatin1(f.IRPF), QString::fromLatin1(f.Finan),
                      QString::fromLatin1(f.Suplidos), QString::fromLatin1(f.Total))
                 .arg(f.Proveedor == 0 ? QStringLiteral("NULL") : QString::number(f.Proveedor)));
        Exec(QStringLiteral("INSERT INTO FacturasComprasAlba (Empresa, Numero, NumAlbaran) VALUES (1, '%1', '%2')").arg(f.Numero, albaran));
        for (const auto& v : f.IVAs)
            Exec(QStringLiteral("INSERT INTO FacturasComprasIVA (Empresa, Numero, Tipo, Base, PorcIVA, CuotaIVA) VALUES "
                                "(1, '%1', '%2', %3, %4, %5)")
                     .arg(f.Numero, QString::fromLatin1(v.Tipo), QString::fromLatin1(v.Base), QString::fromLatin1(v.Porc),
                          QString::fromLatin1(v.Cuota)));
        int dias = 0;
        for (const char* importe : f.Efectos)
            Exec(QStringLiteral("INSERT INTO Efectos (Empresa, Cartera, Numero, Factura, FechaFra, FechaVto, ImporteInicial, "
                                "ImportePdte, TipoEfecto, Cuenta) VALUES (1, 1, %1, '%2', %3, %4, %5, %5, '01', '40000101')")
                     .arg(++efectos)
                     .arg(f.Numero, Fecha(3, 12), Fecha(4, 11 + dias++), QString::fromLatin1(importe)));
    }

    // Posts the invoices in one run of a unit dated `fecha` (20 March 2026
    // when null); true when the run was committed, the incidences' texts
    // in `textos`.
    bool Contabilizar(purchases::TpuAsiento& pu, const QStringList& numeros, QStringList* textos = nullptr,
                      QDate fecha = QDate(2026, 3, 20))
    {
        pu.ShowIncidencesAtEnd = false;
        pu.FechaAsiento = QDateTime(fecha, QTime());
        qsizetype siguiente = 0;
        pu.OnNextItem = [&](TkxProcessUnit*, bool& done) {
            done = siguiente >= numeros.size();
            if (!done) pu.Factura = numeros.at(siguiente++);
        };
        const bool ok = pu.Execute(false);
        if (textos)
            for (int i = 0; i < pu.Incidences().Count(); ++i)
                if (!pu.Incidences().GetItem(i).Text.isEmpty()) *textos << pu.Incidences().GetItem(i).Text;
        return ok;
    }

    // A month of `facturas` invoices "FM0000001" .. of the suppliers 101 ..
    // 110 (accounts 40000101 .. 40000110), dated in March 2026 up to the
    // 28th, written in one transaction:
    // each with one note of three lines (MER at 21 %, SER at 10 %, MER at
    // 4 %) and its VAT rows; every fifth with 15 % withholding, every
    // seventh with financing of -2.50, every thirteenth exempt (regime 2,
    // no VAT); one payable bill of the total, two for every third. The
    // amounts vary with the number. Returns the numbers in order.
    QStringList Mes(int facturas)
    {
        for (int p = 102; p <= 110; ++p)
            Exec(QStringLiteral("INSERT INTO Proveedores (Empresa, Codigo, Nombre, CuentaContable) VALUES (1, %1, 'Proveedor %1', "
                                "'40000%1')")
                     .arg(p));
        QSet<QString> cuentas;
        for (int p = 101; p <= 110; ++p) cuentas << QStringLiteral("40000%1").arg(p);
        KxAddPostingChart(*conn, 1, 2026, cuentas);
        const auto texto = [](int64_t centimos) { return Money::FromUnits(centimos * 100).ToSqlText(); };
        const auto cuota = [](int64_t base, int porc) { return (base * porc + 50) / 100; };
        QStringList numeros, cab, alb, lin, rel, ivas, efs;
        int efecto = 100000;
        conn->BeginTrans();
        const auto volcar = [&](bool todo) {
            if (!todo && cab.size() < 200) return;
            const auto insertar = [&](QStringList& filas, const char* cabecera) {
                if (!filas.isEmpty()) Exec(QString::fromLatin1(cabecera) + filas.join(QStringLiteral(", ")));
                filas.clear();
            };
            insertar(alb, "INSERT INTO AlbaranesComprasCab (Empresa, Serie, Numero, Fecha, Estado, Conforme, Centro, ComProveedor, "
                          "FrarProveedor, GrupoContable, NumFactura) VALUES ");
            insertar(lin, "INSERT INTO AlbaranesComprasLin (Empresa, Numero, Linea, GrupoContable, Importe, Cantidad) VALUES ");
            insertar(cab, "INSERT INTO FacturasCompras (Empresa, Numero, Serie, FechaFra, FechaRegistro, Estado, FraProveedor, "
                          "Proveedor, Nombre, FormaPago, RegimenIVA, GrupoContable, ImporteNeto, ImporteIVA, TipoIRPF, PorcIRPF, "
                          "ImporteIRPF, ImporteFinan, TotalFactura) VALUES ");
            insertar(rel, "INSERT INTO FacturasComprasAlba (Empresa, Numero, NumAlbaran) VALUES ");
            insertar(ivas, "INSERT INTO FacturasComprasIVA (Empresa, Numero, Tipo, Base, PorcIVA, CuotaIVA) VALUES ");
            insertar(efs, "INSERT INTO Efectos (Empresa, Cartera, Numero, Factura, FechaFra, FechaVto, ImporteInicial, ImportePdte, "
                          "Cuenta) VALUES ");
        };
        for (int i = 1; i <= facturas; ++i) {
            const QString numero = QStringLiteral("FM%1").arg(i, 7, 10, QChar(u'0'));
            const QString albaran = QStringLiteral("AM%1").arg(i, 7, 10, QChar(u'0'));
            numeros << numero;
            const int proveedor = 101 + i % 10;
            const QString fecha = Fecha(3, 1 + i % 28);
            const int64_t l[3] = {1000 + (i * 7919LL) % 90000, 500 + (i * 104729LL) % 40000, 100 + (i * 1299709LL) % 20000};
            const bool exenta = i % 13 == 0;
            const int porc[3] = {21, 10, 4};
            const char* tipos[3] = {"G21", "R10", "S04"};
            const char* grupos[3] = {"MER", "SER", "MER"};
            int64_t neto = 0, iva = 0;
            for (int k = 0; k < 3; ++k) {
                lin << QStringLiteral("(1, '%1', %2, '%3', %4, 1)").arg(albaran).arg((k + 1) * 10000).arg(QString::fromLatin1(grupos[k]), texto(l[k]));
                neto += l[k];
                if (exenta) continue;
                iva += cuota(l[k], porc[k]);
                ivas << QStringLiteral("(1, '%1', '%2', %3, %4, %5)")
                            .arg(numero, QString::fromLatin1(tipos[k]), texto(l[k]))
                            .arg(porc[k])
                            .arg(texto(cuota(l[k], porc[k])));
            }
            const bool retencion = i % 5 == 0;
            const int64_t irpf = retencion ? cuota(neto, 15) : 0;
            const int64_t finan = i % 7 == 0 ? -250 : 0;
            const int64_t total = neto + iva - irpf - finan;
            alb << QStringLiteral("(1, 1, '%1', %2, 2, 1, 'CEN', %3, %3, 'NAC', '%4')").arg(albaran, fecha).arg(proveedor).arg(numero);
            cab << QStringLiteral("(1, '%1', 1, %2, %2, 1, 'R%1', %3, 'Proveedor %3', '30D', %4, 'NAC', %5, %6, %7, %8, %9, %10, %11)")
                       .arg(numero, fecha)
                       .arg(proveedor)
                       .arg(exenta ? 2 : 0)
                       .arg(texto(neto), texto(iva), retencion ? QStringLiteral("'IRPF15'") : QStringLiteral("NULL"),
                            retencion ? QStringLiteral("15") : QStringLiteral("0"), texto(irpf), texto(finan), texto(total));
            rel << QStringLiteral("(1, '%1', '%2')").arg(numero, albaran);
            const int64_t primera = i % 3 == 0 ? total / 2 : total;
            for (const int64_t importe : i % 3 == 0 ? QList<int64_t>{primera, total - primera} : QList<int64_t>{total}) {
                ++efecto;
                efs << QStringLiteral("(1, 1, %1, '%2', %3, %4, %5, %5, '40000%6')")
                           .arg(efecto)
                           .arg(numero, fecha, Fecha(4, 1 + efecto % 28), texto(importe))
                           .arg(proveedor);
            }
            volcar(false);
        }
        volcar(true);
        conn->CommitTrans();
        return numeros;
    }

    int efectos = 0;
};
