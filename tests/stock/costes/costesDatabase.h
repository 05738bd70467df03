// The stage of the cost recalculation's tests, once per backend: the stock
// database (stockDatabase.h) with the row triggers of the journals and
// transfers, the warehouses A1 to A4 and the products of the test, and
// helpers that write movements, journal lines and transfer lines by SQL
// (the lines' movements come from the database's triggers).
#pragma once

#include "../stockDatabase.h"

#include "framework/data/kxDialect.h"
#include "framework/data/kxLibrary.h"
#include "framework/data/kxMoney.h"
#include "framework/data/kxRowTriggers.h"
#include "stock/qzRecalcularCostes.h"
#include "stock/stockLibrary.h"
#include "support/kxTestEmpresa.h"

#include <QCoreApplication>
#include <QDateTime>

class CostesDatabase : public StockDatabase {
protected:
    void SetUp() override
    {
        StockDatabase::SetUp();
        RegisterLibraries({&stock::Library()});
        CreateRowTriggers(*conn);
        for (const char* almacen : {"A1", "A2", "A3", "A4"})
            Exec(QStringLiteral("INSERT INTO Almacenes (Empresa, Codigo) VALUES (1, '%1')").arg(QLatin1String(almacen)));
        // One file per program: both backends' suites may run at once.
        debugLog = QString::fromUtf8(::testing::TempDir().c_str()) +
                   QStringLiteral("/Debug Recalculo %1.Log").arg(QCoreApplication::applicationPid());
    }
    void Producto(const QString& codigo)
    {
        Exec(QStringLiteral("INSERT INTO Productos (Empresa, Codigo, Nombre) VALUES (1, '%1', 'Producto')").arg(codigo));
    }
    QString F(const QDateTime& d) const { return conn->Dialect().DateTimeLiteral(d); }
    static QDateTime Dia(int dia, int minuto = 0) { return QDateTime(QDate(2026, 3, 1).addDays(dia), QTime(8, 0).addSecs(minuto * 60)); }
    // A movement written directly (no document line behind it).
    void Mov(const QString& producto, const QString& almacen, const QDateTime& fecha, int tipo, int origen,
             const QString& unidades, const QString& precio, const QString& documento = QStringLiteral("M"),
             int recalcular = 1, const QString& coste = QStringLiteral("0"), const QString& stock = QStringLiteral("0"),
             const QString& lote = QString(), const QDateTime& caducidad = QDateTime())
    {
        Exec(QStringLiteral("INSERT INTO Movimientos (Empresa, Producto, Almacen, Fecha, Tipo, Origen, Unidades, Cantidad, "
                            "PrecioNeto, Documento, DocumentoLin, Recalcular, CosteMedio, Stock, NumeroSerie, FechaCaducidad) "
                            "VALUES (1, '%1', '%2', %3, %4, %5, %6, %6, %7, '%8', 1, %9, %10, %11, %12, %13)")
                 .arg(producto, almacen, F(fecha))
                 .arg(tipo)
                 .arg(origen)
                 .arg(unidades, precio, documento)
                 .arg(recalcular)
                 .arg(coste, stock, lote.isEmpty() ? QStringLiteral("NULL") : u'\'' + lote + u'\'',
                      caducidad.isValid() ? F(caducidad) : QStringLiteral("NULL")));
    }
    // A journal of one line (CodDiario 0 entries and exits, 1
    // regularisations): its units, quantity, price, unit of measure with its
    // factor and batch.
    void Diario(int codDiario, const QString& numero, const QDateTime& fecha, const QString& producto, const QString& almacen,
                int tipo, const QString& unidades, const QString& cantidad, const QString& precio,
                const QString& unidad = QString(), const QString& factor = QStringLiteral("0"), const QString& lote = QString(),
                const QDateTime& caducidad = QDateTime())
    {
        Exec(QStringLiteral("INSERT INTO DiarioMovProductosCab (Empresa, CodDiario, Numero, Fecha) VALUES (1, %1, '%2', %3)")
                 .arg(codDiario)
                 .arg(numero, F(fecha)));
        Exec(QStringLiteral("INSERT INTO DiarioMovProductosLin (Empresa, CodDiario, Numero, Linea, Producto, Almacen, Tipo, "
                            "Unidades, Cantidad, Precio, Importe, PrecioNeto, UnidadMedida, CantPorUnidadMedida, NumeroSerie, "
                            "FechaCaducidad) VALUES (1, %1, '%2', 1, '%3', '%4', %5, %6, %7, %8, 0, %8, %9, %10, %11, %12)")
                 .arg(codDiario)
                 .arg(numero, producto, almacen)
                 .arg(tipo)
                 .arg(unidades, cantidad, precio, unidad.isEmpty() ? QStringLiteral("NULL") : u'\'' + unidad + u'\'', factor,
                      lote.isEmpty() ? QStringLiteral("NULL") : u'\'' + lote + u'\'',
                      caducidad.isValid() ? F(caducidad) : QStringLiteral("NULL")));
    }
    // A transfer of one line between two warehouses.
    void Traspaso(const QString& numero, const QDateTime& fecha, const QString& producto, const QString& origen,
                  const QString& destino, const QString& unidades, const QString& precio)
    {
        Exec(QStringLiteral("INSERT INTO TraspasosProductosCab (Empresa, Numero, Fecha, FechaCreado, AlmacenOrigen, AlmacenDestino) "
                            "VALUES (1, '%1', %2, %2, '%3', '%4')")
                 .arg(numero, F(fecha), origen, destino));
        Exec(QStringLiteral("INSERT INTO TraspasosProductosLin (Empresa, Numero, Linea, Producto, AlmacenOrigen, AlmacenDestino, "
                            "Unidades, Cantidad, Precio, Importe, PrecioNeto) VALUES (1, '%1', 1, '%2', '%3', '%4', %5, %5, %6, 0, %6)")
                 .arg(numero, producto, origen, destino, unidades, precio));
    }
    // An amount with four decimals and a decimal point.
    static QString Txt(Money m) { return m.Format(4, false).replace(u',', u'.'); }
    std::unique_ptr<stock::TqzRecalcularCostes> Recalculo()
    {
        auto r = std::make_unique<stock::TqzRecalcularCostes>(nullptr, conn.get());
        r->DebugLogPath = debugLog;
        return r;
    }
    // The movements of a product and warehouse in order: cost and stock.
    QStringList Costes(const QString& producto, const QString& almacen)
    {
        QStringList out;
        for (const QString& r : KxQueryRows(*conn, QStringLiteral("SELECT CosteMedio, Stock, Recalcular FROM Movimientos WHERE "
                                                                 "Producto = '%1' AND Almacen = '%2' ORDER BY Fecha, Tipo, Origen, Numero")
                                                      .arg(producto, almacen))) {
            const QStringList c = r.split(u'|');
            out << Txt(Money::FromDouble(c[0].toDouble())) + u'/' + Txt(*Money::FromSqlText(c[1])) + u'/' + c[2];
        }
        return out;
    }
    QString CosteMedio(const QString& producto, const QString& almacen)
    {
        const QStringList r = KxQueryRows(
            *conn, QStringLiteral("SELECT CosteMedio FROM ProductosStocks WHERE Producto = '%1' AND Almacen = '%2'").arg(producto, almacen));
        return r.isEmpty() ? QStringLiteral("(none)") : Txt(Money::FromDouble(r[0].toDouble()));
    }
    QString debugLog;
};
