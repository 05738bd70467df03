// The database the transfer tests work on, once per backend: company 1
// ("Empresa 1", user 7 at centre CEN of series 3 and warehouse ALM) with
// the warehouses ALM, NORTE and SUR, company 2 ("Empresa 2") with NORTE
// only, the products of both, the transfer and journal counters, the
// database writing each line's movements; questions are answered by
// `respuesta` and noted, the stock warnings' options by `opcion`.
#pragma once

#include "stockDatabase.h"

#include "framework/data/kxClock.h"
#include "framework/data/kxDBQuery.h"
#include "framework/data/kxDataRights.h"
#include "framework/data/kxExceptions.h"
#include "framework/data/kxLibrary.h"
#include "framework/data/kxMessages.h"
#include "framework/data/kxRowTriggers.h"
#include "framework/data/kxUtilsCompany.h"
#include "stock/stockLibrary.h"
#include "support/kxTestOutcome.h"
#include "support/kxTestRows.h"

#include <functional>
#include <ostream>

// GoogleTest finds this overload by argument-dependent lookup, so it stands in the global
// namespace beside QString; a failed comparison then shows quoted text.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

// SetUp builds the data and replaces process-wide settings, keeping the old presenters and barcode
// prefix in members for TearDown to put back. A test adds stock with Mover, runs an operation
// through Intentar, then compares table rows and the questions noted on the way.
class TraspasosDatabase : public StockDatabase {
protected:
    // Midnight of a day of 2026, in March unless m says otherwise: Dia(1, 1) is 1 January 2026,
    // 00:00.
    static QDateTime Dia(int d, int m = 3) { return QDateTime(QDate(2026, m, d), QTime(0, 0)); }
    // The parsed result is dereferenced unchecked, so the text must be an amount that FromSqlText
    // accepts.
    static Money D(const char* text) { return *Money::FromSqlText(QString::fromLatin1(text)); }
    // What an operation ended in: "" done, "abort" a silent stop, else the message.
    static QString Intentar(const std::function<void()>& paso) { return KxOutcome(paso); }

    void SetUp() override
    {
        StockDatabase::SetUp();
        RegisterLibraries({&stock::Library()});
        // The triggers come before the INSERTs below, so the seeded rows are already written under
        // them.
        CreateRowTriggers(*conn);
        // A fixed clock keeps results independent of the day the tests run; with Mover's March
        // dates, days after the 10th lie in the future.
        SetCurrentDateTime(QDateTime(QDate(2026, 3, 10), QTime(10, 30)));
        Session().CurrentCentre = QStringLiteral("CEN");
        Session().UserRestrictedAreaAccess = false;
        // A reference: the assignments change the shared register itself, not a copy.
        masters::TqzRegistroEmpresaActiva& r = masters::RegistroEmpresaActiva();
        r.AvisaStockNegativo = true;
        r.PermiteSalidaStockNegativo = false;
        r.FmtStocks.clear();
        // Prefix, code and weight take 2 + 5 + 5 = 12 digits, which a check digit completes to an
        // EAN-13; the five-digit code fits product '12345' below.
        r.EANPesoDigitosPrefijo = QStringLiteral("21");
        r.EANPesoCodigoLong = 5;
        r.EANPesoPesoLong = 5;
        r.EANPesoPesoPosDecimales = 3;
        r.TPVCharLectorOptico = QStringLiteral("*");
        // Read before the next line overwrites it, or TearDown would restore "21".
        savedPrefijo = WeightBarcodePrefix();
        SetWeightBarcodePrefix(QStringLiteral("21"));
        // The answer is read when the question comes, so a test can change respuesta between two
        // steps.
        previo = SetMessagePresenter([this](const TkxMessageRequest& q) {
            preguntas << q.message;
            return respuesta;
        });
        previoOpciones = SetOptionsPresenter([this](const TkxOptionsRequest& q) {
            preguntas << q.message;
            return opcion;
        });
        Exec(QStringLiteral("INSERT INTO Empresa (ID, Nombre) VALUES (1, 'Empresa 1'), (2, 'Empresa 2')"));
        // Centre OTRO uses series 2, for which no Contadores row is seeded below.
        Exec(QStringLiteral("INSERT INTO Centros (Empresa, Codigo, Descripcion, Almacen, Serie) VALUES "
                            "(1, 'CEN', 'Centro', 'ALM', 3), (1, 'OTRO', 'Otro', 'SUR', 2)"));
        // NORTE exists in both companies, so a query that forgets Empresa mixes their stock.
        Exec(QStringLiteral("INSERT INTO Almacenes (Empresa, Codigo, Activo) VALUES (1, 'ALM', 1), (1, 'NORTE', 1), (1, 'SUR', 1), "
                            "(2, 'NORTE', 1)"));
        // One arg call fills every %1, giving all four products of a pass the same company.
        for (int empresa : {1, 2})
            Exec(QStringLiteral("INSERT INTO Productos (Empresa, Codigo, Nombre, CodBarras, CantPorEnvase, Trazabilidad, DimVariantes, "
                                "UltimoCoste, TCCosteEstandard, AvisaFaltaStock, UnidadMedidaBase) VALUES "
                                "(%1, 'P', 'Producto P', '8412345000270', 1, 0, 0, 2.5, 0, 1, NULL), "
                                "(%1, 'E12', 'Cajas de 12', NULL, 1, 0, 0, 1, 0, 1, NULL), "
                                "(%1, 'V', 'Variantes', NULL, 1, 0, 1, 0, 0, 1, NULL), "
                                "(%1, '12345', 'A peso', NULL, 1, 0, 0, 0, 0, 1, NULL)")
                     .arg(empresa));
        Exec(QStringLiteral("INSERT INTO Productos (Empresa, Codigo, Nombre, CantPorEnvase, DimVariantes, AvisaFaltaStock) VALUES "
                            "(1, 'SOLO1', 'Solo en la 1', 1, 0, 1)"));
        Exec(QStringLiteral("INSERT INTO ProductosUnidadesMed (Empresa, Producto, UnidadMedida, Cantidad, CantPorEnvase) VALUES "
                            "(1, 'E12', 'CAJA', 12, 0), (2, 'E12', 'CAJA', 12, 0)"));
        // Each row has its own prefix, so a number shows its counter: TC is company 1, code 15,
        // series 3, and TD the same code and series in company 2.
        Exec(QStringLiteral("INSERT INTO Contadores (Empresa, Codigo, Serie, FechaInicio, UltimoUsado) VALUES "
                            "(1, 15, 1, %1, 'TA0041'), (1, 15, 3, %1, 'TC0007'), (1, 13, 3, %1, 'EC0100'), "
                            "(2, 13, 3, %1, 'ED0500'), (2, 15, 3, %1, 'TD0900')")
                 .arg(Fecha(Dia(1, 1))));
    }
    void TearDown() override
    {
        // The presenters set in SetUp capture this fixture, so they must be gone before it is
        // destroyed.
        SetMessagePresenter(previo);
        SetOptionsPresenter(previoOpciones);
        SetCompanyRightCheck({});
        SetWeightBarcodePrefix(savedPrefijo);
        SetCurrentDateTime(QDateTime());
        StockDatabase::TearDown();
    }
    // The literal is in the backend's own syntax and goes into the SQL without added quotes.
    QString Fecha(const QDateTime& d) const { return conn->Dialect().DateTimeLiteral(d); }
    // A movement (Tipo 0 an entry, 1 an exit) of the product in the
    // warehouse of company 1 on a day of March.
    void Mover(const char* producto, const char* almacen, int tipo, const char* unidades, int dia, int empresa = 1)
    {
        // Unidades and Cantidad both take %5, and Tipo alone tells the direction: Mover("P",
        // "ALM", 1, "3", 5) writes an exit of 3 dated 5 March 2026.
        Exec(QStringLiteral("INSERT INTO Movimientos (Empresa, Producto, Almacen, Tipo, Unidades, Cantidad, Fecha, Origen, Recalcular) "
                            "VALUES (%1, '%2', '%3', %4, %5, %5, %6, 9, 1)")
                 .arg(empresa)
                 .arg(QLatin1String(producto), QLatin1String(almacen))
                 .arg(tipo)
                 .arg(QLatin1String(unidades), Fecha(Dia(dia))));
    }
    QStringList Filas(const QString& sql) { return KxQueryRows(*conn, sql); }
    // Rows keep the query's order, so several rows need an ORDER BY; no rows give an empty string.
    QString Unidas(const QString& sql) { return Filas(sql).join(u' '); }

    // Both presenters append here, so messages and option questions stay in the order they were
    // asked.
    QStringList preguntas;
    int respuesta = mrYes;
    int opcion = 2;
    QString savedPrefijo;
    TkxMessagePresenter previo;
    TkxOptionsPresenter previoOpciones;
};
