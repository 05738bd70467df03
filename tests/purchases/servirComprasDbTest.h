// The stage of the tests that serve purchase quotes and orders, once per
// backend: the purchase and stock tables with the stock triggers, the
// lists a note names, supplier 101 "Papeles" and 102 "Sobres", products P1
// and P2 of group "MER" and VAT "GEN", the counters of orders (4, "PC0009") and of delivery notes (5,
// "AC0009") of series 1, and the order and quote rows written by SQL.
#pragma once

#include "comprasDbTest.h"

#include "framework/data/kxDialect.h"
#include "framework/data/kxProcessUnit.h"
#include "framework/data/kxRowTriggers.h"
#include "purchases/purchasesOptions.h"
#include "stock/qmStock.h"
#include "stock/stockSchema.h"
#include "stock/stockTotalesCheck.h"

class ServirComprasDbTest : public ComprasDbTest {
protected:
    void MoreTables(TkxConnection& c) const override
    {
        ComprasDbTest::MoreTables(c);
        CreateTables(c, stock::StockTables());
        CreateViews(c, stock::StockViews());
    }
    QString MoreTablesName() const override { return ComprasDbTest::MoreTablesName() + QStringLiteral(" ServirComprasDbTest"); }
    void SetUp() override
    {
        ComprasDbTest::SetUp();
        savedOptions = purchases::PurchasesOptions();
        Session().CurrentCentre = QStringLiteral("CEN");
        CreateRowTriggers(*conn);
        Listas();
        Exec("INSERT INTO Proveedores (Empresa, Codigo, Nombre, FormaPago) VALUES (1, 101, 'Papeles', 'CONT'), (1, 102, 'Sobres', 'CONT')");
        Exec("INSERT INTO GruposContablesProductos (Empresa, Codigo, Descripcion) VALUES (1, 'MER', 'Mercaderias')");
        Exec("INSERT INTO TiposIVA (Empresa, Nombre, IVA) VALUES (1, 'GEN', 21)");
        Exec("INSERT INTO Productos (Empresa, Codigo, Nombre, GrupoContable, TipoIVA) VALUES (1, 'P1', 'Folio', 'MER', 'GEN'), "
             "(1, 'P2', 'Sobre', 'MER', 'GEN')");
        KxExecWithDates(*conn, QStringLiteral("INSERT INTO Contadores (Empresa, Codigo, Serie, FechaInicio, UltimoUsado) VALUES "
                                              "(1, 4, 1, '2026-01-01 00:00:00', 'PC0009'), "
                                              "(1, 5, 1, '2026-01-01 00:00:00', 'AC0009')"));
    }
    void TearDown() override
    {
        purchases::PurchasesOptions() = savedOptions;
        ComprasDbTest::TearDown();
    }
    QString Dia(int mes, int dia) const { return conn->Dialect().DateTimeLiteral(QDateTime(QDate(2026, mes, dia), QTime(0, 0))); }
    // A quote (1) or order (2) of supplier `proveedor`, approved, dated 1 April.
    void Documento(int tipo, const QString& numero, int proveedor = 101, int estado = 0)
    {
        Exec(QStringLiteral("INSERT INTO DocumentosComprasCab (Empresa, TipoDoc, Serie, Numero, Fecha, Estado, Conforme, Centro, "
                            "ComProveedor, FrarProveedor, ComNombre, FormaPago, GrupoContable, Almacen) VALUES (1, %1, 1, '%2', %3, %4, 1, "
                            "'CEN', %5, %5, '%6', 'CONT', 'NAC', 'A1')")
                 .arg(tipo)
                 .arg(numero, Dia(4, 1))
                 .arg(estado)
                 .arg(proveedor)
                 .arg(proveedor == 101 ? QStringLiteral("Papeles") : QStringLiteral("Sobres")));
    }
    // A line of `producto` (empty: a text line) at 5 in warehouse A1, of
    // the products' accounting group "MER" and VAT type "GEN" (21 %):
    // `cantidad` units, quantity and packages pending, `recibir` of each to
    // receive now; `extra` more columns as ", Columna" and ", valor".
    void Linea(int tipo, const QString& numero, int linea, const QString& producto, const QString& cantidad,
               const QString& recibir, const QString& columnas = QString(), const QString& valores = QString())
    {
        const QString p = producto.isEmpty() ? QStringLiteral("NULL") : QStringLiteral("'%1'").arg(producto);
        const QString grupo = producto.isEmpty() ? QStringLiteral("NULL, NULL") : QStringLiteral("'MER', 'GEN'");
        Exec(QStringLiteral("INSERT INTO DocumentosComprasLin (Empresa, TipoDoc, Numero, Linea, Producto, Descripcion, Almacen, "
                            "Unidades, Cantidad, Envases, UnidadesRecibidas, CantRecibida, EnvasesRecibidos, CantAFacturar, "
                            "TotUnidadesRecibidas, TotCantRecibida, TotEnvasesRecibidos, PrecioCompra, CantPorEnvase, GrupoContable, TipoIVA%1) VALUES "
                            "(1, %2, '%3', %4, %5, 'Linea %4', 'A1', %6, %6, %6, %7, %7, %7, %7, 0, 0, 0, 5, 1, %9%8)")
                 .arg(columnas)
                 .arg(tipo)
                 .arg(numero)
                 .arg(linea)
                 .arg(p, cantidad, recibir, valores, grupo));
    }
    // The stock of a product in A1: the movements' sum, which must equal
    // the stock reader's answer and the kept totals a GROUP BY.
    QString Stock(const char* producto)
    {
        const QString sql = QStringLiteral("SELECT %1 FROM Movimientos WHERE Empresa = 1 AND Producto = '%2' AND Almacen = 'A1'")
                                .arg(conn->Dialect().SumMoney(QStringLiteral("CASE Tipo WHEN 0 THEN Unidades ELSE -Unidades END")),
                                     QLatin1String(producto));
        const QString suma = Money::FromSqlText(Rows(sql.toUtf8().constData()).value(0)).value_or(Money()).ToSqlText();
        stock::TqzGetStock reader(nullptr, conn.get());
        EXPECT_EQ(reader.Execute(1, QLatin1String(producto), QStringLiteral("A1")).ToSqlText(), suma) << producto;
        EXPECT_EQ(StockTotalesGuardadas(*conn), StockTotalesAgrupadas(*conn));
        return suma;
    }
    // The incidences of a run, "kind|text" each, without the empty ones.
    static QStringList Incidencias(const TkxProcessUnit& p)
    {
        QStringList r;
        for (int i = 0; i < p.Incidences().Count(); ++i)
            if (!p.Incidences().GetItem(i).Text.isEmpty())
                r << QStringLiteral("%1|%2").arg(p.Incidences().GetItem(i).Kind).arg(p.Incidences().GetItem(i).Text);
        return r;
    }

    purchases::TPurchasesOptions savedOptions;
};
