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

    int efectos = 0;
};
